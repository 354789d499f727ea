// Set-up shared by the fuzzers: wx base initialised like the program, HOME in a
// temporary folder, the toolkit's log silenced.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <cstdint>

class WeatherList;

// Initialises wx base once (application name "Nimbrel", Windows-1252 as the
// text decoder's fallback) and points HOME at a fresh temporary folder. Safe to
// call on every input: only the first call does anything.
void FuzzInit();

// Writes the bytes to a file in the temporary folder (the same file each time,
// replaced) whose name ends with "." and ext; returns its full path.
wxString FuzzWriteTempFile(const uint8_t* data, size_t size, const char* ext);

// One input through a file reader of WeatherList: initialises, writes the bytes
// to the temporary file with the extension and loads it into a fresh list.
void FuzzLoadFile(const uint8_t* data, size_t size, const char* ext,
                  bool (WeatherList::*load)(wxString));
