// The pixel size an image file declares, read from its header without
// decoding the picture: what a picture will cost in memory is known before
// any of that memory is taken.
#pragma once

#include <wx/string.h>

namespace ImageHeader {

// Reads the width and height that the file's header declares, for PNG, JPEG,
// GIF, BMP, TIFF, PCX, PNM (portable any-map) and, for a name ending in
// ".tga", TGA files. False when the file cannot be read, is of another kind
// or its header is damaged; width and height are then left as they were.
bool ReadSize(const wxString& path, long& width, long& height);

}  // namespace ImageHeader
