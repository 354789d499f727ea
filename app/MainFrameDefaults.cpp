// The main window's default chart fonts, colours and scales, and the scaling
// of the fonts to the chart's height.
#include "MainFrame.h"

#include "ColourPalette.h"
#include "WeatherPlot.h"

#include <algorithm>

namespace {

// "Arial", swiss, normal style, not underlined, default encoding, 16 pixels
// high.
wxFont DefaultChartFont(wxFontWeight weight)
{
    wxFont font(wxSize(0, 16), wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, weight, false,
                ViewOptions::DefaultFontFace, wxFONTENCODING_DEFAULT);
    PlotPanel::SetFontPixelHeight(font, 16);
    return font;
}

}  // namespace

void MainFrame::DefaultFonts()
{
    View.TitleHeight = 2.5;
    View.TitleFont = DefaultChartFont(wxFONTWEIGHT_BOLD);
    View.InfoHeight = 1.3;
    View.InfoFont = DefaultChartFont(wxFONTWEIGHT_NORMAL);
    View.AxesHeight = 1.2;
    View.AxesFont = DefaultChartFont(wxFONTWEIGHT_BOLD);
    View.DatesHeight = View.AxesHeight * 0.75;
    View.DatesFont = View.AxesFont;
    View.LegendHeight = 1.0;
    View.LegendFont = DefaultChartFont(wxFONTWEIGHT_NORMAL);
    View.WeatherHeight = View.DatesHeight;
    View.WeatherFont = View.DatesFont;
    ScaleFonts();
}

void MainFrame::DefaultColours()
{
    View.BackType = 0;  // the image file name and image stay
    View.BackColour = ColourPalette[PaletteWhite];
    View.BackTopColour = ColourPalette[PaletteWhite];
    View.BackBottomColour = ColourPalette[PaletteWhite];
    View.TitleColour = ColourPalette[PaletteBlack];
    View.TextColour = ColourPalette[PaletteBlack];
    View.GridColour = ColourPalette[PaletteGrey];
    View.Data1Colour = ColourPalette[PaletteRed];
    View.Data2Colour = ColourPalette[PaletteBlue];
}

void MainFrame::ScaleFonts()
{
    View.ClampToLimits();
    WeatherPlot* chart = State.Chart;
    if (!chart)
        return;
    // Each font is scaled from the font as it was picked, never from an
    // earlier scaling: the sizes found for one height measure the same at
    // another only within a pixel, and would drift from the picked one.
    const auto scale = [chart](wxFont& font, ViewOptions::PickedFont& picked, double factor) {
        picked.Picked = picked.Of(font);
        font = picked.Picked;
        chart->ScaleFont(font, factor);
        picked.Scaled = font;
    };
    scale(View.TitleFont, View.TitlePicked, View.TitleHeight);
    scale(View.InfoFont, View.InfoPicked, View.InfoHeight);
    scale(View.AxesFont, View.AxesPicked, View.AxesHeight);
    scale(View.DatesFont, View.DatesPicked, View.DatesHeight);
    scale(View.LegendFont, View.LegendPicked, View.LegendHeight);
    scale(View.WeatherFont, View.WeatherPicked, View.WeatherHeight);
}

void MainFrame::DefaultScale()
{
    // Parameters read from outside name a parameter or none.
    for (int* p : {&State.Parameter1, &State.Parameter2})
        if (*p < 0 || *p >= WeatherParameterCount)
            *p = 0;
    WeatherList::GetDefaultRange(State.Parameter1, State.Min1, State.Max1, State.DataMin1,
                                 State.DataMax1);
    WeatherList::GetDefaultRange(State.Parameter2, State.Min2, State.Max2, State.DataMin2,
                                 State.DataMax2);
    if (State.Parameter1 <= 4 && State.Parameter2 <= 4) {  // the temperatures share one scale
        const double min = std::min(State.Min1, State.Min2);
        const double max = std::max(State.Max1, State.Max2);
        State.Min1 = State.Min2 = min;
        State.Max1 = State.Max2 = max;
    }
    State.ScaleEdited = false;
    TransferDataToWindow();
}
