// What the chart shows: the two parameters, the displayed dates, the scales,
// the data ranges over those dates, the axis word lists and the open station
// database with its chart window. A group of the main window's members, read
// by the chart drawing and written by the window's commands.
#pragma once

#include "ChartTimeIndex.h"
#include "WeatherList.h"

#include <wx/arrstr.h>
#include <wx/datetime.h>

class WeatherPlot;

struct ChartState {
    wxDateTime StartDate;  // first displayed day (its time is ignored)
    wxDateTime EndDate;    // the chart runs to 00:00 of this day
    int DayCount = 0;      // whole days from StartDate to EndDate; 0 when either is invalid
    int Parameter1 = 1;    // air_temp
    int Parameter2 = 20;   // rain_trace
    double Min1 = 0;
    double Max1 = 100;
    double Min2 = 0;
    double Max2 = 100;
    bool ScaleEdited = false;
    // Top edge of the plot area, in hundredths of the chart's height from the
    // bottom: 85, lower where a tall title block needs the room.
    double PlotTop = 85;
    double TickMinor = 1.0;
    double TickMajor = 10.0;
    double DataMin1 = -9999;
    double DataMin2 = -9999;
    double DataMax1 = -9999;
    double DataMax2 = -9999;
    double RainTotal1 = 0;
    double RainTotal2 = 0;
    wxArrayString CloudOktaNames;
    wxArrayString CompassPoints;
    WeatherList Database;
    // The local times of Database's records, parsed when it was opened.
    ChartTimeIndex Times;
    bool DatabaseOpen = false;
    WeatherPlot* Chart = nullptr;  // child window of the main window
};
