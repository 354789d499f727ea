// A realistic station database for benchmarks: half-hourly observations over
// years, with values and texts like the Bureau's files (seasonal and daily
// temperature cycles, daily rain accumulation reset at 9 am, occasional
// missing values and special observations between the half hours).
#pragma once

#include "WeatherList.h"

#include <cstddef>
#include <string>

struct StationOptions {
    std::string wmo = "94926";
    std::string name = "Canberra";
    std::string product = "IDN60903";
    double lat = -35.3;
    double lon = 149.2;
    // UTC time of the last record ("YYYY-MM-DD hh:mm:ss", on a half hour).
    std::string lastUtc = "2024-01-28 02:30:00";
    // Ten years of half-hourly records.
    size_t count = 175200;
    unsigned seed = 94926;
};

// Fills list (cleared first) with options.count records in ascending UTC
// order and the station's identity and copyright.
void GenerateStation(WeatherList& list, const StationOptions& options = StationOptions());
