// Fonts sized in pixels. The chart gives its fonts a letter height in pixels
// (a share of the bitmap's height); GTK sizes fonts in points, and the
// toolkit's own pixel-size call rounds to whole points, so the height is set
// here by searching the fractional point size whose text measures the asked
// height, and read back by measuring.
#include "PlotPanel.h"

#include <algorithm>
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
    return f.GetPixelSize().y;  // measured by the toolkit on text drawn in f
}

void PlotPanel::SetFontPixelHeight(wxFont& f, int height)
{
    if (!f.IsOk())
        return;
    if (height < 1)
        height = 1;
    // Each measurement costs a fraction of a millisecond and every chart
    // redraw asks for the same few heights again: remember what was found.
    static std::map<FontKey, double> found;
    const FontKey key = KeyOf(f, height);
    const auto known = found.find(key);
    if (known != found.end()) {
        f.SetFractionalPointSize(known->second);
        return;
    }

    // Points per pixel of this face, measured once at a large size, give a
    // first guess; the search then brackets it.
    static std::map<FontKey, double> pointsPerPixel;
    const FontKey faceKey = KeyOf(f, 0);
    auto ratio = pointsPerPixel.find(faceKey);
    if (ratio == pointsPerPixel.end()) {
        f.SetFractionalPointSize(100);
        const int pixels = FontPixelHeight(f);
        ratio = pointsPerPixel.emplace(faceKey, pixels > 0 ? 100.0 / pixels : 0.75).first;
    }
    auto measure = [&f](double points) {
        f.SetFractionalPointSize(points);
        return FontPixelHeight(f);
    };
    const double guess = height * ratio->second;
    double lo = std::max(0.25, guess * 0.85 - 0.5);
    double hi = guess * 1.15 + 0.5;
    if (measure(lo) >= height)
        lo = 0.25;
    if (measure(hi) < height)
        hi = 2.0 * height + 2;
    // Measured heights grow with the point size: narrow lo (too small) and
    // hi (big enough) until a size measures height exactly.
    double best = hi;
    for (int i = 0; i < 30 && hi - lo > 0.01; ++i) {
        const double mid = (lo + hi) / 2;
        const int h = measure(mid);
        if (h == height) {
            best = mid;
            break;
        }
        if (h < height)
            lo = mid;
        else
            hi = best = mid;
    }
    if (measure(best) != height) {
        // No size measures exactly height: keep the closer neighbour.
        const int above = measure(best);
        const int below = measure(lo);
        if (height - below <= above - height)
            best = lo;
    }
    f.SetFractionalPointSize(best);
    found[key] = best;
}
