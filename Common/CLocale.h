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
