// The data section of an AXF file as text cells addressed by column name.
#pragma once

#include <wx/string.h>

#include <map>
#include <vector>

class AxfTable {
public:
    AxfTable() = default;
    ~AxfTable();

    void Clear();
    void SetHeader(wxString line);
    void AddColumnName(const wxString& name);
    bool AddRow(wxString line);
    bool GetValue(const wxString& column, int row, wxString& value) const;

    std::vector<wxString> ColumnNames;
    std::map<wxString, int> ColumnIndex;
    std::vector<std::vector<wxString>> Rows;
    bool HasData = false;

private:
    // Per repeated name, the number to try first for its next repeat, so that
    // a header of many equal names is made unique in linear time.
    std::map<wxString, int> m_nextNumber;
};
