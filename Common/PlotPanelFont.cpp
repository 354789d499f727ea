// Fonts sized in pixels. The chart gives its fonts a letter height in pixels
// (a share of the bitmap's height); GTK sizes fonts in points, and the
// toolkit's own pixel-size call rounds to whole points, so the height is set
// here by finding the fractional point sizes whose text measures the asked
// height, and read back by measuring.
#include "PlotPanel.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

namespace {

using FontKey = std::tuple<wxString, int, int, int, bool, int>;

FontKey KeyOf(const wxFont& f, int height)
{
    return FontKey(f.GetFaceName(), static_cast<int>(f.GetFamily()),
                   static_cast<int>(f.GetStyle()), f.GetNumericWeight(), f.GetUnderlined(), height);
}

// The sizes searched, in 64ths of a point: far finer than a pixel.
constexpr double Steps = 64;
constexpr long LeastStep = 16;  // a quarter point
constexpr long MostStep = 2000 * 64;

// Measures a font at sizes on that grid, each size once: every measurement
// also narrows the later searches.
class SizeSearch {
public:
    explicit SizeSearch(wxFont& f) : m_font(f) {}

    int Measure(long step)
    {
        const auto known = m_heights.find(step);
        if (known != m_heights.end())
            return known->second;
        m_font.SetFractionalPointSize(step / Steps);
        return m_heights[step] = PlotPanel::FontPixelHeight(m_font);
    }

    // The smallest size that measures height or more (measured heights grow
    // with the point size), searched from a guess.
    long FirstReaching(int height, long guess)
    {
        long lo = 0, hi = 0;  // the closest sizes known too small and big enough
        for (const auto& [step, pixels] : m_heights)
            if (pixels < height)
                lo = step;
            else if (!hi)
                hi = step;
        if (!hi) {
            hi = std::max(guess, lo + 1);
            while (Measure(hi) < height && hi < MostStep)
                hi = std::min(MostStep, 2 * hi);
            if (Measure(hi) < height)
                return hi;
        }
        if (!lo) {
            if (Measure(LeastStep) >= height)
                return LeastStep;
            lo = LeastStep;
        }
        while (hi - lo > 1) {
            const long mid = lo + (hi - lo) / 2;
            if (Measure(mid) >= height)
                hi = mid;
            else
                lo = mid;
        }
        return hi;
    }

private:
    wxFont& m_font;
    std::map<long, int> m_heights;
};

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
    // A font that already measures the height keeps the size it was given:
    // a size picked by the user is not traded for another of the same height.
    // A font sized in pixels always gets a point size, the form its text in
    // the preferences file takes.
    const bool inPoints = !f.IsUsingSizeInPixels();
    const FontKey faceKey = KeyOf(f, 0);
    const auto sizeKey = [&faceKey](double points) {
        return std::make_pair(faceKey, std::lround(points * 1024));
    };
    // A size found here for another height remembers the size it was found
    // from, and that size's height: a resize there and back gives back the
    // size the font had, and every size is found from that one.
    static std::map<std::pair<FontKey, long>, std::pair<double, int>> origins;
    double current = inPoints ? f.GetFractionalPointSize() : 0;
    const auto origin = inPoints ? origins.find(sizeKey(current)) : origins.end();
    if (origin != origins.end() && origin->second.second == height) {
        f.SetFractionalPointSize(origin->second.first);
        return;
    }
    int now = FontPixelHeight(f);
    if (now == height && inPoints)
        return;
    if (origin != origins.end()) {
        current = origin->second.first;
        now = origin->second.second;
    }

    // The sizes that measure the height form one range. Each measurement
    // costs a fraction of a millisecond and every resize asks for the same
    // few heights again: remember the range found.
    static std::map<FontKey, std::pair<double, double>> found;
    const FontKey key = KeyOf(f, height);
    auto range = found.find(key);
    if (range == found.end()) {
        // Points per pixel of this face, measured once at a large size, give a
        // first guess.
        static std::map<FontKey, double> pointsPerPixel;
        auto ratio = pointsPerPixel.find(faceKey);
        if (ratio == pointsPerPixel.end()) {
            f.SetFractionalPointSize(100);
            const int pixels = FontPixelHeight(f);
            ratio = pointsPerPixel.emplace(faceKey, pixels > 0 ? 100.0 / pixels : 0.75).first;
        }
        SizeSearch search(f);
        const double perPixel = ratio->second * Steps;
        const double guess = height * perPixel;
        search.Measure(std::max(LeastStep, long(guess * 0.95 - 2 * perPixel)));
        search.Measure(long(guess * 1.05 + 2 * perPixel));
        const long low = search.FirstReaching(height, long(guess));
        const long above = search.FirstReaching(height + 1, long(low + perPixel));
        std::pair<double, double> sizes(low / Steps, (above - 1) / Steps);
        if (search.Measure(low) != height) {
            // No size measures the height exactly: the closer neighbour.
            const long below = std::max(LeastStep, low - 1);
            const long pick =
                low > LeastStep && height - search.Measure(below) <= search.Measure(low) - height
                    ? below
                    : low;
            sizes = {pick / Steps, pick / Steps};
        }
        range = found.emplace(key, sizes).first;
    }

    // Of those sizes, the one nearest to the font's own size grown or shrunk
    // in proportion to the height.
    const double wanted = now > 0 && current > 0 ? current * height / now : range->second.first;
    f.SetFractionalPointSize(std::clamp(wanted, range->second.first, range->second.second));
    if (now > 0 && current > 0)
        origins.emplace(sizeKey(f.GetFractionalPointSize()), std::make_pair(current, now));
}
