// The chart window: a drawing panel that remembers, for every pixel column of
// the plot, the smallest and largest value of each series drawn into it, and
// shows them with the column's date and time span as the cursor's readout.
#pragma once

#include "PlotPanel.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <wx/colour.h>
#include <wx/gdicmn.h>

#include <utility>
#include <vector>

class WeatherPlot : public PlotPanel {
public:
    explicit WeatherPlot(wxWindow* parent);

    // Sizes the four column lists to the viewport's pixel columns, all "none".
    void ResetColumnRanges();
    // Draws one polyline of count >= 1 world points with the current pen and
    // records the points in the column lists of SeriesIndex.
    void DrawSeries(int count, const wxRealPoint* points);
    // The readout: the cursor column's date, its time span and both
    // parameters' smallest and largest value in it.
    void DrawCursorValue(wxDC* dc) override;
    // "-" for the "none" marks (|v| exactly 9999), else v with up to three decimals.
    static wxString ValueText(double v);

    // The time span of the readings recorded in a pixel column of the plot:
    // a reading goes to the column its pixel rounds to, so the span runs from
    // half a column before the column to half a column after it, kept within
    // the displayed period. Special times without a period.
    std::pair<boost::posix_time::ptime, boost::posix_time::ptime> ColumnSpan(int px) const;
    // The readout's two lines of a span: the date and "hh:mm - hh:mm"; when
    // the span ends on another date, "YYYY-MM-DD hh:mm -" and the end's
    // "YYYY-MM-DD hh:mm".
    static std::pair<wxString, wxString> SpanTexts(const boost::posix_time::ptime& t0,
                                                   const boost::posix_time::ptime& t1);

    int SeriesIndex = 0;     // 1 or 2 while that series is drawn
    wxColour DateColour;     // readout colours
    wxColour Series1Colour;
    wxColour Series2Colour;
    int LabelWidth = 10;     // gap between the plot's right edge and the readout
    boost::posix_time::ptime StartTime;  // 00:00 of the first displayed day
    std::vector<double> Min1Column;  // 9999: none
    std::vector<double> Min2Column;
    std::vector<double> Max1Column;  // -9999: none
    std::vector<double> Max2Column;

    // Labels right of the plot that the readout must not cover (the chart
    // fills these in as it draws them; empty them before a new drawing).
    std::vector<wxRect> ReadoutKeepClear;
    // Fill of the readout's box where it stands inside the plot.
    wxColour ReadoutBackColour{255, 255, 255};
    // Where the last readout was drawn (pixels; empty when none was).
    wxRect ReadoutRect;
    // Space in pixels between the readout and the labels or the cursor line.
    static constexpr int ReadoutGap = 6;
    // Space in pixels between the readout's box and its text.
    static constexpr int ReadoutPadding = 3;

private:
    // Where the readout of the given size goes: right of the plot and of
    // every label there when the margin has room, else in a box inside the
    // plot beside the cursor, on the side with more room.
    wxRect ReadoutPlace(const wxSize& text, bool& boxed) const;
    // A lone point: a dot of the pen's width.
    void DrawDot(const wxPoint& p);

    std::vector<wxPoint> m_pixels;  // the polyline being drawn, in pixels
};
