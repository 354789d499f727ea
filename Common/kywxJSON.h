// JSON files through nlohmann's insertion-ordered json and wx streams.
#pragma once

#include <nlohmann/json.hpp>
#include <wx/filename.h>
#include <wx/stream.h>
#include <wx/string.h>

#include <string>

using ordered_json = nlohmann::ordered_json;

// Static helpers without state of their own: JSON is read from a stream and written to a named
// file, and members are looked up by key, strings coming back by value and numbers through the
// caller's pointer.
class kyJSON {
public:
    static bool LoadJSONFromFile(wxInputStream& stream, ordered_json& value);
    static bool SaveJSONToFile(const wxFileName& file, const ordered_json& value);
    static wxString GetString(const ordered_json& object, const wxString& key);
    static std::string GetStdString(const ordered_json& object, const wxString& key);
    static void GetDouble(const ordered_json& object, const wxString& key, double* out);
    static void GetInt(const ordered_json& object, const wxString& key, int* out);
    static std::string ToUTF8(const wxString& text);
};
