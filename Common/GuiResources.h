// Window-system resources of the program: the embedded pictures, looked up by
// their resource names, and the busy cursor.
#pragma once

#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/icon.h>
#include <wx/string.h>

// The bitmap resource of that name ("programiconbmp", or any icon name);
// an invalid bitmap when there is none.
wxBitmap GetResourceBitmap(const wxString& name);
// The icon resource of that name ("programicon"); an invalid icon when there
// is none.
wxIcon GetResourceIcon(const wxString& name);
// The cursor shown during long operations: the system's busy cursor.
wxCursor LoadBusyCursor();
