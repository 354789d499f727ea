// The column table of an AXF file's data section.
#include "AxfTable.h"

#include <gtest/gtest.h>

#include <vector>

// Checks how AxfTable turns comma-separated text into named columns and rows, and how a cell is
// read back by column name and row number. SetHeader fills ColumnNames and ColumnIndex, AddRow
// appends to Rows and sets HasData, and GetValue joins the two by position: the name gives an
// index, and the index picks the cell in the row. A lookup therefore needs both a header and a
// row, though either can be set first. The tests build their own tables, so nothing carries over
// between them.
TEST(AxfTable, HeaderNamesAreMadeUnique)
{
    struct Case {
        const char* header;
        std::vector<wxString> names;
    };
    // A repeat takes the lowest free number from (1) up. In "a(2),a,a,a,b,a" the repeats of a
    // become a(1), then a(3) because a(2) is taken, then a(4). Header names lose their quotes, a
    // quoted comma does not split, and one trailing comma adds no column.
    const std::vector<Case> cases = {
        {"x,x,x", {"x", "x(1)", "x(2)"}},
        {"a,a(1),a", {"a", "a(1)", "a(2)"}},
        {"b,b,b(1)", {"b", "b(1)", "b(1)(1)"}},
        {"a,a,a(2),a", {"a", "a(1)", "a(2)", "a(3)"}},
        {"a(2),a,a,a,b,a", {"a(2)", "a", "a(1)", "a(3)", "b", "a(4)"}},
        {"\"sort_order\",\"wmo\",name", {"sort_order", "wmo", "name"}},
        {"\"a,b\",c,", {"a,b", "c"}},
        {"a,,", {"a", ""}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        AxfTable table;
        table.SetHeader(c.header);
        EXPECT_EQ(table.ColumnNames, c.names);
        // Equal sizes show that no two columns share a name, since a shared key would leave fewer
        // entries than columns.
        ASSERT_EQ(table.ColumnIndex.size(), c.names.size());
        for (size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(table.ColumnIndex.at(c.names[i]), static_cast<int>(i));
    }
}

TEST(AxfTable, AHeaderOfManyRepeatedNamesIsNamedInOneSweep)
{
    // 200 KB of "a,": with a search from "(1)" for every repeat this would
    // take hours; each repeat takes the next free number.
    std::string header;
    for (int i = 0; i < 100000; ++i)
        header += "a,";
    // The numbering belongs to the name, not to the header: after 99999 repeats of a, the second b
    // is still b(1).
    header += "b,b";
    AxfTable table;
    table.SetHeader(header);
    ASSERT_EQ(table.ColumnNames.size(), 100002u);
    EXPECT_EQ(table.ColumnNames[0], "a");
    EXPECT_EQ(table.ColumnNames[1], "a(1)");
    EXPECT_EQ(table.ColumnNames[99999], "a(99999)");
    EXPECT_EQ(table.ColumnNames[100001], "b(1)");
    EXPECT_EQ(table.ColumnIndex.size(), 100002u);

    // A new header starts the numbers afresh.
    table.SetHeader("a,a");
    EXPECT_EQ(table.ColumnNames, (std::vector<wxString>{"a", "a(1)"}));
}

TEST(AxfTable, RowsKeepQuotesAndSplitOutsideThem)
{
    struct Case {
        const char* line;
        std::vector<wxString> cells;
    };
    // Cells keep their quotes, unlike header names. A lone "," is a row with one empty cell,
    // because only the last empty piece is dropped.
    const std::vector<Case> cases = {
        {"1,\"Sydney, NSW\",3", {"1", "\"Sydney, NSW\"", "3"}},
        {"a,b,", {"a", "b"}},
        {"a,,b", {"a", "", "b"}},
        {",", {""}},
        {"single", {"single"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        AxfTable table;
        EXPECT_TRUE(table.AddRow(c.line));
        EXPECT_TRUE(table.HasData);
        ASSERT_EQ(table.Rows.size(), 1u);
        EXPECT_EQ(table.Rows[0], c.cells);
    }
}

TEST(AxfTable, AnEmptyRowChangesNothing)
{
    AxfTable table;
    EXPECT_FALSE(table.AddRow(""));
    EXPECT_FALSE(table.HasData);
    EXPECT_TRUE(table.Rows.empty());

    ASSERT_TRUE(table.AddRow("1,2"));
    EXPECT_FALSE(table.AddRow(""));
    EXPECT_TRUE(table.HasData);
    EXPECT_EQ(table.Rows.size(), 1u);
}

TEST(AxfTable, GetValueFindsCellsByColumnName)
{
    AxfTable table;
    table.SetHeader("wmo,name,air_temp,air_temp");
    ASSERT_TRUE(table.AddRow("94768,\"Sydney, NSW\",21.4,22.0"));
    ASSERT_TRUE(table.AddRow("94767,short"));

    struct Case {
        const char* column;
        int row;
        bool found;
        const char* value;
    };
    const Case cases[] = {
        {"wmo", 0, true, "94768"},
        {"name", 0, true, "\"Sydney, NSW\""},
        {"air_temp", 0, true, "21.4"},
        {"air_temp(1)", 0, true, "22.0"},
        {"name", 1, true, "short"},
        {"air_temp", 1, false, ""},  // beyond the end of a short row
        {"wmo", -1, false, ""},
        {"wmo", 2, false, ""},
        {"press", 0, false, ""},
        {"WMO", 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        // A failed lookup must replace this text with an empty string, so that a caller reusing
        // the variable does not see an earlier cell.
        wxString value = "stale";
        EXPECT_EQ(table.GetValue(c.column, c.row, value), c.found);
        EXPECT_EQ(value, c.value);
    }
}

TEST(AxfTable, GetValueNeedsRowsAndColumns)
{
    AxfTable noRows;
    noRows.SetHeader("a,b");
    wxString value = "stale";
    EXPECT_FALSE(noRows.GetValue("a", 0, value));
    EXPECT_EQ(value, "");

    AxfTable noColumns;
    ASSERT_TRUE(noColumns.AddRow("1,2"));
    value = "stale";
    EXPECT_FALSE(noColumns.GetValue("a", 0, value));
    EXPECT_EQ(value, "");
}

TEST(AxfTable, SetHeaderKeepsRowsAndClearEmptiesAll)
{
    AxfTable table;
    table.SetHeader("a,b");
    ASSERT_TRUE(table.AddRow("1,2"));
    // Rows hold cells by position, so the new header renames them: a was column 0 with "1" and is
    // now column 1 with "2".
    table.SetHeader("b,a,a");
    EXPECT_EQ(table.ColumnNames, (std::vector<wxString>{"b", "a", "a(1)"}));
    EXPECT_EQ(table.ColumnIndex.size(), 3u);
    wxString value;
    EXPECT_TRUE(table.GetValue("a", 0, value));
    EXPECT_EQ(value, "2");

    table.Clear();
    EXPECT_TRUE(table.ColumnNames.empty());
    EXPECT_TRUE(table.ColumnIndex.empty());
    EXPECT_TRUE(table.Rows.empty());
    EXPECT_FALSE(table.HasData);
}
