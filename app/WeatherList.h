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
#include <vector>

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

    // --- shared by the file readers --------------------------------------
    // Checks a data row's station value against the list's field, which takes
    // the row's value while it is empty (and always when `take` is set); ""
    // when they agree, else the reason, naming the row "<rowKind> <index>".
    static wxString CheckStationText(const char* key, wxString& field, const wxString& value,
                                     bool take, const char* rowKind, int index);
    static wxString CheckStationReal(const char* key, double& field, double value,
                                     const char* rowKind, int index);
    // The index of a worded compass point; -9999 for none.
    int16_t CompassIndex(const wxString& text) const;
    // The value fields that both readers take the same way: the JSON key, the
    // AXF column, and the record's number or text.
    struct ReaderField {
        enum Kind { Tenths, Whole, Text, Compass };
        const char* key;
        const char* column;
        Kind kind;
        int16_t WeatherRecord::*number;  // Tenths, Whole, Compass
        std::string WeatherRecord::*text;  // Text
    };
    static const std::vector<ReaderField>& ReaderFields();
    // Ends the load of a file: when it gave no records, tells the user and
    // returns false; otherwise keeps the path and the date range.
    bool FinishFileLoad(const wxString& path, const char* fileKind);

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

    // --- exports (WeatherListExport.cpp) ----------------------------------
    // Each writer makes its file beside the target under a temporary name and
    // renames it over the target only when it is complete, so that a failed
    // export never leaves a partial file nor destroys the file that was there.
    // Copies the station fields and the records whose local time lies from
    // start to end (both included) into out.
    bool ExportList(const wxDateTime& start, const wxDateTime& end, WeatherList* out) const;
    // The list as CSV with the station's values on every line.
    bool SaveToCSV(wxString path) const;
    // The list as JSON in the Bureau's observations layout.
    bool SaveToJSON(wxString path) const;
    // One element of the JSON export's "data" array.
    nlohmann::ordered_json RecordToJSON(const WeatherRecord& r, int sortOrder) const;
    // The list as a station database zip (the export form of SaveToZip,
    // which reports its own failures).
    bool ExportToZip(wxString path) const;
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
