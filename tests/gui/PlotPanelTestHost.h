// A frame holding one drawing panel of a chosen client size, for the drawing
// panel's tests. The frame records the redraw requests the panel sends it.
#pragma once

#include "GuiTestSupport.h"
#include "PlotPanel.h"

#include <wx/frame.h>
#include <wx/image.h>

#include <memory>

namespace test {

class PanelHost : public wxFrame {
public:
    explicit PanelHost(const wxSize& client)
        : wxFrame(nullptr, wxID_ANY, "Plot panel test", wxPoint(20, 20))
    {
        Panel = new PlotPanel(this);
        Panel->SetAntialias(false);
        SetClientSize(client);
        Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
            if (e.GetId() == wxID_REFRESH)
                ++RefreshRequests;
        });
        Show();
        PumpUntilIdle();
        Panel->CreateBuffer();
    }

    PlotPanel* Panel = nullptr;
    int RefreshRequests = 0;
};

// Destroys the host at the end of a test.
struct HostDeleter {
    void operator()(PanelHost* host) const
    {
        host->Destroy();
        PumpUntilIdle();
    }
};
using HostPtr = std::unique_ptr<PanelHost, HostDeleter>;

inline HostPtr MakeHost(int width, int height)
{
    return HostPtr(new PanelHost(wxSize(width, height)));
}

// Whether the pixel is (close to) the colour.
inline bool PixelIs(const wxImage& image, int x, int y, const wxColour& c, int tolerance = 0)
{
    if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight())
        return false;
    return std::abs(image.GetRed(x, y) - c.Red()) <= tolerance &&
           std::abs(image.GetGreen(x, y) - c.Green()) <= tolerance &&
           std::abs(image.GetBlue(x, y) - c.Blue()) <= tolerance;
}

// Number of pixels of the image in the rectangle that are not white.
inline int InkIn(const wxImage& image, const wxRect& r)
{
    int n = 0;
    for (int y = std::max(0, r.y); y < std::min(image.GetHeight(), r.y + r.height); ++y)
        for (int x = std::max(0, r.x); x < std::min(image.GetWidth(), r.x + r.width); ++x)
            if (image.GetRed(x, y) != 255 || image.GetGreen(x, y) != 255 || image.GetBlue(x, y) != 255)
                ++n;
    return n;
}

}  // namespace test
