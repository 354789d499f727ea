// The main window: the preferences file (read at start and by "Load
// Preferences", written at close and by "Save Preferences"), the close and
// exit handlers and the View menu's commands that load, save and reset
// settings.
#include "MainFrame.h"

#include "ComLog.h"
#include "MainApp.h"
#include "Platform.h"
#include "ReplacingFile.h"
#include "kywxFileCommon.h"

#include <wx/filefn.h>
#include <wx/filehistory.h>
#include <wx/fileconf.h>
#include <wx/fontenum.h>
#include <wx/fontutil.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/msgdlg.h>

#include <climits>
#include <cmath>
#include <memory>

namespace {

// A colour as the file stores it: red + 256 × green + 65536 × blue.
long PackColour(const wxColour& colour)
{
    return long(colour.Red()) + 256L * colour.Green() + 65536L * colour.Blue();
}

wxColour UnpackColour(long value)
{
    return wxColour(static_cast<unsigned char>(value & 0xFF),
                    static_cast<unsigned char>((value >> 8) & 0xFF),
                    static_cast<unsigned char>((value >> 16) & 0xFF));
}

void ReadColour(wxFileConfig& config, const wxString& key, wxColour& colour)
{
    long value = PackColour(colour);
    config.Read(key, &value, value);
    colour = UnpackColour(value);
}

// Whether text begins with the face name, followed by the end, a blank or a
// comma.
bool BeginsWithFace(const wxString& text, const wxString& face)
{
    if (face.empty() || text.length() < face.length() ||
        text.Left(face.length()).CmpNoCase(face) != 0)
        return false;
    return text.length() == face.length() || text[face.length()] == ' ' ||
           text[face.length()] == ',';
}

// The font that a native description written by GetNativeFontInfoDesc names,
// as it was written. The toolkit's own reading puts its default face ("Sans")
// in place of any face missing from its list of the system's fonts; "Arial",
// the face of the default chart fonts, is such a face where fontconfig only
// has a stand-in for it, and would come back as another, wider face after
// every restart. The face is therefore taken from the text itself, and the
// text is unreadable (false, the font unchanged) when that face is neither a
// font of the system nor the default chart face, or when the size is none or
// absurd.
bool FontFromDescription(const wxString& text, wxFont& font)
{
    if (text.empty())
        return false;
    wxNativeFontInfo info;
    if (!info.FromString(text))
        return false;
    const double points = info.GetFractionalPointSize();
    if (!(points > 0.0) || points > ViewOptions::MaxFontPoints)
        return false;

    // What follows the face in the toolkit's own text is what followed the
    // face the text was written with (style, weight, size): what stands
    // before it is the face as written.
    const wxString face = info.GetFaceName();
    const wxString written = info.ToString();
    wxString family;
    if (BeginsWithFace(written, face)) {
        const wxString rest = written.Mid(face.length());
        if (text.length() > rest.length() && text.Right(rest.length()).CmpNoCase(rest) == 0) {
            family = text.Left(text.length() - rest.length());
            family.Trim();
            if (family.EndsWith(","))
                family.RemoveLast().Trim();
        }
    }
    if (family.empty() && BeginsWithFace(text, face))
        family = face;  // the rest spelt otherwise ("13.0" for "13")
    if (family.empty())
        return false;
    if (family.CmpNoCase(face) != 0) {
        if (family.CmpNoCase(ViewOptions::DefaultFontFace) != 0 &&
            !wxFontEnumerator::IsValidFacename(family))
            return false;
        info.SetFaceName(family);
    }
    wxFont read;
    read.SetNativeFontInfo(info);
    if (!read.IsOk())
        return false;
    font = read;
    return true;
}

// A font from its native description; an empty or unreadable text leaves the
// font as it is.
void ReadFont(wxFileConfig& config, const wxString& key, wxFont& font)
{
    wxString text;
    config.Read(key, &text, wxString());
    FontFromDescription(text, font);
}

// A font height factor; a damaged value gives the default, and the factor
// stays within (0, 20] so that every chart text can be drawn.
void ReadFactor(wxFileConfig& config, const wxString& key, double& factor, double fallback)
{
    double value = fallback;
    config.Read(key, &value, fallback);
    if (!std::isfinite(value) || value <= 0.0)
        value = fallback;
    factor = std::min(value, ViewOptions::MaxFontHeight);
    if (!(factor > 0.0))
        factor = 1.0;
}

// A whole number kept within [low, high].
long ReadClamped(wxFileConfig& config, const wxString& key, long current, long low, long high)
{
    long value = current;
    config.Read(key, &value, current);
    return std::max(low, std::min(high, value));
}

wxString NativeDescription(const wxFont& font)
{
    return font.IsOk() ? font.GetNativeFontInfoDesc() : wxString();
}

// Writes the configuration to its file through a temporary file that is
// flushed to the disk and renamed over the file: true only when the file
// really holds what was written.
bool FlushToDisk(wxFileConfig& config)
{
    // The toolkit's own flush (at the latest when the object is deleted)
    // would write the file again without making sure it reached the disk.
    config.DisableAutoSave();
    wxMemoryOutputStream text;
    if (!config.Save(text))
        return false;
    std::string bytes(text.GetLength(), '\0');
    if (!bytes.empty())
        text.CopyTo(&bytes[0], bytes.size());
    // A read-only file stays as it is, a link (to the user's own copy of
    // his settings) stays a link, and the file keeps its permissions.
    return ReplacingFile::ReplaceUserFile(Platform::PreferencesFile().GetFullPath(), bytes);
}

}  // namespace

void MainFrame::PreferencesWarning(const wxString& text)
{
    // A desktop notification, or a warning box where none can be shown.
    DoNotify(text, wxICON_WARNING);
}

void MainFrame::LoadBackgroundImage()
{
    View.BackImage = wxBitmap();
    // A picture larger than any screen is treated as one that cannot be
    // read; that one is reported.
    if (!BackImageFits(View.BackFilename)) {
        View.BackType = 0;
        View.BackFilename.clear();
        return;
    }
    wxImage image;
    {
        wxLogNull quiet;  // a damaged image file is treated as a missing one
        if (!image.LoadFile(View.BackFilename) || !image.IsOk()) {
            View.BackType = 0;
            View.BackFilename.clear();
            return;
        }
    }
    View.BackImage = wxBitmap(image);
}

bool MainFrame::LoadPreferences()
{
    const wxFileName file = Platform::PreferencesFile();
    if (!file.IsOk() || !file.FileExists())
        return false;
    std::unique_ptr<wxFileConfig> config;
    {
        wxLogNull quiet;
        config.reset(Platform::NewPreferencesConfig());
    }
    if (!config)
        return false;

    wxString text;
    config->Read("INIT/LAST_PATH", &text, View.LastPath);
    View.LastPath = kyFileCommon::GetStartFolder(text);

    config->Read("INIT/DATABASE_PATH", &text, wxString());
    if (text.empty()) {
        DatabaseFolder = Platform::AppDocumentsFolder();
    } else if (!wxFileName::DirExists(text)) {
        ComLog().LogError(wxString::Format(
            "Preferences Database Folder does not exist:\n%s\nUsing default folder instead.", text));
        DatabaseFolder = Platform::AppDocumentsFolder();
    } else {
        DatabaseFolder = text;
    }

    ReadFont(*config, "Font/TITLE", View.TitleFont);
    ReadFont(*config, "Font/INFO", View.InfoFont);
    ReadFont(*config, "Font/AXES", View.AxesFont);
    ReadFont(*config, "Font/DATES", View.DatesFont);
    ReadFont(*config, "Font/LEGEND", View.LegendFont);
    View.WeatherFont = View.DatesFont;
    View.WeatherPicked = View.DatesPicked;  // the dates' font as picked
    ReadFont(*config, "Font/WEATHER", View.WeatherFont);

    ReadFactor(*config, "Font/FHTITLE", View.TitleHeight, View.TitleHeight);
    ReadFactor(*config, "Font/FHINFO", View.InfoHeight, View.InfoHeight);
    ReadFactor(*config, "Font/FHAXES", View.AxesHeight, View.AxesHeight);
    ReadFactor(*config, "Font/FHDATES", View.DatesHeight, View.DatesHeight);
    ReadFactor(*config, "Font/FHLEGEND", View.LegendHeight, View.LegendHeight);
    ReadFactor(*config, "Font/FHWEATHER", View.WeatherHeight, View.DatesHeight);

    ReadColour(*config, "Colours/BACK", View.BackColour);
    ReadColour(*config, "Colours/TITLE", View.TitleColour);
    ReadColour(*config, "Colours/TEXT", View.TextColour);
    ReadColour(*config, "Colours/GRID", View.GridColour);
    ReadColour(*config, "Colours/DATA1", View.Data1Colour);
    ReadColour(*config, "Colours/DATA2", View.Data2Colour);
    View.LineWidthData =
        static_cast<int>(ReadClamped(*config, "Colours/Line-Width-Data", View.LineWidthData,
                                      ViewOptions::MinLineWidth, ViewOptions::MaxLineWidth));

    ReadColour(*config, "Background/Back-Top", View.BackTopColour);
    ReadColour(*config, "Background/Back-Bottom", View.BackBottomColour);
    View.BackType = static_cast<int>(ReadClamped(*config, "Background/Back-Type", View.BackType, 0, 2));
    // Any place above 0 is the plot area; the number itself is kept, so that
    // the view options show "Chart Only" for 1 alone and a save writes back
    // what was read.
    View.BackLocation = static_cast<int>(
        ReadClamped(*config, "Background/Back-Location", View.BackLocation, 0, INT_MAX));
    config->Read("Background/Back-Filename", &View.BackFilename, View.BackFilename);

    if (View.BackType < 2) {
        View.BackFilename.clear();
    } else if (!View.BackFilename.empty() && wxFileName::FileExists(View.BackFilename)) {
        LoadBackgroundImage();
    } else {
        View.BackType = 0;
        View.BackFilename.clear();
    }

    // A parameter outside the parameter table keeps the current one.
    long parameter = State.Parameter1;
    config->Read("Option/Parameter1", &parameter, parameter);
    if (parameter >= 0 && parameter < WeatherParameterCount)
        State.Parameter1 = static_cast<int>(parameter);
    parameter = State.Parameter2;
    config->Read("Option/Parameter2", &parameter, parameter);
    if (parameter >= 0 && parameter < WeatherParameterCount)
        State.Parameter2 = static_cast<int>(parameter);
    config->Read("Option/ShowLegend", &View.ShowLegend, View.ShowLegend);
    config->Read("Option/ShowGrid", &View.ShowGrid, View.ShowGrid);
    config->Read("Option/ShowMaxMin", &View.ShowMaxMin, View.ShowMaxMin);
    // The fonts read are the ones picked: scaled to the chart as it is.
    ScaleFonts();
    return true;
}

bool MainFrame::SavePreferences()
{
    std::unique_ptr<wxFileConfig> config;
    {
        wxLogNull quiet;  // an unreadable file is replaced by this save
        config.reset(Platform::NewPreferencesConfig());
    }
    if (!config) {
        PreferencesWarning("Unable to save preferences. (E4)");
        return false;
    }
    const wxFileName file = Platform::PreferencesFile();
    if (!file.IsOk() || file.GetFullName().empty()) {
        PreferencesWarning("Unable to save preferences. (E3)");
        return false;
    }
    if (!file.DirExists()) {
        wxLogNull quiet;
        wxFileName::Mkdir(file.GetPath(), wxS_DIR_DEFAULT, 0);
    }
    if (!file.DirExists()) {
        PreferencesWarning("Unable to save preferences. (E2)");
        return false;
    }
    if (!config->Write("INIT/LAST_PATH", View.LastPath)) {
        PreferencesWarning("Unable to save preferences. (E1)");
        return false;
    }

    config->Write("INIT/DATABASE_PATH", DatabaseFolder);
    // Each font as picked: the next start scales it to its window.
    config->Write("Font/TITLE", NativeDescription(View.TitlePicked.Of(View.TitleFont)));
    config->Write("Font/INFO", NativeDescription(View.InfoPicked.Of(View.InfoFont)));
    config->Write("Font/AXES", NativeDescription(View.AxesPicked.Of(View.AxesFont)));
    config->Write("Font/DATES", NativeDescription(View.DatesPicked.Of(View.DatesFont)));
    config->Write("Font/LEGEND", NativeDescription(View.LegendPicked.Of(View.LegendFont)));
    config->Write("Font/WEATHER", NativeDescription(View.WeatherPicked.Of(View.WeatherFont)));
    config->Write("Font/FHTITLE", View.TitleHeight);
    config->Write("Font/FHINFO", View.InfoHeight);
    config->Write("Font/FHAXES", View.AxesHeight);
    config->Write("Font/FHDATES", View.DatesHeight);
    config->Write("Font/FHLEGEND", View.LegendHeight);
    config->Write("Font/FHWEATHER", View.WeatherHeight);
    config->Write("Colours/BACK", PackColour(View.BackColour));
    config->Write("Colours/TITLE", PackColour(View.TitleColour));
    config->Write("Colours/TEXT", PackColour(View.TextColour));
    config->Write("Colours/GRID", PackColour(View.GridColour));
    config->Write("Colours/DATA1", PackColour(View.Data1Colour));
    config->Write("Colours/DATA2", PackColour(View.Data2Colour));
    config->Write("Colours/Line-Width-Data", static_cast<long>(View.LineWidthData));
    config->Write("Background/Back-Top", PackColour(View.BackTopColour));
    config->Write("Background/Back-Bottom", PackColour(View.BackBottomColour));
    config->Write("Background/Back-Type", static_cast<long>(View.BackType));
    config->Write("Background/Back-Filename", View.BackFilename);
    config->Write("Background/Back-Location", static_cast<long>(View.BackLocation));
    config->Write("Option/Parameter1", static_cast<long>(State.Parameter1));
    config->Write("Option/Parameter2", static_cast<long>(State.Parameter2));
    config->Write("Option/ShowLegend", View.ShowLegend);
    config->Write("Option/ShowGrid", View.ShowGrid);
    config->Write("Option/ShowMaxMin", View.ShowMaxMin);

    // A save counts only when the file reached the disk.
    if (!FlushToDisk(*config)) {
        PreferencesWarning("Unable to save preferences. (E1)");
        return false;
    }
    return true;
}

void MainFrame::OnClose(wxCloseEvent& event)
{
    const bool saved = SavePreferences();

    const wxFileName file = Platform::PreferencesFile();
    if (file.IsOk() && !file.GetFullName().empty() && file.DirExists()) {
        std::unique_ptr<wxFileConfig> config;
        {
            wxLogNull quiet;
            config.reset(Platform::NewPreferencesConfig());
        }
        if (config && config->Write("INIT/MAX", IsMaximized())) {
            if (!IsMaximized()) {
                // GTK keeps the normal size of an iconised window.
                const wxSize size = GetSize();
                config->Write("INIT/LAST_X", static_cast<long>(size.GetWidth()));
                config->Write("INIT/LAST_Y", static_cast<long>(size.GetHeight()));
            }
            if (RecentFiles) {
                config->SetPath("/Recent");
                RecentFiles->Save(*config);
                config->SetPath("/");
            }
            // One warning is enough when the settings could not be saved
            // a moment ago either.
            if (!FlushToDisk(*config) && saved)
                PreferencesWarning("Unable to save preferences. (E1)");
        }
    }

    ComLog().LogMessage(wxGetApp().Title + "- END PROGRAM");
    event.Skip();
}

void MainFrame::OnQuit(wxCommandEvent& WXUNUSED(event))
{
    Close(false);
}

void MainFrame::OnSavePrefs(wxCommandEvent& WXUNUSED(event))
{
    wxLogStatus(this, wxEmptyString);
    // A failed save has given its warning; the status bar and the program
    // log say the command ran whatever the outcome.
    SavePreferences();
    wxLogStatus(this, "Saved Preferences");
    ComLog().LogMessage("Saved Preferences");
}

void MainFrame::OnLoadPrefs(wxCommandEvent& WXUNUSED(event))
{
    wxLogStatus(this, wxEmptyString);
    if (!LoadPreferences()) {
        ComLog().LogMessage("Saved Preferences not found!");
        return;
    }
    DefaultScale();
    Redraw();
    wxLogStatus(this, "Loaded Preferences");
}

void MainFrame::OnDefFonts(wxCommandEvent& WXUNUSED(event))
{
    wxLogStatus(this, wxEmptyString);
    DefaultFonts();
    Redraw();
}

void MainFrame::OnDefColours(wxCommandEvent& WXUNUSED(event))
{
    wxLogStatus(this, wxEmptyString);
    DefaultColours();
    Redraw();
}

void MainFrame::OnDefScale(wxCommandEvent& WXUNUSED(event))
{
    wxLogStatus(this, wxEmptyString);
    DefaultScale();
    Redraw();
}
