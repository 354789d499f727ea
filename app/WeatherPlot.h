// The chart window: a drawing panel that remembers, for every pixel column of
// the plot, the smallest and largest value of each series drawn into it, and
// shows them with the column's date and time span as the cursor's readout.
#pragma once

#include "PlotPanel.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <wx/colour.h>
#include <wx/gdicmn.h>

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

private:
    std::vector<wxPoint> m_pixels;  // the polyline being drawn, in pixels
};
