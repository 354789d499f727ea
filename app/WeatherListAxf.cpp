// Reading the Bureau's AXF observation files into a WeatherList.
#include "WeatherList.h"

#include "AxfTable.h"
#include "CLocale.h"
#include "ComLog.h"
#include "kywxFileCommon.h"

#include <wx/convauto.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wxcrt.h>

#include <cstdio>
#include <string>

namespace {

// No AXF file comes anywhere near this; a larger file is not one of them.
constexpr long kMaxAxfBytes = 64L * 1024 * 1024;

enum class ReadResult { Ok, OpenFailed, ReadFailed };

ReadResult ReadFileBytes(const wxString& path, std::string& bytes)
{
    FILE* in = wxFopen(path, "rb");
    if (!in)
        return ReadResult::OpenFailed;
    bool ok = true;
    char buffer[65536];
    for (;;) {
        const size_t got = fread(buffer, 1, sizeof buffer, in);
        bytes.append(buffer, got);
        if (bytes.size() > static_cast<size_t>(kMaxAxfBytes)) {
            ok = false;
            break;
        }
        if (got < sizeof buffer) {
            ok = !ferror(in);
            break;
        }
    }
    fclose(in);
    return ok ? ReadResult::Ok : ReadResult::ReadFailed;
}

// The file's text: a byte-order mark selects its encoding, text without one is
// UTF-8 when valid and otherwise the fallback code page (Windows-1252). Bytes
// that even the fallback cannot take are read as Latin-1 rather than dropped.
wxString DecodeText(const std::string& bytes)
{
    if (bytes.empty())
        return wxString();
    wxConvAuto conv;
    wxString text(bytes.data(), conv, bytes.size());
    if (text.empty())
        text = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    return text;
}

// Hands out the lines of a text one by one; a line ends at LF, CR LF or CR.
class LineReader {
public:
    explicit LineReader(const wxString& text) : m_text(text.wc_str()), m_size(text.length()) {}

    bool Next(wxString& line)
    {
        if (m_pos >= m_size) {
            line.clear();
            return false;
        }
        size_t end = m_pos;
        while (end < m_size && m_text[end] != L'\n' && m_text[end] != L'\r')
            ++end;
        line.assign(m_text + m_pos, end - m_pos);
        m_pos = end;
        if (m_pos < m_size) {
            const bool cr = m_text[m_pos] == L'\r';
            ++m_pos;
            if (cr && m_pos < m_size && m_text[m_pos] == L'\n')
                ++m_pos;
        }
        ++count;
        return true;
    }

    int count = 0;  // lines handed out so far

private:
    const wchar_t* m_text;
    size_t m_size;
    size_t m_pos = 0;
};

bool Contains(const wxString& line, const wchar_t* marker)
{
    return line.find(marker) != wxString::npos;
}

// Reads lines up to and including the first one that contains the marker.
bool SkipTo(LineReader& reader, const wchar_t* marker, wxString& line)
{
    while (reader.Next(line)) {
        if (Contains(line, marker))
            return true;
    }
    return false;
}

// The value of a "key[size]=value" line: the text after the first "=" up to the
// first comma outside double quotes, without the quotes.
wxString KeyValue(const wxString& line)
{
    const size_t eq = line.find('=');
    if (eq == wxString::npos)
        return wxString();
    wxString rest = line.substr(eq + 1);
    return PopToken(rest, ',', false);
}

// A text cell: up to its first comma outside double quotes, quotes removed.
wxString CellText(wxString cell)
{
    return PopToken(cell, ',', false);
}

double CellReal(const wxString& cell)
{
    return CStrToD(cell.wc_str(), nullptr);
}

long CellLong(const wxString& cell)
{
    return CStrToL(cell.wc_str(), nullptr, 10);
}

int16_t CompassOf(const wxArrayString& points, const wxString& text)
{
    const int index = points.Index(text, true);
    return index > 0 ? static_cast<int16_t>(index) : static_cast<int16_t>(-9999);
}

}  // namespace

bool WeatherList::LoadAXFFile(wxString path)
{
    Clear();

    if (path.empty() || !wxFileName::FileExists(path)) {
        ComLog().LogFileNotFound(path);
        return false;
    }

    std::string bytes;
    const ReadResult read = ReadFileBytes(path, bytes);
    if (read == ReadResult::OpenFailed) {
        ComLog().LogOpenFailed(path);
        return false;
    }

    const wxString text = read == ReadResult::Ok ? DecodeText(bytes) : wxString();
    bytes.clear();
    bytes.shrink_to_fit();
    LineReader reader(text);
    wxString line;

    bool ok = read == ReadResult::Ok;
    // Notice: the copyright line.
    if (ok && (ok = SkipTo(reader, L"copyright[", line))) {
        const size_t eq = line.find('=');
        if (eq != wxString::npos && eq > 0)
            copyright = KeyValue(line);
    }
    // Header: the product ID and the station name.
    if (ok)
        ok = SkipTo(reader, L"[header]", line);
    if (ok) {
        ok = false;
        while (reader.Next(line)) {
            if (Contains(line, L"[$]")) {
                ok = true;
                break;
            }
            if (line.empty() || line[0] == '[')
                continue;
            const wxString key = line.BeforeFirst('[');
            if (key.IsSameAs("ID", false))
                history_product = KeyValue(line);
            else if (key.IsSameAs("name", false))
                name = KeyValue(line);
        }
    }
    // Data: the column header, then the rows in sort_order.
    if (ok)
        ok = SkipTo(reader, L"[data]", line);
    if (ok) {
        AxfTable table;
        table.Clear();
        reader.Next(line);
        table.SetHeader(line);

        long row = -1;
        while (reader.Next(line)) {
            ++row;
            if (Contains(line, L"[$]"))
                break;
            const long number = CellLong(line);
            if (number >= 0 && number == row && !table.AddRow(line))
                break;
        }

        if (table.Rows.empty()) {
            wxLogError("No weather data found in file:\n%s", path);
            ComLog().LogMessage("No weather data found in AXF file: " + path);
            ok = false;
        } else {
            ok = LoadAXFTable(table);
            table.Clear();
            UpdateDateRange();
        }
    }

    if (!ok) {
        ComLog().LogError(wxString::Format("Error in weather AXF format at line %i.\n%s",
                                           reader.count, path));
        file_path.clear();
        modified = false;
        return false;
    }

    modified = false;
    if (records.empty()) {
        file_path.clear();
        wxLogError("No data entries in file:\n%s", path);
        ComLog().LogMessage("No data entries in AXF file: " + path);
        return false;
    }
    file_path = path;
    UpdateDateRange();
    return true;
}

bool WeatherList::LoadAXFTable(AxfTable& table)
{
    records.clear();
    modified = false;

    if (!table.HasData || table.Rows.empty() || table.ColumnNames.empty() ||
        table.ColumnIndex.empty()) {
        ComLog().LogError("Invalid file format.");
        return false;
    }

    const int rowCount = static_cast<int>(table.Rows.size());
    wxString cell;
    for (int k = 0; k < rowCount; ++k) {
        wxString reason;
        bool rowOk = false;
        WeatherRecord record;
        // The checks: each row belongs to the same station and stands in its place.
        do {
            if (!table.GetValue("sort_order", k, cell))
                break;
            if (CellLong(cell) != k) {
                reason = wxString::Format("Mismatched sort_order on data line %i", k);
                break;
            }

            if (!table.GetValue("wmo", k, cell))
                break;
            const wxString rowWmo = CellText(cell);
            if (wmo.empty())
                wmo = rowWmo;
            if (rowWmo != wmo) {
                reason = wxString::Format("Mismatched wmo on data line %i, %s != %s", k, rowWmo,
                                          wmo);
                break;
            }

            if (!table.GetValue("name[80]", k, cell))
                break;
            const wxString rowName = CellText(cell);
            if (name.empty())
                name = rowName;
            if (rowName != name) {
                reason = wxString::Format("Mismatched name on data line %i, %s != %s", k, rowName,
                                          name);
                break;
            }

            if (!table.GetValue("history_product[80]", k, cell))
                break;
            const wxString rowProduct = CellText(cell);
            if (history_product.empty() || k == 0)
                history_product = rowProduct;
            if (rowProduct != history_product) {
                reason = wxString::Format("Mismatched history_product on data line %i, %s != %s",
                                          k, rowProduct, history_product);
                break;
            }

            if (!table.GetValue("local_date_time_full[80]", k, cell))
                break;
            wxString time = CellText(cell);
            if (time.length() != 14) {
                reason = wxString::Format("Invalid local_date_time_full on data line %i", k);
                break;
            }
            record.local_date_time = FormatBureauTime(time).utf8_string();

            if (!table.GetValue("aifstime_utc[80]", k, cell))
                break;
            time = CellText(cell);
            if (time.length() != 14) {
                reason = wxString::Format("Invalid aifstime_utc on data line %i", k);
                break;
            }
            record.utc_date_time = FormatBureauTime(time).utf8_string();

            if (!table.GetValue("lat", k, cell))
                break;
            double value = CellReal(cell);
            if (lat == 0.0)
                lat = value;
            if (value != lat) {
                reason = wxString::Format("Mismatched lat on data line %i", k);
                break;
            }
            if (!table.GetValue("lon", k, cell))
                break;
            value = CellReal(cell);
            if (lon == 0.0)
                lon = value;
            if (value != lon) {
                reason = wxString::Format("Mismatched lon on data line %i", k);
                break;
            }
            rowOk = true;
        } while (false);

        if (!rowOk) {
            if (!reason.empty())
                ComLog().LogError(reason);
            ComLog().LogError("Invalid file format.");
            return false;
        }

        // The values: a column the file lacks leaves the record's default.
        const auto tenths = [&](const char* column, int16_t& field) {
            if (table.GetValue(column, k, cell))
                field = TenthsFromValue(CellReal(cell));
        };
        const auto whole = [&](const char* column, int16_t& field) {
            if (table.GetValue(column, k, cell))
                field = WholeFromValue(CellLong(cell));
        };
        const auto text = [&](const char* column, std::string& field) {
            if (table.GetValue(column, k, cell))
                field = CellText(cell).utf8_string();
        };
        const auto compass = [&](const char* column, int16_t& field) {
            if (table.GetValue(column, k, cell))
                field = CompassOf(compass_points, CellText(cell));
        };

        tenths("apparent_t", record.apparent_t);
        text("cloud[80]", record.cloud);
        whole("cloud_base_m", record.cloud_base_m);
        whole("cloud_oktas", record.cloud_oktas);
        text("cloud_type[80]", record.cloud_type);
        whole("cloud_type_id", record.cloud_type_id);
        tenths("delta_t", record.delta_t);
        whole("gust_kmh", record.gust_kmh);
        whole("gust_kt", record.gust_kt);
        tenths("air_temp", record.air_temp);
        tenths("dewpt", record.dewpt);
        tenths("press", record.press);
        tenths("press_msl", record.press_msl);
        tenths("press_qnh", record.press_qnh);
        text("press_tend[80]", record.press_tend);
        if (table.GetValue("rain_trace[80]", k, cell)) {
            wxString rain = CellText(cell);
            record.rain_trace = TenthsFromValue(PopCsvReal(rain));
        }
        whole("rel_hum", record.rel_hum);
        text("sea_state[80]", record.sea_state);
        compass("swell_dir_worded[80]", record.swell_dir);
        tenths("swell_height", record.swell_height);
        whole("swell_period", record.swell_period);
        if (table.GetValue("vis_km[80]", k, cell)) {
            wxString vis = CellText(cell);
            record.vis_km = WholeFromValue(PopCsvInt(vis));
        }
        text("weather[80]", record.weather);
        compass("wind_dir[80]", record.wind_dir);
        whole("wind_spd_kmh", record.wind_spd_kmh);
        whole("wind_spd_kt", record.wind_spd_kt);
        record.AXFfirstline = (k == 0);

        AddRecord(std::move(record));
    }

    modified = false;
    return true;
}
