// The station list itself: lifecycle, parameter values, rain rate and the
// cell parsers shared by the readers. The readers, the database, the merge and
// the exports live in their own source files.
#include "WeatherList.h"

#include "CLocale.h"
#include "ComLog.h"
#include "DateHelpers.h"
#include "kywxFileCommon.h"

#include <wx/log.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

WeatherList::WeatherList()
{
    // The position in the list is the point's number, and CompassIndex accepts only positions
    // above 0, so the order and the entry at 0 must stay as they are.
    for (const char* point : CompassPointText)
        compass_points.Add(wxString(point));
}

WeatherList::~WeatherList()
{
    Clear();
}

// Empties everything that belongs to one station, but leaves compass_points alone, so the list can
// be filled again without setting up the words anew.
void WeatherList::Clear()
{
    records.clear();
    copyright.clear();
    wmo.clear();
    name.clear();
    history_product.clear();
    file_path.clear();
    database_folder.clear();
    first_local = wxInvalidDateTime;
    last_local = wxInvalidDateTime;
    first_utc = wxInvalidDateTime;
    last_utc = wxInvalidDateTime;
    lat = 0.0;
    lon = 0.0;
    modified = false;
}

// Appends without sorting and without touching first_local, last_local and their UTC twins; those
// stay stale until UpdateDateRange runs.
void WeatherList::AddRecord(WeatherRecord record)
{
    records.push_back(std::move(record));
    modified = true;
}

// Looks only at the first and last record, so the result is the true period only while records are
// in time order. An empty list leaves all four times invalid.
void WeatherList::UpdateDateRange()
{
    first_local = wxInvalidDateTime;
    last_local = wxInvalidDateTime;
    first_utc = wxInvalidDateTime;
    last_utc = wxInvalidDateTime;
    if (records.empty())
        return;
    const auto read = [](const std::string& text) {
        wxString wide = wxString::FromUTF8(text.data(), text.size());
        return PopDateTime(wide);
    };
    first_local = read(records.front().local_date_time);
    first_utc = read(records.front().utc_date_time);
    last_local = read(records.back().local_date_time);
    last_utc = read(records.back().utc_date_time);
}

namespace {

constexpr int16_t kMissing = -9999;

// floor(x) plus one for a fraction of a half or more; -9999 outside 16 bits.
int16_t RoundHalfUpTo16(double x)
{
    // NaN and infinity must go before the range test below: NaN compares false with both limits
    // and would reach the cast.
    if (!std::isfinite(x))
        return kMissing;
    // Working from floor sends halves upwards for negative values too: -2.5 has floor -3 and
    // fraction 0.5, which gives -2, while 2.5 gives 3.
    double r = std::floor(x);
    if (x - r >= 0.5)
        r += 1.0;
    // Tested after rounding, because 32767.5 is still below 32768 but rounds up to it and would no
    // longer fit.
    if (r < std::numeric_limits<int16_t>::min() || r > std::numeric_limits<int16_t>::max())
        return kMissing;
    return static_cast<int16_t>(r);
}

}  // namespace

void WeatherList::CalcRainRate()
{
    using boost::posix_time::ptime;
    constexpr int64_t kMaxGapMicroseconds = 1800000000LL;  // 30 minutes

    ptime previousTime;  // not-a-date-time
    int previousRain = kMissing;
    for (WeatherRecord& record : records) {
        // The gap is measured on UTC times: local times jump at the
        // daylight-saving changes.
        const ptime time = PtimeFromString(record.utc_date_time);
        if (time.is_special()) {
            ComLog().LogError("Bad time string found " +
                              wxString::FromUTF8(record.utc_date_time.data(),
                                                 record.utc_date_time.size()));
            record.rain_rate = kMissing;
            // Forgetting the previous record as well means the next one gets no rate either,
            // instead of one measured across the unreadable time.
            previousTime = ptime();
            previousRain = kMissing;
            continue;
        }

        const int rain = record.rain_trace;
        int16_t rate = kMissing;
        if (!previousTime.is_special()) {
            const int64_t gap = (time - previousTime).total_microseconds();
            // A gap of zero or less comes from duplicate or unordered records; a gap of exactly 30
            // minutes still counts. Without a rain value on both sides there is no difference to
            // take.
            if (gap <= 0 || gap > kMaxGapMicroseconds || rain <= -900 || previousRain <= -900) {
                rate = kMissing;
            } else if (rain > previousRain) {
                // Fractions of a second are cut off, so a gap shorter than one second becomes 0;
                // the rate then stays missing instead of dividing by zero.
                const int64_t seconds = gap / 1000000;
                if (seconds != 0)
                    rate = RoundHalfUpTo16(3600.0 / static_cast<double>(seconds) *
                                           static_cast<double>(rain - previousRain));
            } else {
                // An unchanged total is no rain, and a total that dropped, as when the count
                // starts again, is also given as 0 and not as a negative rate.
                rate = 0;
            }
        }
        record.rain_rate = rate;
        // Stored even when this record got no rate, so comparison is strictly between neighbours:
        // one missing rain value costs both its own rate and that of the following record.
        previousTime = time;
        previousRain = rain;
    }
}

// --- parameter values ---------------------------------------------------------

double WeatherList::GetParamValue(const WeatherRecord& r, int parameter)
{
    // Fields kept in tenths are divided by 10, the others returned as stored. A missing -9999
    // therefore comes out as -999.9 for the former and -9999 for the latter, so test the result
    // with <= -900, not for equality. Text parameters take the default and read as missing.
    switch (parameter) {
    case wp::air_temp: return r.air_temp / 10.0;
    case wp::apparent_t: return r.apparent_t / 10.0;
    case wp::dewpt: return r.dewpt / 10.0;
    case wp::delta_t: return r.delta_t / 10.0;
    case wp::rel_hum: return r.rel_hum;
    case wp::wind_dir: return r.wind_dir;
    case wp::wind_spd_kmh: return r.wind_spd_kmh;
    case wp::wind_spd_kt: return r.wind_spd_kt;
    case wp::gust_kmh: return r.gust_kmh;
    case wp::gust_kt: return r.gust_kt;
    case wp::press: return r.press / 10.0;
    case wp::press_msl: return r.press_msl / 10.0;
    case wp::press_qnh: return r.press_qnh / 10.0;
    case wp::cloud_base_m: return r.cloud_base_m;
    case wp::cloud_oktas: return r.cloud_oktas;
    case wp::cloud_type_id: return r.cloud_type_id;
    case wp::rain_trace: return r.rain_trace / 10.0;
    case wp::rain_rate: return r.rain_rate / 10.0;
    case wp::swell_dir: return r.swell_dir;
    case wp::swell_height: return r.swell_height / 10.0;
    case wp::swell_period: return r.swell_period;
    case wp::vis_km: return r.vis_km;
    default: return -9999.0;
    }
}

wxString WeatherList::GetParamText(const WeatherRecord& r, int parameter)
{
    const std::string* text = nullptr;
    switch (parameter) {
    case wp::press_tend: text = &r.press_tend; break;
    case wp::cloud: text = &r.cloud; break;
    case wp::cloud_type: text = &r.cloud_type; break;
    case wp::sea_state: text = &r.sea_state; break;
    case wp::weather: text = &r.weather; break;
    default: return wxString();
    }
    // These spellings stand for no text, the same set that IsNoText in StationCsv.cpp leaves out
    // when writing.
    if (text->empty() || *text == "-" || *text == "\"-\"")
        return wxString();
    const wxString decoded = wxString::FromUTF8(text->data(), text->size());
    if (decoded.empty())
        return wxString();  // not valid UTF-8
    return DecodeHtmlEntities(decoded);
}

static bool IsTextParameter(int parameter)
{
    return parameter == wp::press_tend || parameter == wp::cloud || parameter == wp::cloud_type ||
           parameter == wp::sea_state || parameter == wp::weather;
}

wxString WeatherList::FormatParamValue(const WeatherRecord& r, int parameter)
{
    // Directions are written as degrees, not as the stored index: 1 gives 0, 5 gives 90 and 16
    // gives 337.5. Anything outside 1 to 16, the missing -9999 included, gives an empty cell.
    if (parameter == wp::wind_dir || parameter == wp::swell_dir) {
        const int index = parameter == wp::wind_dir ? r.wind_dir : r.swell_dir;
        if (index < 1 || index > 16)
            return wxString();
        return CFormatNumber((index - 1) * 22.5, 1);
    }
    if (IsTextParameter(parameter))
        return QuoteCsvField(GetParamText(r, parameter), false);
    const double value = GetParamValue(r, parameter);
    // Catches both forms of a missing value that GetParamValue can return, -999.9 and -9999.
    if (value <= -900.0)
        return wxString();
    return CFormatNumber(value, 1);
}

void WeatherList::GetDefaultRange(int parameter, double& min, double& max, double dataMin,
                                  double dataMax)
{
    // For values from 0 up the result lies strictly above v, so the highest point never touches
    // the top of the axis: 57.3 gives 60, and 60 itself gives 70.
    const auto tensAbove = [](double v) { return (std::trunc(v / 10.0) + 1.0) * 10.0; };
    min = 0.0;
    max = 10.0;
    switch (parameter) {
    case wp::air_temp:
    case wp::apparent_t:
    case wp::dewpt:
    case wp::delta_t:
        max = 40.0;
        // The lower test keeps a missing minimum from stretching the axis. The limit ends up below
        // the data: -3 truncates to 0 and gives -10, while -10 gives -20.
        if (dataMin > -900.0 && dataMin < 0.0)
            min = (std::trunc(dataMin / 10.0) - 1.0) * 10.0;
        if (dataMax > 40.0)
            max = tensAbove(dataMax);
        break;
    case wp::rel_hum:
        max = 100.0;
        break;
    case wp::wind_dir:
    case wp::swell_dir:
        // The axis runs over the compass index 1 to 16, with one free step at either end.
        max = 17.0;
        break;
    case wp::wind_spd_kmh:
    case wp::wind_spd_kt:
    case wp::gust_kmh:
    case wp::gust_kt:
    case wp::rain_trace:
        max = 50.0;
        if (dataMax > 50.0)
            max = tensAbove(dataMax);
        break;
    case wp::press:
    case wp::press_msl:
    case wp::press_qnh:
        // A fixed range: pressure data outside it does not widen the axis.
        min = 930.0;
        max = 1030.0;
        break;
    case wp::cloud_base_m:
        max = 5000.0;
        break;
    case wp::cloud_type_id:
        max = 40.0;
        if (dataMax > 40.0)
            max = tensAbove(dataMax);
        break;
    case wp::rain_rate:
    case wp::vis_km:
        max = 20.0;
        if (dataMax > 20.0)
            max = tensAbove(dataMax);
        break;
    default:  // cloud_oktas, swell_height, text parameters, anything else
        break;
    }
}

// --- shared by the file readers --------------------------------------------------

wxString WeatherList::CheckStationText(const char* key, wxString& field, const wxString& value,
                                       bool take, const char* rowKind, int index)
{
    // The first value seen fills an empty field and later rows are checked against it; with take
    // set the value replaces the field, so no mismatch can arise. An empty return means agreement.
    if (field.empty() || take)
        field = value;
    if (value == field)
        return wxString();
    return wxString::Format("Mismatched %s on data %s %i, %s != %s", key, rowKind, index, value,
                            field);
}

wxString WeatherList::CheckStationReal(const char* key, double& field, double value,
                                       const char* rowKind, int index)
{
    // 0.0 marks a value not yet set, as Clear leaves it. After that the comparison is exact,
    // without tolerance.
    if (field == 0.0)
        field = value;
    if (value == field)
        return wxString();
    return wxString::Format("Mismatched %s on data %s %i", key, rowKind, index);
}

int16_t WeatherList::CompassIndex(const wxString& text) const
{
    // The match is case-sensitive. A word not found gives a negative index, and position 0 is no
    // compass point, so both become -9999.
    const int index = compass_points.Index(text, true);
    return index > 0 ? static_cast<int16_t>(index) : static_cast<int16_t>(-9999);
}

const std::vector<WeatherList::ReaderField>& WeatherList::ReaderFields()
{
    using R = WeatherRecord;
    using F = ReaderField;
    // Each row sets exactly one member pointer: the string one for Text, the 16-bit one for
    // Tenths, Whole and Compass. The kind must match, as the other pointer is null. The record's
    // two times and rain_trace have no row, so they cannot be filled through this table.
    static const std::vector<F> fields = {
        {"apparent_t", "apparent_t", F::Tenths, &R::apparent_t, nullptr},
        {"cloud", "cloud[80]", F::Text, nullptr, &R::cloud},
        {"cloud_base_m", "cloud_base_m", F::Whole, &R::cloud_base_m, nullptr},
        {"cloud_oktas", "cloud_oktas", F::Whole, &R::cloud_oktas, nullptr},
        {"cloud_type", "cloud_type[80]", F::Text, nullptr, &R::cloud_type},
        {"cloud_type_id", "cloud_type_id", F::Whole, &R::cloud_type_id, nullptr},
        {"delta_t", "delta_t", F::Tenths, &R::delta_t, nullptr},
        {"gust_kmh", "gust_kmh", F::Whole, &R::gust_kmh, nullptr},
        {"gust_kt", "gust_kt", F::Whole, &R::gust_kt, nullptr},
        {"air_temp", "air_temp", F::Tenths, &R::air_temp, nullptr},
        {"dewpt", "dewpt", F::Tenths, &R::dewpt, nullptr},
        {"press", "press", F::Tenths, &R::press, nullptr},
        {"press_msl", "press_msl", F::Tenths, &R::press_msl, nullptr},
        {"press_qnh", "press_qnh", F::Tenths, &R::press_qnh, nullptr},
        {"press_tend", "press_tend[80]", F::Text, nullptr, &R::press_tend},
        {"rel_hum", "rel_hum", F::Whole, &R::rel_hum, nullptr},
        {"sea_state", "sea_state[80]", F::Text, nullptr, &R::sea_state},
        {"swell_dir_worded", "swell_dir_worded[80]", F::Compass, &R::swell_dir, nullptr},
        {"swell_height", "swell_height", F::Tenths, &R::swell_height, nullptr},
        {"swell_period", "swell_period", F::Whole, &R::swell_period, nullptr},
        {"weather", "weather[80]", F::Text, nullptr, &R::weather},
        {"wind_dir", "wind_dir[80]", F::Compass, &R::wind_dir, nullptr},
        {"wind_spd_kmh", "wind_spd_kmh", F::Whole, &R::wind_spd_kmh, nullptr},
        {"wind_spd_kt", "wind_spd_kt", F::Whole, &R::wind_spd_kt, nullptr},
    };
    return fields;
}

bool WeatherList::FinishFileLoad(const wxString& path, const char* fileKind)
{
    // AddRecord sets this flag for every record, so it is reset here once loading is over; a
    // freshly read list then does not count as changed.
    modified = false;
    if (records.empty()) {
        file_path.clear();
        wxLogError("No data entries in file:\n%s", path);
        ComLog().LogMessage(wxString("No data entries in ") + fileKind + ": " + path);
        return false;
    }
    file_path = path;
    // Comes after the check for an empty list and takes the records in their present order, so any
    // sorting has to be done before this method is called.
    UpdateDateRange();
    return true;
}

// --- Bureau times and CSV cells -------------------------------------------------

wxString FormatBureauTime(const wxString& text)
{
    // Only the length is checked, not that the characters are digits: YYYYMMDDhhmmss becomes
    // YYYY-MM-DD hh:mm:ss, and text of any other length is returned unchanged.
    if (text.length() != 14)
        return text;
    return text.Mid(0, 4) + "-" + text.Mid(4, 2) + "-" + text.Mid(6, 2) + " " + text.Mid(8, 2) +
           ":" + text.Mid(10, 2) + ":" + text.Mid(12, 2);
}

std::string FormatBureauTime(const std::string& text)
{
    if (text.size() != 14)
        return text;
    std::string out;
    // The 14 characters plus five separators.
    out.reserve(19);
    out.append(text, 0, 4).append(1, '-').append(text, 4, 2).append(1, '-').append(text, 6, 2);
    out.append(1, ' ').append(text, 8, 2).append(1, ':').append(text, 10, 2).append(1, ':');
    out.append(text, 12, 2);
    return out;
}

namespace {

// Looks at all that is left of the line, not at one cell, so it is true only at the line's end. An
// empty cell or a "-" further forward fails the number parsers instead and is skipped by PopToken.
bool IsMissingRest(std::string_view rest)
{
    return rest.empty() || rest == "-" || rest == "\"-\"";
}

// Index just past the comma that ends the cell starting at from (the end of
// the text when no comma follows).
template <typename Text>
size_t PastCellEnd(const Text& text, size_t from, size_t size)
{
    for (size_t i = from; i < size; ++i) {
        if (text[i] == ',')
            return i + 1;
    }
    return size;
}

// The common case of a cell that holds nothing but a plain number: parsed in
// place (from_chars knows no locale). Anything else goes the C library's way.
template <typename Value>
bool PopPlainNumber(std::string_view text, size_t& pos, Value& value)
{
    const char* begin = text.data() + pos;
    const char* end = text.data() + text.size();
    // A leading space, plus sign or decimal point is left to the slower path, as from_chars
    // accepts neither a space nor a plus sign.
    if (begin == end || !((*begin >= '0' && *begin <= '9') || *begin == '-'))
        return false;
    Value parsed{};
    const std::from_chars_result result = std::from_chars(begin, end, parsed);
    // The number must fill the whole cell. Read as a whole number, "12.5" stops at the point and
    // is refused here, after which PopNumber takes the 12. On refusal neither value nor pos has
    // changed, so the second attempt starts from the same place.
    if (result.ec != std::errc() || (result.ptr != end && *result.ptr != ','))
        return false;
    value = parsed;
    pos = result.ptr == end ? text.size() : static_cast<size_t>(result.ptr - text.data()) + 1;
    return true;
}

// Parses the cell at pos with parse(const char* begin, char** end); returns
// false when no number starts the cell. Advances pos past the cell.
template <typename Parse, typename Value>
bool PopNumber(std::string_view text, size_t& pos, Parse parse, Value& value)
{
    // The cell is copied because the C parsers need a terminating zero, which a string_view does
    // not promise. The copy also keeps them from reading into the next cell. Up to 127 characters
    // fit the stack buffer with their zero; longer cells go to the heap.
    const size_t cellEnd = text.find(',', pos);
    const size_t cellLength = (cellEnd == std::string_view::npos ? text.size() : cellEnd) - pos;
    char small[128];
    std::string large;
    const char* begin;
    if (cellLength < sizeof small) {
        std::memcpy(small, text.data() + pos, cellLength);
        small[cellLength] = '\0';
        begin = small;
    } else {
        large.assign(text.data() + pos, cellLength);
        begin = large.c_str();
    }
    char* end = nullptr;
    value = parse(begin, &end);
    // pos stays at the start of the cell, and the caller must skip it. value has already been
    // overwritten and must not be used.
    if (end == begin)
        return false;
    // The number, and whatever else stood in its cell, up to and including the comma.
    pos = PastCellEnd(text, pos + static_cast<size_t>(end - begin), text.size());
    return true;
}

// The same on a wide text, erasing the cell from its front once parsed.
template <typename Parse, typename Value>
bool PopNumber(wxString& text, Parse parse, Value& value)
{
    const wchar_t* begin = text.wc_str();
    wchar_t* end = nullptr;
    value = parse(begin, &end);
    if (end == begin)
        return false;
    // The view shares the buffer that begin points into, so the cell's end has to be found before
    // erase changes the text; as an argument of erase it is.
    const std::wstring_view view(begin, text.length());
    text.erase(0, PastCellEnd(view, static_cast<size_t>(end - begin), view.size()));
    return true;
}

int ClampToInt(long value)
{
    // Where long is wider than int, a plain cast would wrap a huge number into an ordinary-looking
    // one.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

bool IsMissingRest(const wxString& text)
{
    return text.empty() || text == "-" || text == "\"-\"";
}

}  // namespace

double PopCsvReal(std::string_view text, size_t& pos)
{
    // Keeps substr from throwing when pos is beyond the end, so reading on past the last cell just
    // gives missing values.
    if (pos > text.size())
        pos = text.size();
    if (IsMissingRest(text.substr(pos)))
        return -9999.0;
    double value = 0.0;
    const auto parse = [](const char* b, char** e) { return CStrToD(b, e); };
    // The fast way is tried first, then the C library, which also accepts trailing characters:
    // "12.5x," gives 12.5 and the rest of that cell is dropped. Infinity or NaN counts as missing,
    // though its cell has been consumed.
    if (PopPlainNumber(text, pos, value) || PopNumber(text, pos, parse, value))
        return std::isfinite(value) ? value : -9999.0;
    // No number starts this cell. It is still taken off, its text unused, so that the next call
    // reads the next column and the columns stay aligned.
    PopToken(text, pos, ',', false);
    return -9999.0;
}

int PopCsvInt(std::string_view text, size_t& pos)
{
    if (pos > text.size())
        pos = text.size();
    if (IsMissingRest(text.substr(pos)))
        return -9999;
    long value = 0;
    const auto parse = [](const char* b, char** e) { return CStrToL(b, e, 10); };
    // Decimals are cut off, not rounded: "12.7" gives 12.
    if (PopPlainNumber(text, pos, value) || PopNumber(text, pos, parse, value))
        return ClampToInt(value);
    PopToken(text, pos, ',', false);
    return -9999;
}

// Works on the front of the text, which is shortened by each cell read, where the overload above
// moves a position through text it leaves unchanged.
double PopCsvReal(wxString& text)
{
    if (IsMissingRest(text))
        return -9999.0;
    double value = 0.0;
    const auto parse = [](const wchar_t* b, wchar_t** e) { return CStrToD(b, e); };
    if (PopNumber(text, parse, value))
        return std::isfinite(value) ? value : -9999.0;
    PopToken(text, ',', false);
    return -9999.0;
}

int PopCsvInt(wxString& text)
{
    if (IsMissingRest(text))
        return -9999;
    long value = 0;
    const auto parse = [](const wchar_t* b, wchar_t** e) { return CStrToL(b, e, 10); };
    if (PopNumber(text, parse, value))
        return ClampToInt(value);
    PopToken(text, ',', false);
    return -9999;
}

bool CompareUtc(const WeatherRecord& a, const WeatherRecord& b)
{
    // Compares the stored text byte by byte, which is time order only while all times share one
    // fixed-width form with the year first. Records with equal times count as equivalent, so a
    // plain sort may leave them in any order.
    return a.utc_date_time < b.utc_date_time;
}
