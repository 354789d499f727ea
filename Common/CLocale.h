// Numbers in files are written and read in the C locale, whatever the user's
// locale says; the user's locale only shapes what is shown on screen.
#pragma once

#include <wx/string.h>

#include <string>

// printf-style formatting in the C locale.
std::string CFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
wxString CFormatW(const char* format, ...) __attribute__((format(printf, 1, 2)));

// strtod / strtol in the C locale (same end-pointer contract as the C library).
double CStrToD(const char* text, char** end);
double CStrToD(const wchar_t* text, wchar_t** end);
long CStrToL(const char* text, char** end, int base);
long CStrToL(const wchar_t* text, wchar_t** end, int base);

// A number as short text in the C locale: fixed point with the given count of
// decimals, trailing zeros and a trailing point dropped ("12.5", "40"); below
// 0.001 or above 10,000,000 in magnitude the exponent form ("9.000e-04").
wxString CFormatNumber(double value, unsigned decimals);
