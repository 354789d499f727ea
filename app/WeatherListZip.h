// The station database zip, as the database save uses it
// (WeatherListDatabase.cpp); WeatherList::SaveToZip and LoadFromZip are the
// public forms.
#pragma once

#include "WeatherList.h"

// Writes the list as a station zip; true only when every line was written
// and the entry, the zip (whose directory is written at its close) and the
// file all closed without error. With sync the file is flushed to the disk
// before it is closed.
bool WriteStationZip(const WeatherList& list, const wxString& path, bool sync);
// The same; on failure reason receives the system's words for what failed
// ("No space left on device", ...).
bool WriteStationZip(const WeatherList& list, const wxString& path, bool sync, wxString& reason);
