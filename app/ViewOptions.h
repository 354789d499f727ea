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
    // Each chart font above as it was picked (in the view options, read from
    // the preferences file or set by the default fonts), and what the last
    // scaling to the chart's height made of it. Every scaling starts from the
    // picked font and the preferences file keeps that one: a window resized
    // and back, or closed at one size and started at another, draws the font
    // as it was picked.
    struct PickedFont {
        wxFont Picked;
        wxFont Scaled;

        // The font that font is scaled from: the picked one while font is the
        // very font the last scaling made (or a copy of it, as the view
        // options hand back a font not changed there); any other font put in
        // its place since is a new pick.
        const wxFont& Of(const wxFont& font) const
        {
            return Scaled.IsOk() && font.IsSameAs(Scaled) ? Picked : font;
        }
    };
    PickedFont TitlePicked;
    PickedFont InfoPicked;
    PickedFont AxesPicked;
    PickedFont DatesPicked;
    PickedFont LegendPicked;
    PickedFont WeatherPicked;
    double TitleHeight = 2.5;
    double InfoHeight = 1.3;
    double AxesHeight = 1.2;
    double DatesHeight = 1.2 * 0.75;
    double LegendHeight = 1.0;
    double WeatherHeight = 1.2 * 0.75;
    int LineWidthData = 2;
    int BackType = 0;      // 0 colour, 1 vertical gradient, 2 image file
    int BackLocation = 0;  // 0 whole chart window, above 0 plot area only
    wxString BackFilename;
    wxColour BackColour{255, 255, 255};
    wxColour BackTopColour{255, 255, 255};
    wxColour BackBottomColour{255, 255, 255};
    wxBitmap BackImage;  // loaded from BackFilename; not IsOk() when absent
    int OptionsPage = 0;

    // Limits of the values that the preferences file can hold.
    static constexpr int MinLineWidth = 1;
    static constexpr int MaxLineWidth = 10;
    static constexpr double MaxFontHeight = 20.0;
    // Face of every default chart font (where the system has no font of that
    // name, fontconfig draws it with its metric twin).
    static constexpr const char* DefaultFontFace = "Arial";
    // Largest point size a font read from the preferences file may have: far
    // above what any chart on any screen is given, below what makes the text
    // renderer struggle.
    static constexpr double MaxFontPoints = 10000.0;
    // Largest width or height of a background picture: more than any screen
    // shows. A larger picture would cost gigabytes when decoded whole, and is
    // treated as one that cannot be read.
    static constexpr long MaxBackImageSide = 8192;

    // Brings values read from outside (the preferences file) into the limits
    // the chart can draw with: the data line width 1 to 10, each font height
    // factor above 0 and at most 20 (a factor that is no positive number
    // takes its default), the background place at least 0 (0 the whole
    // window, any value above 0 the plot area only; the value itself is kept,
    // as the file gave it) and the background type 0 to 2 (anything else
    // draws the single colour).
    void ClampToLimits()
    {
        if (LineWidthData < MinLineWidth)
            LineWidthData = MinLineWidth;
        if (LineWidthData > MaxLineWidth)
            LineWidthData = MaxLineWidth;
        const auto clampFactor = [](double& factor, double fallback) {
            if (!(factor > 0.0))  // NaN too
                factor = fallback;
            else if (factor > MaxFontHeight)
                factor = MaxFontHeight;
        };
        clampFactor(TitleHeight, 2.5);
        clampFactor(InfoHeight, 1.3);
        clampFactor(AxesHeight, 1.2);
        clampFactor(DatesHeight, 1.2 * 0.75);
        clampFactor(LegendHeight, 1.0);
        clampFactor(WeatherHeight, 1.2 * 0.75);
        if (BackLocation < 0)
            BackLocation = 0;
        if (BackType < 0 || BackType > 2)
            BackType = 0;
    }
};
