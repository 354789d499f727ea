// Resources embedded in the program file as PNG bytes (resources/*.h, made by
// the generator scripts there): the icon, the program's picture and the about
// box's background and maker's logo.
#include "GuiResources.h"

#include "AboutPictures.h"
#include "ProgramIcon.h"

#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/mstream.h>

#include <cstddef>

namespace {

// The size travels with the pointer because PNG data may contain zero bytes, so its end can't be
// found by scanning.
struct PngResource {
    const char* name;
    const unsigned char* bytes;
    std::size_t size;
};

const PngResource Resources[] = {
    {"programicon", resources::ProgramIconPng, resources::ProgramIconPngSize},
    {"programiconbmp", resources::ProgramIconBmpPng, resources::ProgramIconBmpPngSize},
    {"aboutback", resources::AboutBackPng, resources::AboutBackPngSize},
    {"veltaglyph", resources::VeltaGlyphPng, resources::VeltaGlyphPngSize},
};

wxImage LoadPng(const wxString& name)
{
    // The handler is added by the first lookup that finds none, so no start-up call is needed and
    // later lookups don't add a second one. wxImage owns the handler from then on.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const PngResource& r : Resources) {
        if (name == r.name) {
            wxMemoryInputStream stream(r.bytes, r.size);
            wxImage image;
            if (image.LoadFile(stream, wxBITMAP_TYPE_PNG))
                return image;
            // A match that fails to decode ends the search and gives the same invalid image as an
            // unknown name.
            break;
        }
    }
    return wxImage();
}

}  // namespace

wxBitmap GetResourceBitmap(const wxString& name)
{
    const wxImage image = LoadPng(name);
    // A bitmap must not be built from an invalid image, so the check comes first and failure
    // passes on as wxNullBitmap.
    return image.IsOk() ? wxBitmap(image) : wxNullBitmap;
}

wxIcon GetResourceIcon(const wxString& name)
{
    wxIcon icon;
    const wxBitmap bitmap = GetResourceBitmap(name);
    if (bitmap.IsOk())
        icon.CopyFromBitmap(bitmap);
    return icon;
}

wxCursor LoadBusyCursor()
{
    return wxCursor(wxCURSOR_WAIT);
}
