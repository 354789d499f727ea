// The main window's view-options command and its chart-image methods.
#include "MainFrame.h"

#include "ComLog.h"
#include "ImageHeader.h"
#include "kywxFileCommon.h"
#include "kywxFileDialogs.h"
#include "MainApp.h"
#include "OptionsDlg.h"
#include "WeatherPlot.h"

#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/notebook.h>
#include <wx/utils.h>

#include <algorithm>

namespace {

const wxCursor* OptionsBusyCursor()
{
    const MainApp& app = wxGetApp();
    return app.BusyCursor.IsOk() ? &app.BusyCursor : wxHOURGLASS_CURSOR;
}

// The height factor that reproduces the font's present pixel height on the
// chart; the old factor when the chart has no height to measure against.
double FactorOf(const WeatherPlot* chart, const wxFont& font, double old)
{
    if (!chart || chart->MaxPixelY <= 0)
        return old;
    const int pixels = PlotPanel::FontPixelHeight(font);
    const double factor = chart->FontHeightFactor(pixels);
    return pixels > 0 && factor > 0 ? factor : old;
}

// Passes the save dialog through to the chooser in use and settles the
// extension of the chosen name as the image save will: a name whose extension
// names no image type gets ".png". The overwrite question that follows then
// names the file that is really written.
class ImageNameChooser : public FileChooser {
public:
    ImageNameChooser() : m_inner(FileChooser::Get()) { m_previous = FileChooser::Set(this); }
    ~ImageNameChooser() override { FileChooser::Set(m_previous); }

    int OpenOne(const FileChooserRequest& request, FileChooserResult& result) override
    {
        return m_inner.OpenOne(request, result);
    }
    int OpenSeveral(const FileChooserRequest& request, FileChooserResult& result) override
    {
        return m_inner.OpenSeveral(request, result);
    }
    int Save(const FileChooserRequest& request, FileChooserResult& result) override
    {
        const int answer = m_inner.Save(request, result);
        if (answer == wxID_OK && !result.path.empty() &&
            PlotPanel::ImageTypeFromExtension(result.path) == wxBITMAP_TYPE_ANY)
            result.path += ".png";
        return answer;
    }
    int ChooseFolder(wxWindow* parent, const wxString& message, const wxString& startFolder,
                     long style, wxString& folder) override
    {
        return m_inner.ChooseFolder(parent, message, startFolder, style, folder);
    }

private:
    FileChooser& m_inner;
    FileChooser* m_previous = nullptr;
};

}  // namespace

void MainFrame::OnSaveImage(wxCommandEvent& event)
{
    SetStatusText(wxEmptyString, 0);
    wxString path = DefaultOutputName(true);
    wxString extension = ImageDefaultExt;
    int answer;
    {
        ImageNameChooser chooser;
        answer = kyFileCommon::ChooseOutFile(this, ImageFileFilter, View.LastPath, path, extension,
                                             SaveImageTitle, wxEmptyString);
    }
    if (answer != wxID_OK || !State.Chart)
        return;
    Redraw();
    bool saved;
    {
        wxLogNull quiet;  // reported below in the program's own words
        saved = State.Chart->SaveImage(path);
    }
    // The redraw takes the cursor copy out of the bitmap; it writes its own
    // status text, so the result is shown after it.
    Redraw();
    if (saved) {
        SetStatusText("Image Saved to: " + path, 0);
        ComLog().LogMessage("Saved Image: " + path);
    } else {
        ComLog().LogWriteError(path);
    }
}

void MainFrame::OnOptions(wxCommandEvent& event)
{
    SetStatusText(wxEmptyString, 0);
    HelpTopic = -1;
    {
        OptionsDlg dialog(this, wxID_ANY, _("Nimbrel View Options"));
        dialog.LastPath = View.LastPath;
        dialog.ChartTitle = View.ChartTitle;
        dialog.ShowLegend = View.ShowLegend;
        dialog.ShowGrid = View.ShowGrid;
        dialog.ShowMaxMin = View.ShowMaxMin;
        dialog.TitleColour = View.TitleColour;
        dialog.TextColour = View.TextColour;
        dialog.GridColour = View.GridColour;
        dialog.Data1Colour = View.Data1Colour;
        dialog.Data2Colour = View.Data2Colour;
        dialog.TitleFont = View.TitleFont;
        dialog.InfoFont = View.InfoFont;
        dialog.AxesFont = View.AxesFont;
        dialog.DatesFont = View.DatesFont;
        dialog.LegendFont = View.LegendFont;
        dialog.WeatherFont = View.WeatherFont;
        dialog.BackType = View.BackType;
        dialog.BackLocation = View.BackLocation;
        dialog.BackFilename = View.BackFilename;
        dialog.BackColour = View.BackColour;
        dialog.BackBottomColour = View.BackBottomColour;
        dialog.BackTopColour = View.BackTopColour;
        dialog.Notebook->SetSelection(std::clamp(View.OptionsPage, 0, 3));

        if (dialog.ShowModal() == wxID_OK) {
            ComLog().LogMessage("Changed Options.");
            wxBusyCursor busy(OptionsBusyCursor());
            View.OptionsPage = dialog.Notebook->GetSelection();
            View.LastPath = dialog.LastPath;
            View.ChartTitle = dialog.ChartTitle;
            View.ShowLegend = dialog.ShowLegend;
            View.ShowGrid = dialog.ShowGrid;
            View.ShowMaxMin = dialog.ShowMaxMin;
            View.TitleColour = dialog.TitleColour;
            View.TextColour = dialog.TextColour;
            View.GridColour = dialog.GridColour;
            View.Data1Colour = dialog.Data1Colour;
            View.Data2Colour = dialog.Data2Colour;
            if (dialog.FontsChanged) {
                View.TitleFont = dialog.TitleFont;
                View.InfoFont = dialog.InfoFont;
                View.AxesFont = dialog.AxesFont;
                View.DatesFont = dialog.DatesFont;
                View.LegendFont = dialog.LegendFont;
                View.WeatherFont = dialog.WeatherFont;
                const WeatherPlot* chart = State.Chart;
                View.TitleHeight = FactorOf(chart, View.TitleFont, View.TitleHeight);
                View.InfoHeight = FactorOf(chart, View.InfoFont, View.InfoHeight);
                View.AxesHeight = FactorOf(chart, View.AxesFont, View.AxesHeight);
                View.DatesHeight = FactorOf(chart, View.DatesFont, View.DatesHeight);
                View.LegendHeight = FactorOf(chart, View.LegendFont, View.LegendHeight);
                View.WeatherHeight = FactorOf(chart, View.WeatherFont, View.WeatherHeight);
            }
            View.BackType = dialog.BackType;
            View.BackLocation = dialog.BackLocation;
            View.BackColour = dialog.BackColour;
            View.BackBottomColour = dialog.BackBottomColour;
            View.BackTopColour = dialog.BackTopColour;
            if (View.BackType == 2) {
                View.BackFilename = dialog.BackFilename;
                LoadBackBitmap();
                if (View.BackFilename.empty() || !View.BackImage.IsOk())
                    View.BackType = 0;
            } else {
                View.BackFilename.clear();
                View.BackImage = wxBitmap();
            }
            TransferDataToWindow();
        }
    }
    HelpTopic = 0;
    Redraw();
}

void MainFrame::LoadBackBitmap()
{
    View.BackImage = wxBitmap();
    const wxString name = View.BackFilename;
    if (name.empty())
        return;
    if (!wxFileExists(name)) {
        ComLog().LogError("Error - File not found: " + name);
        return;
    }
    if (!BackImageFits(name))
        return;
    // A file that cannot be decoded leaves no image (the toolkit says why).
    wxImage image;
    if (image.LoadFile(name, PlotPanel::ImageTypeFromExtension(name)) && image.IsOk())
        View.BackImage = wxBitmap(image);
}

bool MainFrame::BackImageFits(const wxString& path)
{
    // The size is read from the header: decoding a picture to learn it would
    // cost what is to be avoided. A header that cannot be read is left to the
    // decoder, which then fails or reads a picture of a kind whose size it
    // knows no faster.
    long width = 0;
    long height = 0;
    if (!ImageHeader::ReadSize(path, width, height))
        return true;
    if (width <= ViewOptions::MaxBackImageSide && height <= ViewOptions::MaxBackImageSide)
        return true;
    ComLog().LogError(wxString::Format("Background picture too large: %s\n"
                                       "%ld x %ld pixels, at most %ld pixels a side.\n"
                                       "Using a single colour background instead.",
                                       path, width, height, ViewOptions::MaxBackImageSide));
    return false;
}
