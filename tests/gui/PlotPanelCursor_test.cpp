// The drawing panel's cursor and painting: a click places the cursor, the
// wheel moves it, it is drawn only on a ready chart inside the plot, and a
// size that no longer matches the bitmap asks the parent for one redraw.
#include "DateHelpers.h"
#include "PlotPanel.h"
#include "PlotPanelTestHost.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cstdlib>
#include <functional>

using test::InkIn;
using test::MakeHost;
using test::PixelIs;

namespace {

// A panel that counts the cursor drawings of its paints.
class CountingPanel : public PlotPanel {
public:
    explicit CountingPanel(wxWindow* parent) : PlotPanel(parent) {}
    void DrawCursor(wxDC* dc) override
    {
        ++CursorCalls;
        PlotPanel::DrawCursor(dc);
    }
    void DrawCursorValue(wxDC* dc) override
    {
        ++ValueCalls;
        PlotPanel::DrawCursorValue(dc);
    }
    int CursorCalls = 0;
    int ValueCalls = 0;
};

// A frame with a counting panel; its handler of redraw requests is given by
// the test.
class CountingHost : public wxFrame {
public:
    explicit CountingHost(const wxSize& client)
        : wxFrame(nullptr, wxID_ANY, "Plot panel paint test", wxPoint(20, 20))
    {
        Panel = new CountingPanel(this);
        Panel->SetAntialias(false);
        SetClientSize(client);
        Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
            if (e.GetId() != wxID_REFRESH)
                return;
            ++Requests;
            if (OnRequest)
                OnRequest();
        });
        Show();
        test::PumpUntilIdle();
    }
    CountingPanel* Panel = nullptr;
    int Requests = 0;
    std::function<void()> OnRequest;
};

// Draws the chart's frame on the panel and marks the chart ready.
void DrawChart(PlotPanel* p, double xMin = 0, double xMax = 100)
{
    p->CreateBuffer();
    p->SetViewport(13, 120, 15, 85);
    p->SetWorld(xMin, xMax, 0, 10);
    p->PlotReady = true;
}

void Send(PlotPanel* p, wxEventType type, int x = 0, int y = 0, int rotation = 0)
{
    wxMouseEvent event(type);
    event.SetEventObject(p);
    event.SetPosition(wxPoint(x, y));
    event.m_wheelRotation = rotation;
    event.m_wheelDelta = 120;
    event.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
    p->GetEventHandler()->ProcessEvent(event);
}

void Paint(PlotPanel* p)
{
    p->Refresh();
    p->Update();
    test::PumpUntilIdle();
}

}  // namespace

class PlotPanelCursor : public testing::Test {
protected:
    void SetUp() override
    {
        host = MakeHost(800, 600);
        p = host->Panel;
        DrawChart(p);
        PlotPanel::MouseInside = false;
        Send(p, wxEVT_ENTER_WINDOW);
    }
    test::HostPtr host;
    PlotPanel* p = nullptr;
};

TEST_F(PlotPanelCursor, ClickInsideTheViewportEdgesIncludedPlacesIt)
{
    struct Case {
        int dx, dy;  // from the viewport's right edge and top edge
        bool placed;
    } cases[] = {
        {0, 0, true}, {1, 0, false}, {0, -1, false}, {-100, 50, true}, {0, 0, true},
    };
    for (const Case& c : cases) {
        const int x = p->ViewRight + c.dx, y = p->ViewTop + c.dy;
        Send(p, wxEVT_LEFT_UP, x, y);
        EXPECT_EQ(p->CursorShown, c.placed) << c.dx << "," << c.dy;
        if (c.placed) {
            EXPECT_EQ(p->CursorX, x);
            EXPECT_DOUBLE_EQ(p->CursorValue, (x - p->ViewLeft) / p->XScale + p->XMin);
        } else {
            EXPECT_EQ(p->CursorX, -1);
            EXPECT_DOUBLE_EQ(p->CursorValue, -999.9);
        }
    }
    // The bottom-left corner is inside too.
    Send(p, wxEVT_LEFT_UP, p->ViewLeft, p->ViewBottom);
    EXPECT_TRUE(p->CursorShown);
    EXPECT_DOUBLE_EQ(p->CursorValue, 0);
}

TEST_F(PlotPanelCursor, WheelMovesOnePixelPerEventAndStopsAtTheEdges)
{
    Send(p, wxEVT_LEFT_UP, p->ViewRight - 4, p->ViewTop + 20);
    for (int i = 0; i < 5; ++i)
        Send(p, wxEVT_MOUSEWHEEL, 0, 0, 360);  // the size of a turn does not count
    EXPECT_EQ(p->CursorX, p->ViewRight);
    EXPECT_NEAR(p->CursorValue, p->XMax, 1e-9);
    Send(p, wxEVT_MOUSEWHEEL, 0, 0, -120);
    EXPECT_EQ(p->CursorX, p->ViewRight - 1);

    Send(p, wxEVT_LEFT_UP, p->ViewLeft + 1, p->ViewTop + 20);
    Send(p, wxEVT_MOUSEWHEEL, 0, 0, -120);
    Send(p, wxEVT_MOUSEWHEEL, 0, 0, -120);
    EXPECT_EQ(p->CursorX, p->ViewLeft);
    EXPECT_DOUBLE_EQ(p->CursorValue, p->XMin);
}

TEST_F(PlotPanelCursor, NothingMovesWhileTheChartIsNotReadyOrTheMouseIsOutside)
{
    p->PlotReady = false;
    Send(p, wxEVT_LEFT_UP, 300, 300);
    EXPECT_FALSE(p->CursorShown);

    p->PlotReady = true;
    Send(p, wxEVT_LEAVE_WINDOW);
    Send(p, wxEVT_LEFT_UP, 300, 300);
    EXPECT_FALSE(p->CursorShown);

    Send(p, wxEVT_ENTER_WINDOW);
    Send(p, wxEVT_LEFT_UP, 300, 300);
    ASSERT_TRUE(p->CursorShown);
    Send(p, wxEVT_LEAVE_WINDOW);
    Send(p, wxEVT_MOUSEWHEEL, 0, 0, 120);
    EXPECT_EQ(p->CursorX, 300);
}

TEST_F(PlotPanelCursor, EnterAndLeaveAreFollowedBeforeAChartIsReady)
{
    // The mouse enters while the chart is being drawn; once it is ready a
    // click without any further movement places the cursor.
    Send(p, wxEVT_LEAVE_WINDOW);
    p->PlotReady = false;
    Send(p, wxEVT_ENTER_WINDOW);
    EXPECT_TRUE(PlotPanel::MouseInside);
    p->PlotReady = true;
    Send(p, wxEVT_LEFT_UP, 300, 300);
    EXPECT_TRUE(p->CursorShown);
    // And it leaves while a redraw is under way: a click then does nothing.
    p->PlotReady = false;
    Send(p, wxEVT_LEAVE_WINDOW);
    EXPECT_FALSE(PlotPanel::MouseInside);
    p->PlotReady = true;
    Send(p, wxEVT_LEFT_UP, 400, 300);
    EXPECT_EQ(p->CursorX, 300);
}

TEST_F(PlotPanelCursor, CursorKeepsItsWorldPositionAndTheWheelStartsThere)
{
    Send(p, wxEVT_LEFT_UP, 399, 300);
    const double value = p->CursorValue;
    // The window shrinks and the chart is redrawn at the new size.
    host->SetClientSize(600, 400);
    test::PumpUntilIdle();
    Send(p, wxEVT_ENTER_WINDOW);  // whatever the real pointer did meanwhile
    DrawChart(p);
    ASSERT_TRUE(p->CursorShown);
    EXPECT_EQ(p->CursorValue, value);
    ASSERT_TRUE(p->CursorVisible());
    const int column = p->WorldToDeviceX(value);
    EXPECT_EQ(p->CursorX, column);
    EXPECT_NE(column, 399);
    // A wheel step moves from the new column, not from the old one.
    Send(p, wxEVT_MOUSEWHEEL, 0, 0, 120);
    EXPECT_EQ(p->CursorX, column + 1);
}

TEST_F(PlotPanelCursor, CursorIsDrawnOnlyOnAReadyChartInsideThePlot)
{
    Send(p, wxEVT_LEFT_UP, 400, 300);
    const wxColour red(255, 0, 0);
    const int mid = (p->ViewTop + p->ViewBottom) / 2;

    // Drawn without the clip, as over a paint or into a saved image.
    p->BufferDC->DestroyClippingRegion();
    p->DrawCursor(p->BufferDC);
    wxImage image = p->GetImage();
    EXPECT_TRUE(PixelIs(image, 400, mid, red));
    EXPECT_TRUE(PixelIs(image, 400, p->ViewTop + 1, red));
    EXPECT_TRUE(PixelIs(image, 400, p->ViewBottom - 1, red));
    // The triangles below and above the plot.
    EXPECT_TRUE(PixelIs(image, 400, p->ViewBottom + 5, red));
    EXPECT_TRUE(PixelIs(image, 404, p->ViewBottom + 5, red));
    EXPECT_TRUE(PixelIs(image, 400, p->ViewTop - 5, red));
    EXPECT_FALSE(PixelIs(image, 410, mid, red));
    EXPECT_FALSE(PixelIs(image, 400, p->ViewBottom + 8, red));

    // A redraw under way (not ready) or a world in which the cursor's value
    // lies outside the plot draws no cursor.
    DrawChart(p);
    p->PlotReady = false;
    p->DrawCursor(p->BufferDC);
    p->DrawCursorValue(p->BufferDC);
    EXPECT_EQ(InkIn(p->GetImage(), wxRect(0, 0, 800, 600)), 0);

    DrawChart(p, 200, 300);
    EXPECT_FALSE(p->CursorVisible());
    p->DrawCursor(p->BufferDC);
    p->DrawCursorValue(p->BufferDC);
    EXPECT_EQ(InkIn(p->GetImage(), wxRect(0, 0, 800, 600)), 0);
}

TEST_F(PlotPanelCursor, ReadoutShowsTheWorldXRightOfThePlot)
{
    Send(p, wxEVT_LEFT_UP, p->ViewLeft, 300);
    p->BufferDC->DestroyClippingRegion();
    p->DrawCursorValue(p->BufferDC);
    const wxImage image = p->GetImage();
    const wxSize extent = p->BufferDC->GetTextExtent("X: 0");
    EXPECT_GT(InkIn(image, wxRect(p->ViewRight + 5, p->ViewTop, extent.x, extent.y)), 0);
    EXPECT_EQ(InkIn(image, wxRect(0, 0, p->ViewRight + 5, 600)), 0);
}

TEST(PlotPanelPaint, SizeChangeAsksTheParentForOneRedrawAndHidesTheCursor)
{
    CountingHost* host = new CountingHost(wxSize(400, 300));
    CountingPanel* p = host->Panel;
    DrawChart(p);
    PlotPanel::MouseInside = true;
    Send(p, wxEVT_LEFT_UP, 200, 150);
    ASSERT_TRUE(p->CursorShown);
    Paint(p);
    host->Requests = 0;  // those of the first show, before the chart was drawn
    Paint(p);
    EXPECT_EQ(host->Requests, 0);
    EXPECT_GT(p->CursorCalls, 0);
    EXPECT_EQ(p->ValueCalls, p->CursorCalls);

    // The window grows: the copied bitmap no longer fits, the parent is asked
    // to redraw (once, however often it paints meanwhile) and no cursor is
    // drawn over the stale bitmap.
    host->SetClientSize(500, 350);
    test::PumpUntilIdle();
    p->CursorCalls = 0;
    for (int i = 0; i < 4; ++i)
        Paint(p);
    EXPECT_EQ(host->Requests, 1);
    EXPECT_EQ(p->CursorCalls, 0);

    // The parent redraws: bitmap and window match again.
    DrawChart(p);
    Paint(p);
    EXPECT_EQ(host->Requests, 1);
    EXPECT_GT(p->CursorCalls, 0);

    // Another change of size asks again.
    host->SetClientSize(450, 320);
    test::PumpUntilIdle();
    Paint(p);
    EXPECT_EQ(host->Requests, 2);
    host->Destroy();
    test::PumpUntilIdle();
}

TEST(PlotPanelPaint, ClientAreaBelowTwentyPixelsNeverLoops)
{
    // A parent that redraws on every request, as the main window does.
    CountingHost* host = new CountingHost(wxSize(10, 12));
    CountingPanel* p = host->Panel;
    host->OnRequest = [p] {
        DrawChart(p);
        p->Refresh();
    };
    DrawChart(p);
    for (int i = 0; i < 5; ++i)
        Paint(p);
    test::PumpUntilIdle(500);
    EXPECT_EQ(host->Requests, 0);
    EXPECT_EQ(p->Buffer->GetSize(), wxSize(20, 20));
    host->Destroy();
    test::PumpUntilIdle();
}

TEST(PlotPanelInput, ClickAndWheelThroughTheXServer)
{
    CountingHost* host = new CountingHost(wxSize(640, 480));
    CountingPanel* p = host->Panel;
    DrawChart(p);
    wxUIActionSimulator sim;
    const wxPoint target(p->ViewLeft + 100, (p->ViewTop + p->ViewBottom) / 2);
    // From outside the window into the plot, then a click.
    sim.MouseMove(host->GetScreenPosition() + wxPoint(700, 10));
    test::PumpUntilIdle();
    sim.MouseMove(p->ClientToScreen(target));
    ASSERT_TRUE(test::PumpUntil([] { return PlotPanel::MouseInside; }));
    sim.MouseClick();
    ASSERT_TRUE(test::PumpUntil([p] { return p->CursorShown; }));
    EXPECT_EQ(p->CursorX, target.x);
    // Two notches of the wheel up (X button 4) move the cursor two columns right.
    ASSERT_EQ(std::system("xdotool click 4 click 4"), 0);
    EXPECT_TRUE(test::PumpUntil([p, target] { return p->CursorX == target.x + 2; }, 3000));
    EXPECT_EQ(p->CursorX, target.x + 2);
    ASSERT_EQ(std::system("xdotool click 5"), 0);
    EXPECT_TRUE(test::PumpUntil([p, target] { return p->CursorX == target.x + 1; }, 3000));
    // The paint draws the cursor over the copied bitmap.
    EXPECT_TRUE(test::PumpUntil([p] { return p->CursorCalls > 0; }));
    // Leaving the window is noticed.
    sim.MouseMove(host->GetScreenPosition() + wxPoint(700, 10));
    EXPECT_TRUE(test::PumpUntil([] { return !PlotPanel::MouseInside; }));
    host->Destroy();
    test::PumpUntilIdle();
}
