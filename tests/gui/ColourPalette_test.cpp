// The program's colour table: 44 opaque entries in a fixed order.
#include "ColourPalette.h"

#include <gtest/gtest.h>

TEST(ColourPalette, EveryEntryHasItsComponentsAndIsOpaque)
{
    // Rows pair with ColourPalette by index, so two swapped entries fail even when the set of
    // colours is unchanged. A PaletteSize above the number of rows would leave zero-filled rows at
    // the end.
    const unsigned char table[PaletteSize][3] = {
        {0, 0, 0},       {255, 0, 0},     {127, 0, 0},     {180, 0, 0},     {0, 255, 0},
        {0, 127, 0},     {0, 180, 0},     {0, 0, 255},     {80, 80, 255},   {127, 127, 255},
        {0, 0, 127},     {0, 0, 180},     {0, 255, 255},   {255, 0, 255},   {255, 255, 0},
        {128, 128, 0},   {255, 255, 255}, {250, 250, 250}, {121, 86, 57},   {150, 74, 0},
        {95, 67, 46},    {192, 192, 192}, {128, 128, 128}, {64, 64, 64},    {255, 128, 0},
        {140, 0, 255},   {26, 26, 112},   {0, 0, 127},     {0, 127, 255},   {164, 214, 228},
        {0, 255, 127},   {74, 0, 130},    {138, 43, 227},  {255, 64, 0},    {255, 0, 255},
        {128, 0, 128},   {255, 191, 204}, {220, 20, 60},   {127, 255, 0},   {127, 255, 0},
        {34, 139, 34},   {50, 205, 50},   {210, 105, 30},  {218, 165, 32},
    };
    // Pins the real array length before the loop indexes it by PaletteSize; being fatal, it stops
    // the test first.
    ASSERT_EQ(sizeof(ColourPalette) / sizeof(ColourPalette[0]), 44u);
    for (int i = 0; i < PaletteSize; ++i) {
        const wxColour& c = ColourPalette[i];
        ASSERT_TRUE(c.IsOk()) << i;
        EXPECT_EQ(c.Red(), table[i][0]) << i;
        EXPECT_EQ(c.Green(), table[i][1]) << i;
        EXPECT_EQ(c.Blue(), table[i][2]) << i;
        EXPECT_EQ(c.Alpha(), 255) << i;
    }
}

TEST(ColourPalette, NamedEntriesTheProgramReads)
{
    EXPECT_EQ(ColourPalette[PaletteGrey], wxColour(128, 128, 128));
    // The grey must be entry 22 exactly: 192 is the value of its neighbour, entry 21, so an index
    // off by one is caught here.
    EXPECT_NE(ColourPalette[PaletteGrey], wxColour(127, 127, 127));
    EXPECT_NE(ColourPalette[PaletteGrey], wxColour(192, 192, 192));
    EXPECT_EQ(ColourPalette[PaletteBlack], wxColour(0, 0, 0));
    EXPECT_EQ(ColourPalette[PaletteRed], wxColour(255, 0, 0));
    EXPECT_EQ(ColourPalette[PaletteBlue], wxColour(0, 0, 255));
    EXPECT_EQ(ColourPalette[PaletteWhite], wxColour(255, 255, 255));
    EXPECT_EQ(PaletteGrey, 22);
    EXPECT_EQ(PaletteBlue, 7);
    EXPECT_EQ(PaletteWhite, 16);
}

TEST(ColourPalette, EqualColoursStayDistinctEntries)
{
    // Both indexes of a pair hold the same colour: 10 and 27 are {0, 0, 127}, 13 and 34 are {255,
    // 0, 255}, 38 and 39 are {127, 255, 0}.
    const int pairs[][2] = {{10, 27}, {13, 34}, {38, 39}};
    for (const auto& pair : pairs) {
        EXPECT_EQ(ColourPalette[pair[0]], ColourPalette[pair[1]]);
        EXPECT_NE(&ColourPalette[pair[0]], &ColourPalette[pair[1]]);
    }
    // A reader's copy is its own value.
    wxColour copy = ColourPalette[PaletteRed];
    // Copies of a wxColour can share reference-counted data, so Set has to detach the copy and
    // leave the table's red alone.
    copy.Set(1, 2, 3);
    EXPECT_EQ(ColourPalette[PaletteRed], wxColour(255, 0, 0));
}
