// The drawing panel's bitmap, frame, mapping and primitives, checked on the
// off-screen bitmap of a real panel under Xvfb.
#include "DateHelpers.h"
#include "PlotPanel.h"
#include "PlotPanelTestHost.h"

#include <gtest/gtest.h>

#include <cmath>

using test::InkIn;
using test::MakeHost;
using test::PixelIs;

TEST(PlotPanelBuffer, IsARegisteredPanelNamedPanel)
{
    auto host = MakeHost(100, 100);
    // FindClass searches the toolkit's run-time class table by name, so this finds the panel only
    // if its class information is registered under exactly this name.
    const wxClassInfo* info = wxClassInfo::FindClass("PlotPanel");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->IsKindOf(wxCLASSINFO(wxPanel)));
    // Not dynamic means the class information has no factory: the panel can't be created from its
    // name, only constructed in code.
    EXPECT_FALSE(info->IsDynamic());
    EXPECT_TRUE(host->Panel->IsKindOf(info));
    EXPECT_EQ(host->Panel->GetName(), "panel");
    // With this style the toolkit doesn't erase the window before a paint event, so the paint
    // handler has to cover the whole area itself.
    EXPECT_EQ(host->Panel->GetBackgroundStyle(), wxBG_STYLE_PAINT);
    EXPECT_FALSE(host->Panel->CursorShown);
    EXPECT_EQ(host->Panel->CursorX, -1);
    EXPECT_DOUBLE_EQ(host->Panel->CursorValue, -999.9);
    EXPECT_EQ(host->Panel->CursorColour, wxColour(255, 0, 0));
}

TEST(PlotPanelBuffer, BitmapFollowsClientSizeRaisedToTwenty)
{
    // Width and height are raised to 20 independently, and MaxPixelX and MaxPixelY are the last
    // valid indices, not sizes. A 10 by 500 client area gives a 20 by 500 bitmap with maxima 19
    // and 499.
    struct Case {
        int width, height;
        int maxX, maxY;
    } cases[] = {
        {800, 600, 799, 599},
        {10, 500, 19, 499},
        {300, 5, 299, 19},
    };
    for (const Case& c : cases) {
        auto host = MakeHost(c.width, c.height);
        PlotPanel* p = host->Panel;
        // The window manager has the last word on a frame's size. If it didn't grant the requested
        // one, the expected maxima below would mean nothing, so the test stops here.
        ASSERT_EQ(p->GetClientSize(), wxSize(c.width, c.height));
        EXPECT_EQ(p->MaxPixelX, c.maxX) << c.width << "x" << c.height;
        EXPECT_EQ(p->MaxPixelY, c.maxY) << c.width << "x" << c.height;
        ASSERT_TRUE(p->Buffer && p->Buffer->IsOk());
        EXPECT_EQ(p->Buffer->GetWidth(), c.maxX + 1);
        EXPECT_FALSE(p->PlotReady);
        // A fresh bitmap is white.
        const wxImage image = p->GetImage();
        EXPECT_EQ(InkIn(image, wxRect(0, 0, image.GetWidth(), image.GetHeight())), 0);
    }
}

TEST(PlotPanelBuffer, DefaultFrameCoversTheBitmap)
{
    auto host = MakeHost(400, 300);
    PlotPanel* p = host->Panel;
    EXPECT_EQ(p->ViewLeft, 0);
    EXPECT_EQ(p->ViewRight, 399);
    EXPECT_EQ(p->ViewTop, 0);
    EXPECT_EQ(p->ViewBottom, 299);
    // This is 4/3 rounded to single precision and widened to double. XMax is 100 times it, and
    // YMax is 100. Computing the ratio in double precision would differ by about 4e-8 and fail
    // these comparisons.
    EXPECT_DOUBLE_EQ(p->AspectRatio, 1.3333333730697632);
    EXPECT_DOUBLE_EQ(p->XMax, 133.33333730697632);
    EXPECT_DOUBLE_EQ(p->YMax, 100);
    EXPECT_FALSE(p->ClipOn);
    // The current position is the bottom-left corner.
    EXPECT_EQ(p->CurrentPixelX, 0);
    EXPECT_EQ(p->CurrentPixelY, 299);
    EXPECT_EQ(p->Font.GetFaceName(), "Arial");
}

TEST(PlotPanelBuffer, DefaultFontHeightIsAFiftiethOfTheBitmapTruncated)
{
    struct Case {
        int height, font;
    } cases[] = {{801, 16}, {150, 4}, {600, 11}, {1000, 19}};
    for (const Case& c : cases) {
        auto host = MakeHost(200, c.height);
        EXPECT_EQ(PlotPanel::FontPixelHeight(host->Panel->Font), c.font) << c.height;
        // The bitmap's context draws in it: a line of text is that high.
        EXPECT_EQ(host->Panel->BufferDC->GetCharHeight(), c.font) << c.height;
    }
}

TEST(PlotPanelFonts, PixelHeightsSetOnAnyFontReadBack)
{
    wxFont font(wxSize(0, 16), wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false,
                "Arial");
    // The same font object goes through the whole list, so each height is set on top of the
    // previous one and mustn't depend on the size the font started with.
    for (int h : {4, 7, 9, 10, 12, 13, 16, 20, 25, 30, 48}) {
        PlotPanel::SetFontPixelHeight(font, h);
        EXPECT_EQ(PlotPanel::FontPixelHeight(font), h);
        EXPECT_EQ(font.GetWeight(), wxFONTWEIGHT_BOLD);  // only the size changes
    }
    // A font that isn't valid has no height to measure; the answer is 0 rather than a failure.
    EXPECT_EQ(PlotPanel::FontPixelHeight(wxFont()), 0);
}

TEST(PlotPanelFonts, AFontKeepsItsSizeAtItsOwnHeightAndComesBackToIt)
{
    for (const double points : {9.0, 11.3, 18.0, 27.5}) {
        for (const wxFont& start :
             {wxFont(wxFontInfo(points).FaceName("Arial").Bold()),
              wxFont(wxFontInfo(points).FaceName("DejaVu Serif").Bold().Italic())}) {
            const wxString which = wxString::Format("%s %g", start.GetFaceName(), points);
            const int own = PlotPanel::FontPixelHeight(start);
            wxFont font = start;
            PlotPanel::SetFontPixelHeight(font, own);
            // The comparison is exact on purpose. Setting the height a font already has must leave
            // a fractional size such as 11.3 points untouched, not replace it with a nearby size
            // of the same pixel height.
            EXPECT_EQ(font.GetFractionalPointSize(), start.GetFractionalPointSize()) << which;
            // Another height and back: the size it started from.
            for (const int other : {own + 1, own * 2, own - 3}) {
                // The three detours run on one font object, so an error left by one round trip
                // would carry into the next.
                PlotPanel::SetFontPixelHeight(font, other);
                EXPECT_EQ(PlotPanel::FontPixelHeight(font), other) << which;
                PlotPanel::SetFontPixelHeight(font, own);
                EXPECT_EQ(PlotPanel::FontPixelHeight(font), own) << which;
                EXPECT_EQ(font.GetFractionalPointSize(), start.GetFractionalPointSize())
                    << which << " by way of " << other << " pixels";
            }
        }
    }
    // A font sized in pixels gets a point size even at its own height.
    wxFont pixels(wxSize(0, 16), wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false,
                  "Arial");
    const int own = PlotPanel::FontPixelHeight(pixels);
    PlotPanel::SetFontPixelHeight(pixels, own);
    EXPECT_FALSE(pixels.IsUsingSizeInPixels());
    EXPECT_EQ(PlotPanel::FontPixelHeight(pixels), own);
}

TEST(PlotPanelFonts, ScaleFontRoundsAShareOfTheBitmapHeightAtLeastFour)
{
    // The height is MaxPixelY * factor / 50, rounded where the default font truncates: with 400
    // rows and factor 1.0, 399 / 50 = 7.98 gives 8. With 21 rows, 20 * 2.5 / 50 = 1 is raised to
    // the minimum of 4.
    struct Case {
        int height;
        double factor;
        int pixels;
    } cases[] = {
        {601, 2.5, 30}, {21, 2.5, 4}, {500, 2.5, 25}, {500, 1.3, 13}, {500, 0.9, 9},
        {400, 1.2, 10}, {400, 0.9, 7}, {400, 1.0, 8},
        // factors that would give no height at all still give a readable font
        {400, 0.0, 4}, {400, -3.0, 4}, {400, std::nan(""), 4},
    };
    for (const Case& c : cases) {
        auto host = MakeHost(100, c.height);
        wxFont font(wxSize(0, 16), wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL,
                    false, "Arial");
        host->Panel->ScaleFont(font, c.factor);
        EXPECT_EQ(PlotPanel::FontPixelHeight(font), c.pixels) << c.height << " " << c.factor;
        // The factor read back from that height reproduces it.
        if (c.factor > 0) {
            const double back = host->Panel->FontHeightFactor(c.pixels);
            EXPECT_EQ(RoundToInt(host->Panel->MaxPixelY * back / 50), c.pixels);
        }
    }
}

TEST(PlotPanelMapping, ViewportOfTheChartOnAnEightHundredBySixHundredBitmap)
{
    auto host = MakeHost(800, 600);
    PlotPanel* p = host->Panel;
    // The arguments are left, right, bottom and top in units where the bitmap is 133.33 wide and
    // 100 high, with y upward. Left is 13 / 133.33 * 799 = 77.9, rounded to 78; the lower limit 15
    // lands on row 599 - 89.85, rounded to 509.
    p->SetViewport(13, 120, 15, 85);
    EXPECT_EQ(p->ViewLeft, 78);
    EXPECT_EQ(p->ViewRight, 719);
    EXPECT_EQ(p->ViewTop, 90);
    EXPECT_EQ(p->ViewBottom, 509);
    // The width is the difference of the edge columns, 719 - 78, not the number of columns, which
    // would be 642. That way the two world limits fall exactly on the two edges.
    EXPECT_DOUBLE_EQ(p->ViewWidth, 641);
    EXPECT_DOUBLE_EQ(p->ViewHeight, 419);
    EXPECT_TRUE(p->ClipOn);
    EXPECT_EQ(p->CurrentPixelX, 78);
    EXPECT_EQ(p->CurrentPixelY, 509);

    // World to pixels and back.
    p->SetWorld(0, 10, -20, 40);
    struct Case {
        double x, y;
        int px, py;
    } cases[] = {
        {0, -20, 78, 509}, {10, 40, 719, 90}, {5, 10, 399, 300}, {2.5, 25, 238, 195},
    };
    for (const Case& c : cases) {
        int px = 0, py = 0;
        p->WorldToDevice(c.x, c.y, &px, &py);
        EXPECT_EQ(px, c.px) << c.x;
        EXPECT_EQ(py, c.py) << c.y;
        EXPECT_EQ(p->WorldToDeviceX(c.x), c.px);
        EXPECT_EQ(p->WorldToDeviceY(c.y), c.py);
        // Rounding to a whole pixel loses part of the value, so the way back is held to one
        // pixel's worth of world units, not to equality.
        EXPECT_NEAR(p->DeviceToWorldX(c.px), c.x, 1.0 / p->XScale);
        EXPECT_NEAR(p->DeviceToWorldY(c.py), c.y, 1.0 / p->YScale);
    }
}

TEST(PlotPanelMapping, SetWorldReturnsTheScaleAndKeepsPositionAndClip)
{
    auto host = MakeHost(800, 600);
    PlotPanel* p = host->Panel;
    p->SetViewport(13, 120, 15, 85);
    p->MoveTo(50, 50);
    const int px = p->CurrentPixelX;
    // The world spans as many units as the viewport spans pixels, 641 by 419, which makes the
    // scale exactly 1. The pixel position set under the earlier world has to survive the change.
    EXPECT_DOUBLE_EQ(p->SetWorld(0, 641, 0, 419), 1.0);
    EXPECT_TRUE(p->ClipOn);
    EXPECT_EQ(p->CurrentPixelX, px);
}

TEST(PlotPanelMapping, WorldWithoutWidthStillMapsInsideTheViewport)
{
    auto host = MakeHost(800, 600);
    PlotPanel* p = host->Panel;
    p->SetViewport(13, 120, 15, 85);
    struct Case {
        double xMin, xMax, yMin, yMax;
    } cases[] = {
        {5, 5, 0, 10},
        {0, 10, 7, 7},
        {std::nan(""), 10, 0, 10},
        {0, INFINITY, 0, 10},
        {0, 10, 0, std::nan("")},
        {1e-320, 2e-320, 0, 1},  // a width so small the scale overflows
        {-1e308, 1e308, 0, 1},   // a width beyond the largest number
        {3e300, 3e300, 0, 1},    // equal limits where adding one changes nothing
    };
    for (const Case& c : cases) {
        p->SetWorld(c.xMin, c.xMax, c.yMin, c.yMax);
        // SetWorld has to replace limits that give no usable scale. For -1e308 to 1e308 the width
        // itself overflows to infinity; for 1e-320 to 2e-320 it is the division by the width that
        // does.
        EXPECT_TRUE(std::isfinite(p->XScale) && p->XScale > 0) << c.xMin << " " << c.xMax;
        EXPECT_TRUE(std::isfinite(p->YScale) && p->YScale > 0) << c.yMin << " " << c.yMax;
        // The limits are read back from the panel because they may no longer be the ones passed
        // in. At 3e300, adding 1 gives the same number, so equal limits need a larger step apart.
        EXPECT_NE(p->XMin, p->XMax);
        EXPECT_NE(p->YMin, p->YMax);
        // The lower limit maps to the viewport's corner, as for any world.
        EXPECT_EQ(p->WorldToDeviceX(p->XMin), p->ViewLeft);
        EXPECT_EQ(p->WorldToDeviceY(p->YMin), p->ViewBottom);
        EXPECT_TRUE(std::isfinite(p->DeviceToWorldX(400)));
        // Drawing over it draws inside the bitmap and fails nowhere.
        p->MoveTo(p->XMin, p->YMin);
        p->LineTo(p->XMax, p->YMax);
        // No pixels are checked here. The calls have to return, whatever the limits in force are
        // compared with a step of 1.
        p->DrawGrid(1, 1);
        p->DrawTicks(p->XMin, p->YMin, 1, 1, 5, 5);
    }
    // A viewport without width gives a world without scale; the inverse
    // mapping still gives a number.
    p->SetViewport(50, 50, 10, 90);
    EXPECT_EQ(p->ViewWidth, 0);
    EXPECT_TRUE(std::isfinite(p->DeviceToWorldX(p->ViewLeft + 3)));
    // The target is given in pixels, so the world position has to come from the inverse mapping,
    // which must stay finite here as well.
    p->LineToPixel(p->ViewLeft + 3, 100);
    EXPECT_TRUE(std::isfinite(p->CurrentX));
}

TEST(PlotPanelDrawing, LinesDrawEveryPixelFromStartToEnd)
{
    auto host = MakeHost(200, 100);
    PlotPanel* p = host->Panel;
    p->SetWorld(0, 199, 0, 99);  // one world unit is one pixel
    // With 100 rows and a world of 0 to 99, row = 99 - y, so y = 50 is row 49 and y = 20 is row
    // 79.
    p->MoveTo(10, 50);
    p->LineTo(30, 50);  // row 49
    p->MoveToPixel(100, 10);
    p->LineToPixel(100, 40);
    p->MoveTo(150, 20);
    p->LineTo(150, 20);  // a line of no length is one pixel
    const wxImage image = p->GetImage();
    const wxColour black(0, 0, 0);
    for (int x = 10; x <= 30; ++x)
        EXPECT_TRUE(PixelIs(image, x, 49, black)) << x;
    // wxDC::DrawLine leaves out its end point, while the panel's lines include it: column 30 is
    // black and column 31 is white.
    EXPECT_TRUE(PixelIs(image, 9, 49, *wxWHITE));
    EXPECT_TRUE(PixelIs(image, 31, 49, *wxWHITE));
    // The empty rows on either side show a line exactly one pixel thick. That holds because the
    // test host turns antialiasing off.
    EXPECT_EQ(InkIn(image, wxRect(0, 48, 200, 1)), 0);
    EXPECT_EQ(InkIn(image, wxRect(0, 50, 200, 1)), 0);
    for (int y = 10; y <= 40; ++y)
        EXPECT_TRUE(PixelIs(image, 100, y, black)) << y;
    EXPECT_EQ(InkIn(image, wxRect(100, 41, 1, 5)), 0);
    EXPECT_TRUE(PixelIs(image, 150, 79, black));
    EXPECT_EQ(InkIn(image, wxRect(140, 70, 20, 20)), 1);
    // The current position follows in world and pixels.
    EXPECT_EQ(p->CurrentPixelX, 150);
    EXPECT_DOUBLE_EQ(p->CurrentX, 150);
}

TEST(PlotPanelDrawing, ColourWidthAndStyleReturnWhatWasSet)
{
    auto host = MakeHost(200, 100);
    PlotPanel* p = host->Panel;
    // Each setter returns the value it replaces, so a caller can put it back later. The first call
    // of each kind therefore shows the default: black, width 1, solid.
    EXPECT_EQ(p->SetColour(wxColour(0, 0, 255)), wxColour(0, 0, 0));
    EXPECT_EQ(p->SetColour(wxColour(255, 0, 0)), wxColour(0, 0, 255));
    EXPECT_EQ(p->SetLineWidth(3), 1);
    EXPECT_EQ(p->SetLineWidth(1), 3);
    EXPECT_EQ(p->SetLineStyle(wxPENSTYLE_LONG_DASH), wxPENSTYLE_SOLID);
    // Going back to a solid line also matters for the drawing below: a dashed one could have a gap
    // at the probed column 40.
    EXPECT_EQ(p->SetLineStyle(wxPENSTYLE_SOLID), wxPENSTYLE_LONG_DASH);
    // The colour reaches lines and text.
    p->SetWorld(0, 199, 0, 99);
    p->MoveTo(20, 50);
    p->LineTo(60, 50);
    const wxImage image = p->GetImage();
    EXPECT_TRUE(PixelIs(image, 40, 49, wxColour(255, 0, 0)));
    EXPECT_EQ(p->BufferDC->GetTextForeground(), wxColour(255, 0, 0));
}

TEST(PlotPanelDrawing, ViewportResetsTheDrawingState)
{
    auto host = MakeHost(300, 200);
    PlotPanel* p = host->Panel;
    p->SetColour(*wxRED);
    wxFont big(wxSize(0, 30), wxFONTFAMILY_ROMAN, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_BOLD, false, "Serif");
    EXPECT_TRUE(p->SetFont(big));
    p->HAlign = 2;
    p->VAlign = 1;
    // Angles are in tenths of a degree, so 900 is a quarter turn. It is set after SetFont because
    // a successful SetFont puts the angle back to 0.
    p->TextAngle = 900;
    p->SetViewport(13, 120, 15, 85);
    EXPECT_EQ(p->Pen.GetColour(), *wxBLACK);
    EXPECT_EQ(p->Font.GetFaceName(), "Arial");
    EXPECT_EQ(p->HAlign, 0);
    EXPECT_EQ(p->VAlign, 0);
    EXPECT_EQ(p->TextAngle, 0);
}

TEST(PlotPanelDrawing, SetFontRefusesAnUnusableFont)
{
    auto host = MakeHost(300, 200);
    PlotPanel* p = host->Panel;
    p->TextAngle = 900;
    EXPECT_FALSE(p->SetFont(wxFont()));
    // A refused font must leave everything as it was, including the angle. Just the successful
    // call below resets it.
    EXPECT_EQ(p->TextAngle, 900);
    EXPECT_EQ(p->Font.GetFaceName(), "Arial");
    wxFont other(wxSize(0, 12), wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Arial");
    EXPECT_TRUE(p->SetFont(other));
    EXPECT_EQ(p->TextAngle, 0);
    EXPECT_EQ(p->Font.GetWeight(), wxFONTWEIGHT_BOLD);
}

TEST(PlotPanelDrawing, TextWidthOfNothingIsTheAverageCharacter)
{
    auto host = MakeHost(500, 400);
    PlotPanel* p = host->Panel;
    // An empty string still gets a width above zero, so spacing derived from it doesn't collapse.
    EXPECT_EQ(p->TextWidth(""), p->BufferDC->GetCharWidth());
    EXPECT_GT(p->TextWidth(""), 0);
    EXPECT_GT(p->TextWidth("Temperature"), p->TextWidth("Temp"));
}

TEST(PlotPanelDrawing, HorizontalTextIsPlacedByItsAlignment)
{
    auto host = MakeHost(400, 300);
    PlotPanel* p = host->Panel;
    p->SetWorld(0, 399, 0, 299);
    const wxString text = "WWWW";
    const wxSize extent = p->BufferDC->GetTextExtent(text);
    // HAlign 0, 1 and 2 put the start, middle and end of the text at the position; VAlign 0, 1 and
    // 2 put the bottom, middle and top of its box there.
    struct Case {
        int hAlign, vAlign;
        int left, top;  // where the text box must start, for the position (200, 150)
    } cases[] = {
        {0, 0, 200, 150 - extent.y},
        {1, 1, 200 - extent.x / 2, 150 - extent.y / 2},
        {2, 2, 200 - extent.x, 150},
    };
    for (const Case& c : cases) {
        // This wipes the text of the previous case, which would otherwise count as ink outside the
        // box. It reaches the whole bitmap because no viewport has switched the clip on.
        p->SetBackground(*wxWHITE);
        p->HAlign = c.hAlign;
        p->VAlign = c.vAlign;
        p->MoveToPixel(200, 150);
        p->DrawText(text);
        const wxImage image = p->GetImage();
        const wxRect box(c.left, c.top, extent.x, extent.y);
        EXPECT_GT(InkIn(image, box), 0) << c.hAlign;
        // Equal counts for the bitmap and the box mean that no ink lies outside the box.
        EXPECT_EQ(InkIn(image, wxRect(0, 0, 400, 300)), InkIn(image, box)) << c.hAlign;
        // The position moves to the end of the text, not its middle.
        EXPECT_EQ(p->CurrentPixelX, c.left + extent.x) << c.hAlign;
        EXPECT_EQ(p->CurrentPixelY, 150);
        EXPECT_NEAR(p->CurrentX, c.left + extent.x, 1e-9);
    }
}

TEST(PlotPanelDrawing, UprightTextReadsUpwardFromItsAnchor)
{
    auto host = MakeHost(400, 300);
    PlotPanel* p = host->Panel;
    p->SetWorld(0, 399, 0, 299);
    const wxString text = "WWWWWW";
    const wxSize extent = p->BufferDC->GetTextExtent(text);
    // Turned a quarter, ending at the position and centred across it: the
    // text reads upward and lies below the position.
    p->TextAngle = 900;
    p->HAlign = 2;
    p->VAlign = 1;
    p->MoveToPixel(200, 100);
    p->DrawText(text);
    const wxImage image = p->GetImage();
    // A quarter turn swaps the extents: the box is as wide as the text is high. It hangs down from
    // row 100, because the text starts at the bottom and ends at the position.
    const wxRect box(200 - extent.y / 2, 100, extent.y, extent.x);
    EXPECT_GT(InkIn(image, box), 0);
    EXPECT_EQ(InkIn(image, wxRect(0, 0, 400, 300)), InkIn(image, box));
    // Ending at row 100, the text starts at 100 + w and advances w rows upward, which brings the
    // position back to where it was.
    EXPECT_EQ(p->CurrentPixelY, 100);  // b + w - w
    EXPECT_EQ(p->CurrentPixelX, 200);
}

TEST(PlotPanelDrawing, FillRectBackgroundAndBitmaps)
{
    auto host = MakeHost(200, 100);
    PlotPanel* p = host->Panel;
    p->SetBackground(wxColour(0, 255, 0));
    ASSERT_NE(p->BackgroundBrush, nullptr);
    p->FillRect(wxRect(10, 10, 20, 10), wxColour(0, 0, 255));
    wxImage source(4, 2);
    source.SetRGB(wxRect(0, 0, 4, 2), 255, 0, 0);
    // The 4 by 2 picture is stretched to fill the 40 by 20 rectangle. Its corners at (100, 50) and
    // (139, 69) are red, while (99, 49) and (140, 70) just outside stay green.
    p->DrawBitmap(wxBitmap(source), wxRect(100, 50, 40, 20));
    p->DrawBitmap(wxBitmap(), wxRect(0, 0, 50, 50));  // nothing, and no failure
    // The pen and brush of the panel are in force again.
    EXPECT_EQ(p->BufferDC->GetPen().GetColour(), p->Pen.GetColour());
    const wxImage image = p->GetImage();
    EXPECT_TRUE(PixelIs(image, 0, 0, wxColour(0, 255, 0)));
    EXPECT_TRUE(PixelIs(image, 10, 10, wxColour(0, 0, 255)));
    EXPECT_TRUE(PixelIs(image, 29, 19, wxColour(0, 0, 255)));
    EXPECT_TRUE(PixelIs(image, 30, 20, wxColour(0, 255, 0)));
    EXPECT_TRUE(PixelIs(image, 100, 50, wxColour(255, 0, 0)));
    EXPECT_TRUE(PixelIs(image, 139, 69, wxColour(255, 0, 0)));
    EXPECT_TRUE(PixelIs(image, 140, 70, wxColour(0, 255, 0)));
    EXPECT_TRUE(PixelIs(image, 99, 49, wxColour(0, 255, 0)));

    // A clip in force limits the clear.
    p->SetViewport(50, 100, 20, 80);
    p->SetBackground(*wxWHITE);
    const wxImage clipped = p->GetImage();
    EXPECT_TRUE(PixelIs(clipped, 0, 0, wxColour(0, 255, 0)));
    EXPECT_TRUE(PixelIs(clipped, (p->ViewLeft + p->ViewRight) / 2, (p->ViewTop + p->ViewBottom) / 2,
                        *wxWHITE));
}

// The clip spans ViewWidth by ViewHeight pixels from the top-left corner, which stops one short of
// ViewRight and ViewBottom. Lines drawn on those two edges leave no ink, so a chart's own frame
// there needs the clip off.
TEST(PlotPanelDrawing, ClipLeavesOutTheViewportsRightColumnAndBottomRow)
{
    auto host = MakeHost(400, 300);
    PlotPanel* p = host->Panel;
    p->SetViewport(13, 120, 15, 85);
    p->MoveToPixel(p->ViewRight, p->ViewTop + 10);
    p->LineToPixel(p->ViewRight, p->ViewBottom);
    p->MoveToPixel(p->ViewLeft, p->ViewBottom);
    p->LineToPixel(p->ViewRight, p->ViewBottom);
    p->MoveToPixel(p->ViewRight - 1, p->ViewTop + 10);
    p->LineToPixel(p->ViewRight - 1, p->ViewTop + 20);
    const wxImage image = p->GetImage();
    EXPECT_EQ(InkIn(image, wxRect(p->ViewRight, 0, 1, 300)), 0);
    EXPECT_EQ(InkIn(image, wxRect(0, p->ViewBottom, 400, 1)), 0);
    // Rows ViewTop + 10 to ViewTop + 20 are 11 pixels with both ends counted, and all of them show
    // in the last column inside the clip.
    EXPECT_EQ(InkIn(image, wxRect(p->ViewRight - 1, p->ViewTop + 10, 1, 11)), 11);
}
