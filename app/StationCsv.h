// The cells of one line of a station database's CSV text: the writers that
// make the text and the readers that take a line apart again. Internal to
// the data store (WeatherListZip.cpp, StationCsvReader.cpp).
#pragma once

#include "WeatherList.h"

#include <array>
#include <string>
#include <string_view>

namespace StationCsv {

// The words of the compass points 1 to 16 (index 0 unused), as UTF-8.
using CompassNames = std::array<std::string, 17>;
// The list's own words, or the standard ones where it has none.
CompassNames CompassNamesOf(const wxArrayString& points);

// --- writing -------------------------------------------------------------

// The start of the text: byte-order mark, copyright line, station header,
// station values and column header, each line ending with CR LF.
void AppendHead(std::string& out, const WeatherList& list);
// One record as a line ending with CR LF.
void AppendRecordLine(std::string& out, const WeatherRecord& r, const CompassNames& names);

// --- reading -------------------------------------------------------------

// The next comma-separated cell with its quotes removed (a doubled quote
// inside quotes gives one quote), as the shared CSV token rule reads it;
// pos ends past its comma.
void TakeCell(std::string_view line, size_t& pos, std::string& out);
std::string TakeCell(std::string_view line, size_t& pos);
// The leading decimal number of the rest of the line (0 when there is none);
// the number and the one character after it are consumed.
double TakeLeadingNumber(std::string_view line, size_t& pos);
// Fills r from one record line; scratch is a buffer the caller keeps.
void ParseRecord(std::string_view line, WeatherRecord& r, const CompassNames& names,
                 std::string& scratch);

}  // namespace StationCsv
