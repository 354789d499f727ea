// Reading the Bureau's AXF observation files into a WeatherList.
#include "WeatherList.h"

#include "AxfTable.h"
#include "CLocale.h"
#include "ComLog.h"
#include "TextDecoding.h"
#include "kywxFileCommon.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wxcrt.h>

#include <cstdio>
#include <string>

namespace {

// No AXF file comes anywhere near this; a larger file is not one of them.
constexpr long kMaxAxfBytes = 64L * 1024 * 1024;

// The two failures part ways in LoadAXFFile: OpenFailed is logged as such and returns at once,
// while ReadFailed goes on to the common exit for format errors.
enum class ReadResult { Ok, OpenFailed, ReadFailed };

// Reads the file in 64 KiB pieces and appends them to bytes. Growing past kMaxAxfBytes counts as
// ReadFailed, and a file of exactly that size still passes. On failure bytes keeps what was read
// so far, so the caller must look at the result before using it.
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
        // A short read means either the end of the file or an error, and only ferror tells them
        // apart. A file whose size is an exact multiple of the buffer ends with one more read that
        // returns 0.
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
    wxString text;
    if (!TextDecoding::DecodeMarkedText(bytes, text) || text.empty())
        text = TextDecoding::Latin1ToString(bytes);
    return text;
}

// Hands out the lines of a text one by one; a line ends at LF, CR LF or CR.
class LineReader {
public:
    // Keeps a pointer into the text, not a copy, so the wxString must outlive the reader and stay
    // unchanged while lines are read.
    explicit LineReader(const wxString& text) : m_text(text.wc_str()), m_size(text.length()) {}

    // Returns false and an empty line once the text is used up. Blank lines in between are handed
    // out: "a", CR LF, CR LF, "b" gives "a", "" and "b". A line end at the very end of the text
    // adds no extra empty line.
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
            // The LF after a CR belongs to the same line end; without this step each CR LF would
            // yield an additional blank line and upset the row count in LoadAXFFile.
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
    // The reader only moves forward, so a marker that is not found uses up the rest of the text.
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
    // LoadAXFFile also passes a whole data row here, to get the sort_order number at its start.
    return CStrToL(cell.wc_str(), nullptr, 10);
}

}  // namespace

// Passes one reader through the notice, header and data sections, which must therefore come in
// that order. The flag ok carries the outcome from stage to stage: once false, the later stages
// are skipped and the common exit reports the failure.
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
        // The header counts as read only when its closing "[$]" turns up; if the text ends first,
        // the load fails.
        ok = false;
        while (reader.Next(line)) {
            if (Contains(line, L"[$]")) {
                ok = true;
                break;
            }
            if (line.empty() || line[0] == '[')
                continue;
            // The key is what stands before the size bracket, compared without regard to case:
            // name[80]="X" gives "name".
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

        // Starts at -1 so that the first line after the column header is row 0, the number its
        // sort_order must have.
        long row = -1;
        while (reader.Next(line)) {
            ++row;
            if (Contains(line, L"[$]"))
                break;
            const long number = CellLong(line);
            // A line whose number differs from its position is skipped, but still counts. With the
            // numbers 0, 1, 7, 3 the 7 is dropped and the 3 becomes the third row of the table, at
            // index 2, where LoadAXFTable refuses it as a mismatch. A row that AddRow refuses ends
            // the reading and keeps the rows before it.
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
        // The count is the last line handed out. When LoadAXFTable refuses a row, that is where
        // the reading of the data stopped, not the row concerned.
        ComLog().LogError(wxString::Format("Error in weather AXF format at line %i.\n%s",
                                           reader.count, path));
        // Records accepted before a bad row may still be in the list; with modified false,
        // LoadDatabase does not save them as changes.
        file_path.clear();
        modified = false;
        return false;
    }

    return FinishFileLoad(path, "AXF file");
}

// Turns the table's rows into records, stopping at the first row that fails a check; the records
// added before it stay. The station fields are not reset here, so values already read from the
// header take part in the checks.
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
            // Each break leaves rowOk false. A missing column gives no reason, so only the general
            // format message is logged, while a wrong value is logged with its row as well.
            if (!table.GetValue("sort_order", k, cell))
                break;
            if (CellLong(cell) != k) {
                reason = wxString::Format("Mismatched sort_order on data line %i", k);
                break;
            }

            if (!table.GetValue("wmo", k, cell))
                break;
            // LoadAXFFile reads no station number from the header, so an empty wmo is filled by
            // the first row and the later rows must agree with it.
            reason = CheckStationText("wmo", wmo, CellText(cell), false, "line", k);
            if (!reason.empty())
                break;

            if (!table.GetValue("name[80]", k, cell))
                break;
            reason = CheckStationText("name", name, CellText(cell), false, "line", k);
            if (!reason.empty())
                break;

            if (!table.GetValue("history_product[80]", k, cell))
                break;
            // Row 0 replaces the product ID taken from the header, and the rows after it must
            // match row 0.
            reason = CheckStationText("history_product", history_product, CellText(cell), k == 0,
                                      "line", k);
            if (!reason.empty())
                break;

            if (!table.GetValue("local_date_time_full[80]", k, cell))
                break;
            wxString time = CellText(cell);
            // Only the length is checked. It has to be, since FormatBureauTime returns a text of
            // another length unchanged; "20240131093000" becomes "2024-01-31 09:30:00".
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
            // In this form the byte order of the texts is also their time order, which CompareUtc
            // and SaveDatabase rely on.
            record.utc_date_time = FormatBureauTime(time).utf8_string();

            if (!table.GetValue("lat", k, cell))
                break;
            reason = CheckStationReal("lat", lat, CellReal(cell), "line", k);
            if (!reason.empty())
                break;
            if (!table.GetValue("lon", k, cell))
                break;
            reason = CheckStationReal("lon", lon, CellReal(cell), "line", k);
            if (!reason.empty())
                break;
            rowOk = true;
        } while (false);

        if (!rowOk) {
            if (!reason.empty())
                ComLog().LogError(reason);
            ComLog().LogError("Invalid file format.");
            return false;
        }

        // The values: a column the file lacks leaves the record's default.
        for (const ReaderField& field : ReaderFields()) {
            if (!table.GetValue(field.column, k, cell))
                continue;
            // The kind decides which member pointer of the field is used: text for Text, number
            // for the other three.
            switch (field.kind) {
            case ReaderField::Tenths:
                record.*field.number = TenthsFromValue(CellReal(cell));
                break;
            case ReaderField::Whole:
                record.*field.number = WholeFromValue(CellLong(cell));
                break;
            case ReaderField::Text:
                record.*field.text = CellText(cell).utf8_string();
                break;
            case ReaderField::Compass:
                record.*field.number = CompassIndex(CellText(cell));
                break;
            }
        }
        if (table.GetValue("rain_trace[80]", k, cell)) {
            // This cell is unquoted as text before its number is read, and an empty one goes
            // through PopCsvReal, which gives -9999 for a missing cell. The local copy is needed
            // because PopCsvReal takes the number off its argument.
            wxString rain = CellText(cell);
            record.rain_trace = TenthsFromValue(PopCsvReal(rain));
        }
        if (table.GetValue("vis_km[80]", k, cell)) {
            wxString vis = CellText(cell);
            record.vis_km = WholeFromValue(PopCsvInt(vis));
        }
        record.AXFfirstline = (k == 0);

        AddRecord(std::move(record));
    }

    // Records that have just been read from a file are not unsaved changes, so the flag is cleared
    // again after the last AddRecord.
    modified = false;
    return true;
}
