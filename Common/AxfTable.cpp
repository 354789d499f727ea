// Column table of the data section of an AXF file.
#include "AxfTable.h"

#include "CLocale.h"
#include "kywxFileCommon.h"

#include <utility>

// Splits a header line into unique column names and each data line into text cells, then finds a
// cell by name and zero-based row. ColumnIndex turns a name into a position in ColumnNames, and
// that same position selects the cell within a row.
AxfTable::~AxfTable()
{
    Clear();
}

void AxfTable::Clear()
{
    ColumnNames.clear();
    ColumnIndex.clear();
    m_nextNumber.clear();
    Rows.clear();
    HasData = false;
}

void AxfTable::SetHeader(wxString line)
{
    // Rows and HasData are kept, so rows already stored are read under the new names.
    ColumnNames.clear();
    ColumnIndex.clear();
    m_nextNumber.clear();
    size_t pos = 0;
    const size_t length = line.length();
    while (pos < length)
        AddColumnName(PopToken(line, pos, ',', false));
}

void AxfTable::AddColumnName(const wxString& name)
{
    // The first free name of name, name(1), name(2), ...: the numbers below
    // the one kept for this name are all taken already.
    wxString unique = name;
    if (ColumnIndex.count(unique) != 0) {
        // A new entry starts at 0 and is raised to 1. The header "A,A,A(1),A" gives A, A(1),
        // A(1)(1) and A(2).
        int& next = m_nextNumber[name];
        if (next < 1)
            next = 1;
        do
            unique = name + CFormatW("(%d)", next++);
        while (ColumnIndex.count(unique) != 0);
    }
    ColumnIndex[unique] = static_cast<int>(ColumnNames.size());
    ColumnNames.push_back(unique);
}

bool AxfTable::AddRow(wxString line)
{
    if (line.empty())
        return false;
    std::vector<wxString> cells;
    size_t pos = 0;
    const size_t length = line.length();
    while (pos < length)
        cells.push_back(PopToken(line, pos, ',', true));
    Rows.push_back(std::move(cells));
    HasData = true;
    return true;
}

bool AxfTable::GetValue(const wxString& column, int row, wxString& value) const
{
    value.clear();
    if (!HasData || ColumnNames.empty() || ColumnIndex.empty())
        return false;
    const auto found = ColumnIndex.find(column);
    if (found == ColumnIndex.end() || row < 0 || static_cast<size_t>(row) >= Rows.size())
        return false;
    const std::vector<wxString>& cells = Rows[static_cast<size_t>(row)];
    const int index = found->second;
    // Rows may be shorter than the header: a missing cell gives false, an empty one true with
    // empty text.
    if (index < 0 || static_cast<size_t>(index) >= cells.size())
        return false;
    value = cells[static_cast<size_t>(index)];
    return true;
}
