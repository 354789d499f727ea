// The main window: the commands that write the open station's data to a
// file the user names ("Save Displayed Data" and "Export Displayed Dates"),
// and the default output name they offer.
#include "MainFrame.h"

#include "ComLog.h"
#include "DateHelpers.h"
#include "Platform.h"
#include "ReplacingFile.h"
#include "kywxFileCommon.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <string>

namespace {

// Appends UTF-8 text with each line break written as CR LF.
void AppendLine(std::string& out, const wxString& text)
{
    // Working on bytes is enough here, since CR and LF never occur inside a multi-byte UTF-8
    // character.
    const std::string bytes = text.utf8_string();
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // The CR of a CR LF pair is dropped because the LF after it brings its own. So "a\r\nb"
        // and "a\nb" both come out as "a\r\nb", while a CR standing alone is kept.
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        if (c == '\n')
            out += '\r';
        out += c;
    }
    out += Platform::LineEnd;
}

// A parameter's display name without its commas.
wxString NameWithoutCommas(int parameter)
{
    // The table is indexed only with a number that names a parameter; any other number gives an
    // empty name.
    if (parameter < 0 || parameter >= WeatherParameterCount)
        return wxString();
    wxString name = ParameterNames[parameter];
    name.Replace(",", "");
    return name;
}

// Keeps the commas, as its callers pass the result through QuoteCsvField.
wxString ParameterName(int parameter)
{
    if (parameter < 0 || parameter >= WeatherParameterCount)
        return wxString();
    return ParameterNames[parameter];
}

}  // namespace

// Builds the name from the database's file name without folder and extension. For "north.zip" from
// 1 to 8 March 2024 the text is "north-20240301-20240308", with the two parameter names after
// "north" if asked for. A date without a value leaves its part empty but keeps the hyphen. The
// whole text then goes through MakeValidFileName, since parameter names may hold characters a file
// name can't.
wxString MainFrame::DefaultOutputName(bool withParameters) const
{
    wxString name = wxFileName(State.Database.file_path).GetName();
    if (withParameters)
        name += "-" + NameWithoutCommas(State.Parameter1) + "+" + NameWithoutCommas(State.Parameter2);
    const auto day = [](const wxDateTime& date) {
        return date.IsValid() ? date.Format("%Y%m%d") : wxString();
    };
    name += "-" + day(State.StartDate) + "-" + day(State.EndDate);
    return MakeValidFileName(name);
}

// Writes the two chosen parameters for the records between the start and end dates. Commit is
// reached only after every write has succeeded, so each early return leaves without it. Failures
// are reported here, and the caller gets only the result.
bool MainFrame::SaveDisplayedData(const wxString& path)
{
    ReplacingFile file(path);
    if (!file.Open()) {
        ComLog().LogOpenFailed(path);
        return false;
    }

    // The UTF-8 byte order mark must be the first bytes of the file; it tells spreadsheet programs
    // the encoding.
    std::string out = "\xEF\xBB\xBF";
    AppendLine(out, "\"local_date_time\"," + QuoteCsvField(ParameterName(State.Parameter1), false) +
                        "," + QuoteCsvField(ParameterName(State.Parameter2), false) + "," +
                        QuoteCsvField(DefaultOutputName(true), false));

    using boost::posix_time::ptime;
    // Both limits are midnight at the start of their day. After loading, the end date is the day
    // after the last record, so a last record at 14:30 on 7 March lies before the limit of 8 March
    // 00:00.
    const ptime start(WxDateToGregorian(State.StartDate));
    const ptime end(WxDateToGregorian(State.EndDate));
    if (start.is_special() || end.is_special()) {
        ComLog().LogError("Error parsing specified dates.");
        return false;
    }

    const boost::posix_time::time_duration gap = boost::posix_time::minutes(30);
    ptime previous(boost::posix_time::not_a_date_time);
    bool firstLine = true;
    bool ok = true;
    for (const WeatherRecord& record : State.Database.records) {
        const ptime when = PtimeFromString(record.local_date_time);
        // A time that can't be parsed can't be placed before or after the limits, so it ends the
        // whole save, even in a record ahead of the start date.
        if (when.is_special()) {
            // Nothing half-written replaces what the user had.
            ComLog().LogError("Bad time string found: " + wxString::FromUTF8(record.local_date_time));
            return false;
        }
        if (when < start) {
            previous = when;
            continue;
        }
        // Stopping at the first later record relies on the records being in time order. A record
        // exactly at the end limit is still written.
        if (when > end)
            break;
        // A blank line marks a break in the series. Records at 10:00 and 10:30 stay together, as
        // the gap must exceed 30 minutes; one at 11:30 after 10:30 is set apart. The first line
        // written never gets one.
        if (!firstLine && (previous.is_special() || when - previous > gap))
            out += Platform::LineEnd;
        AppendLine(out, wxString::FromUTF8(record.local_date_time) + "," +
                            WeatherList::FormatParamValue(record, State.Parameter1) + "," +
                            WeatherList::FormatParamValue(record, State.Parameter2));
        firstLine = false;
        previous = when;
        ok = file.WriteFullBlock(out);
        if (!ok)
            break;
    }
    // Text still held in out after the last record is written here.
    if (ok && !out.empty())
        ok = file.Write(out);
    if (!ok || !file.Commit()) {
        ComLog().LogWriteError(path);
        return false;
    }
    return true;
}

void MainFrame::OnSaveData(wxCommandEvent& WXUNUSED(event))
{
    wxLogStatus(this, wxEmptyString);
    // The variable carries the suggested name into the dialog and the chosen path out of it.
    wxString path = DefaultOutputName(true);
    wxString extension = "csv";
    if (kyFileCommon::ChooseOutFile(this, "Comma Separated (*.csv)|*.csv", View.LastPath, path,
                                    extension, OutputFileTitle, wxEmptyString) != wxID_OK)
        return;
    // The writer reports its own failures; the status bar and the program
    // log name the file whatever the outcome.
    SaveDisplayedData(path);
    wxLogStatus(this, "Data Saved to: " + path);
    ComLog().LogMessage("Saved Data: " + path);
}

// The suggested name has no parameters in it, because the records are selected by date alone.
void MainFrame::OnExportDates(wxCommandEvent& WXUNUSED(event))
{
    wxLogStatus(this, wxEmptyString);
    wxString path = DefaultOutputName(false);
    wxString extension = ExportDefaultExt;
    if (kyFileCommon::ChooseOutFile(this, ExportFileFilter, View.LastPath, path, extension,
                                    OutputFileTitle, wxEmptyString) != wxID_OK)
        return;

    WeatherList selected;
    if (!State.Database.ExportList(State.StartDate, State.EndDate, &selected)) {
        ComLog().LogError("Error exporting to file: " + path);
        return;
    }
    const auto day = [](const wxDateTime& date) {
        return date.IsValid() ? date.Format("%Y-%m-%d") : wxString();
    };
    ComLog().LogMessage("Dates: " + day(State.StartDate) + " - " + day(State.EndDate));
    // A selection that succeeds but finds nothing is reported separately, before any writer runs,
    // so no file is written for it.
    if (selected.records.empty()) {
        ComLog().LogError("Found no data between specified dates.");
        return;
    }

    // The writer by the extension exactly as typed: "ZIP" gives CSV.
    const wxString kind = kyFileCommon::GetExtension(path);
    // Only the path decides the format; the dialog's extension is not looked at. A name with no
    // extension, or an unknown one, is written as CSV.
    bool written;
    if (kind == "zip")
        written = selected.ExportToZip(path);
    else if (kind == "json")
        written = selected.SaveToJSON(path);
    else
        written = selected.SaveToCSV(path);
    if (!written)
        return;  // the writer told the user why
    wxLogStatus(this, "Displayed dates Exported to: " + path);
    ComLog().LogMessage("Exported to: " + path);
}
