// Reading the whole CSV text of a station database: its records one by one,
// from text in memory or straight from a stream, and the station and records
// they hold. Internal to the data store (WeatherListZip.cpp).
#pragma once

#include "StationCsv.h"

#include <wx/stream.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace StationCsv {

// An entry larger than this is not a station database (forty years of
// half-hourly records take about 100 MB); refusing it keeps a damaged or
// hostile zip from exhausting memory.
inline constexpr size_t kMaxEntrySize = size_t(256) << 20;

enum class Scan { None, Complete, Open };

// The next record of the text: up to a line end (CR LF, LF or CR) outside
// double quotes, so that a quoted cell may span lines. Open: the record runs
// to the end of the text (or ends with a CR that may be followed by LF), so
// more text could still belong to it.
Scan ScanRecord(std::string_view text, size_t& pos, std::string_view& line);

// The records of a CSV text held whole in memory.
class TextLines {
public:
    explicit TextLines(std::string_view text) : m_text(text) {}
    bool Next(std::string_view& line) { return ScanRecord(m_text, m_pos, line) != Scan::None; }

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

// The records of the entry read a block at a time, so that a large database
// is parsed while its text is still in the cache and never held whole. Stops
// at the first record that is not UTF-8 (or at a UTF-16 or UTF-32 mark): the
// text then has to be decoded whole.
class StreamLines {
public:
    explicit StreamLines(wxInputStream& in) : m_in(in) { m_buf.resize(kBlock); }

    bool Next(std::string_view& line);
    bool NotUtf8() const { return m_notUtf8; }
    bool TooLarge() const { return m_tooLarge; }

private:
    static constexpr size_t kBlock = 256 * 1024;

    bool Fill();

    wxInputStream& m_in;
    std::string m_buf;
    size_t m_begin = 0;
    size_t m_end = 0;
    size_t m_total = 0;
    bool m_atEnd = false;
    bool m_notUtf8 = false;
    bool m_tooLarge = false;
};

struct ParseResult {
    enum Outcome { Ok, Mismatch, NoData } outcome = Ok;
    const char* error = nullptr;
};

// Fills list from the records of a station CSV (Lines: TextLines or
// StreamLines).
template <typename Lines>
ParseResult ParseStationCsv(WeatherList& list, Lines& lines);

}  // namespace StationCsv
