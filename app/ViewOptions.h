// The chart's look: title, switches, colours, fonts with their height
// factors, data line width, background and the page the view-options dialog
// opens on. The main window holds one; the dialog edits a copy.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/string.h>

struct ViewOptions {
    wxString LastPath;  // folder of the last file dialog
    wxString ChartTitle = "Weather Chart";
    bool ShowLegend = false;
    bool ShowGrid = false;
    bool ShowMaxMin = true;
    wxColour TitleColour{0, 0, 0};
    wxColour TextColour{0, 0, 0};
    wxColour GridColour{128, 128, 128};
    wxColour Data1Colour{255, 0, 0};
    wxColour Data2Colour{0, 0, 255};
    wxFont TitleFont;
    wxFont InfoFont;
    wxFont AxesFont;
    wxFont DatesFont;
    wxFont LegendFont;
    wxFont WeatherFont;
    double TitleHeight = 2.5;
    double InfoHeight = 1.3;
    double AxesHeight = 1.2;
    double DatesHeight = 1.2 * 0.75;
    double LegendHeight = 1.0;
    double WeatherHeight = 1.2 * 0.75;
    int LineWidthData = 2;
    int BackType = 0;      // 0 colour, 1 vertical gradient, 2 image file
    int BackLocation = 0;  // 0 whole chart window, 1 plot area only
    wxString BackFilename;
    wxColour BackColour{255, 255, 255};
    wxColour BackTopColour{255, 255, 255};
    wxColour BackBottomColour{255, 255, 255};
    wxBitmap BackImage;  // loaded from BackFilename; not IsOk() when absent
    int OptionsPage = 0;
};
