// Fonts sized in pixels. The chart gives its fonts a letter height in pixels
// (a share of the bitmap's height); GTK sizes fonts in points, and the
// toolkit's own pixel-size call rounds to whole points, so the height is set
// here by searching the fractional point size whose text measures the asked
// height, and read back by measuring.
#include "PlotPanel.h"

#include <map>
#include <tuple>

namespace {

using FontKey = std::tuple<wxString, int, int, int, bool, int>;

FontKey KeyOf(const wxFont& f, int height)
{
    return FontKey(f.GetFaceName(), static_cast<int>(f.GetFamily()),
                   static_cast<int>(f.GetStyle()), f.GetNumericWeight(), f.GetUnderlined(), height);
}

}  // namespace

int PlotPanel::FontPixelHeight(const wxFont& f)
{
    if (!f.IsOk())
        return 0;
    return f.GetPixelSize().y;
}

void PlotPanel::SetFontPixelHeight(wxFont& f, int height)
{
    if (!f.IsOk())
        return;
    if (height < 1)
        height = 1;
    // Searching costs a few dozen measurements; every chart redraw asks for
    // the same few heights again.
    static std::map<FontKey, double> found;
    const FontKey key = KeyOf(f, height);
    const auto known = found.find(key);
    if (known != found.end()) {
        f.SetFractionalPointSize(known->second);
        return;
    }

    f.SetPixelSize(wxSize(0, height));
    if (FontPixelHeight(f) != height) {
        // Measured heights grow with the point size: find the smallest size
        // that measures at least height.
        double lo = 0.25, hi = 2.0 * height + 2;
        for (int i = 0; i < 24 && hi - lo > 0.01; ++i) {
            const double mid = (lo + hi) / 2;
            f.SetFractionalPointSize(mid);
            if (FontPixelHeight(f) < height)
                lo = mid;
            else
                hi = mid;
        }
        f.SetFractionalPointSize(hi);
        const int above = FontPixelHeight(f);
        if (above != height) {
            // No size measures exactly height: keep the closer neighbour.
            f.SetFractionalPointSize(lo);
            const int below = FontPixelHeight(f);
            if (height - below > above - height)
                f.SetFractionalPointSize(hi);
        }
    }
    found[key] = f.GetFractionalPointSize();
}
