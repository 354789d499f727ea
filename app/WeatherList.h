// One station's observations: identity, date range, records, readers and writers.
#pragma once

#include "WeatherRecord.h"

#include <nlohmann/json_fwd.hpp>
#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/string.h>

#include <list>
#include <string>
#include <string_view>

class AxfTable;

class WeatherList {
public:
    WeatherList();
    ~WeatherList();
    WeatherList(const WeatherList&) = delete;
    WeatherList& operator=(const WeatherList&) = delete;

    // --- the list itself -------------------------------------------------
    void Clear();
    void AddRecord(WeatherRecord record);
    void UpdateDateRange();
    void CalcRainRate();

    static double GetParamValue(const WeatherRecord& record, int parameter);
    static wxString GetParamText(const WeatherRecord& record, int parameter);
    static wxString FormatParamValue(const WeatherRecord& record, int parameter);
    static void GetDefaultRange(int parameter, double& min, double& max, double dataMin,
                                double dataMax);

    // --- Bureau AXF files ------------------------------------------------
    bool LoadAXFFile(wxString path);
    bool LoadAXFTable(AxfTable& table);

    // --- Bureau JSON files -----------------------------------------------
    bool LoadJSONFile(wxString path);
    bool LoadJSONElement(const nlohmann::ordered_json& element, int index);

    // --- station database zip --------------------------------------------
    wxString DatabaseFileName(wxString wmoNumber, wxString stationName) const;
    bool SaveToZip(wxString path);
    bool SaveDatabase(wxString folder);
    bool LoadFromZip(wxString path);
    bool LoadDatabase(wxString folder, wxString wmoNumber, wxString stationName, wxString& path,
                      bool& exists);

    // --- import and merge ------------------------------------------------
    bool ImportList(const WeatherList& imported);
    bool MergeList(const WeatherList& imported);

    // --- fields ----------------------------------------------------------
    std::list<WeatherRecord> records;
    wxString copyright;
    wxString wmo;
    wxString name;
    wxString history_product;
    wxString file_path;
    wxDateTime first_local;
    wxDateTime last_local;
    wxDateTime first_utc;
    wxDateTime last_utc;
    wxString database_folder;
    double lat = 0.0;
    double lon = 0.0;
    wxArrayString compass_points;
    bool modified = false;
};

// "YYYYMMDDhhmmss" as "YYYY-MM-DD hh:mm:ss"; any other length unchanged.
wxString FormatBureauTime(const wxString& text);
std::string FormatBureauTime(const std::string& text);

// Take the next comma-separated cell off the front of a text and return its
// number; -9999 for a missing cell. The position forms read from pos onwards
// and advance it, so that a line is parsed without copying.
double PopCsvReal(wxString& text);
int PopCsvInt(wxString& text);
double PopCsvReal(std::string_view text, size_t& pos);
int PopCsvInt(std::string_view text, size_t& pos);

// Strict ordering of two records by their UTC time texts (byte order).
bool CompareUtc(const WeatherRecord& a, const WeatherRecord& b);
