// The program's fixed table of 44 colours. An entry is identified by its
// position; the named positions below are the ones the program reads (the
// default colours of the chart settings and the chart's readout colours).
// Readers copy an entry into their own member.
// Window code only: wxColour belongs to the GUI library.
#pragma once

#include <wx/colour.h>

enum PaletteEntry : int {
    PaletteBlack = 0,
    PaletteRed = 1,
    PaletteDarkRed = 2,
    PaletteMidRed = 3,
    PaletteGreen = 4,
    PaletteDarkGreen = 5,
    PaletteMidGreen = 6,
    PaletteBlue = 7,
    PaletteLightBlue = 8,
    PalettePaleBlue = 9,
    PaletteDarkBlue = 10,
    PaletteMidBlue = 11,
    PaletteCyan = 12,
    PaletteMagenta = 13,
    PaletteYellow = 14,
    PaletteOlive = 15,
    PaletteWhite = 16,
    PaletteOffWhite = 17,
    PaletteBrown = 18,
    PaletteChestnut = 19,
    PaletteDarkBrown = 20,
    PaletteSilver = 21,
    PaletteGrey = 22,
    PaletteDarkGrey = 23,
    PaletteOrange = 24,
    PaletteViolet = 25,
    PaletteMidnightBlue = 26,
    PaletteNavy = 27,
    PaletteAzure = 28,
    PaletteSkyBlue = 29,
    PaletteSpringGreen = 30,
    PaletteIndigo = 31,
    PaletteBlueViolet = 32,
    PaletteRedOrange = 33,
    PaletteFuchsia = 34,
    PalettePurple = 35,
    PalettePink = 36,
    PaletteCrimson = 37,
    PaletteChartreuse = 38,
    PaletteLawnGreen = 39,
    PaletteForestGreen = 40,
    PaletteLimeGreen = 41,
    PaletteChocolate = 42,
    PaletteGoldenrod = 43,
    PaletteSize = 44
};

// Built during static initialisation and never changed.
inline const wxColour ColourPalette[PaletteSize] = {
    wxColour(0, 0, 0),       wxColour(255, 0, 0),     wxColour(127, 0, 0),
    wxColour(180, 0, 0),     wxColour(0, 255, 0),     wxColour(0, 127, 0),
    wxColour(0, 180, 0),     wxColour(0, 0, 255),     wxColour(80, 80, 255),
    wxColour(127, 127, 255), wxColour(0, 0, 127),     wxColour(0, 0, 180),
    wxColour(0, 255, 255),   wxColour(255, 0, 255),   wxColour(255, 255, 0),
    wxColour(128, 128, 0),   wxColour(255, 255, 255), wxColour(250, 250, 250),
    wxColour(121, 86, 57),   wxColour(150, 74, 0),    wxColour(95, 67, 46),
    wxColour(192, 192, 192), wxColour(128, 128, 128), wxColour(64, 64, 64),
    wxColour(255, 128, 0),   wxColour(140, 0, 255),   wxColour(26, 26, 112),
    wxColour(0, 0, 127),     wxColour(0, 127, 255),   wxColour(164, 214, 228),
    wxColour(0, 255, 127),   wxColour(74, 0, 130),    wxColour(138, 43, 227),
    wxColour(255, 64, 0),    wxColour(255, 0, 255),   wxColour(128, 0, 128),
    wxColour(255, 191, 204), wxColour(220, 20, 60),   wxColour(127, 255, 0),
    wxColour(127, 255, 0),   wxColour(34, 139, 34),   wxColour(50, 205, 50),
    wxColour(210, 105, 30),  wxColour(218, 165, 32),
};
