// Saving the drawing panel's bitmap as an image file of each type the toolkit
// writes, and reading it back.
#include "PlotPanel.h"
#include "PlotPanelTestHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/image.h>

using test::MakeHost;
using test::PixelIs;

namespace {

// A picture whose colours a reader can check: four coloured blocks and a
// black diagonal line.
void DrawPattern(PlotPanel* p)
{
    // FillRect works in bitmap pixels with y downward. The four blocks tile the 200 by 150 bitmap
    // exactly, so no white is left.
    p->FillRect(wxRect(0, 0, 100, 80), wxColour(255, 0, 0));
    p->FillRect(wxRect(100, 0, 100, 80), wxColour(0, 160, 0));
    p->FillRect(wxRect(0, 80, 100, 70), wxColour(0, 0, 255));
    p->FillRect(wxRect(100, 80, 100, 70), wxColour(255, 255, 0));
    // One world unit becomes one pixel with y upward, so row = 149 - y. The diagonal runs from row
    // 139 to row 99 inside the yellow block, and has to come after the fills or they would cover
    // it.
    p->SetWorld(0, 199, 0, 149);
    p->MoveTo(150, 10);
    p->LineTo(190, 50);
}

// The probes sit well inside the blocks, away from edges that JPEG smears, and miss the diagonal,
// which crosses row 120 at column 169. A failed ASSERT leaves this helper but not the calling
// test.
void ExpectPattern(const wxImage& image, int tolerance, const std::string& what)
{
    ASSERT_TRUE(image.IsOk()) << what;
    EXPECT_EQ(image.GetSize(), wxSize(200, 150)) << what;
    EXPECT_TRUE(PixelIs(image, 50, 40, wxColour(255, 0, 0), tolerance)) << what;
    EXPECT_TRUE(PixelIs(image, 150, 40, wxColour(0, 160, 0), tolerance)) << what;
    EXPECT_TRUE(PixelIs(image, 50, 120, wxColour(0, 0, 255), tolerance)) << what;
    EXPECT_TRUE(PixelIs(image, 150, 120, wxColour(255, 255, 0), tolerance)) << what;
}

}  // namespace

TEST(PlotPanelImage, TypeFollowsTheExtensionInAnyCase)
{
    // An extension that isn't recognised gives wxBITMAP_TYPE_ANY, and the longer spellings .jpeg
    // and .tiff count as such.
    struct Case {
        const char* path;
        wxBitmapType type;
    } cases[] = {
        {"chart.jpg", wxBITMAP_TYPE_JPEG}, {"sky.JPG", wxBITMAP_TYPE_JPEG},
        {"sky.jpeg", wxBITMAP_TYPE_ANY},   {"a.png", wxBITMAP_TYPE_PNG},
        {"a.PNG", wxBITMAP_TYPE_PNG},      {"b.tif", wxBITMAP_TYPE_TIFF},
        {"b.tiff", wxBITMAP_TYPE_ANY},     {"c.Tga", wxBITMAP_TYPE_TGA},
        {"d.bmp", wxBITMAP_TYPE_BMP},      {"e.gif", wxBITMAP_TYPE_ANY},
        {"noextension", wxBITMAP_TYPE_ANY}, {"/home/u/My Charts/x.png", wxBITMAP_TYPE_PNG},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlotPanel::ImageTypeFromExtension(c.path), c.type) << c.path;
}

TEST(PlotPanelImage, EachTypeIsWrittenAndReadsBack)
{
    test::TempDir dir;
    auto host = MakeHost(200, 150);
    PlotPanel* p = host->Panel;
    DrawPattern(p);
    struct Case {
        const char* name;
        wxBitmapType type;
        int tolerance;  // JPEG is lossy
    } cases[] = {
        {"chart.png", wxBITMAP_TYPE_PNG, 0},  {"chart.jpg", wxBITMAP_TYPE_JPEG, 24},
        {"chart.bmp", wxBITMAP_TYPE_BMP, 0},  {"chart.tif", wxBITMAP_TYPE_TIFF, 0},
        {"chart.tga", wxBITMAP_TYPE_TGA, 0},  {"CHART.PNG", wxBITMAP_TYPE_PNG, 0},
    };
    for (const Case& c : cases) {
        // Without a registered handler the type can be neither written nor read, so the cause is
        // reported and the loop goes on to the next type.
        if (!wxImage::FindHandler(c.type)) {
            ADD_FAILURE() << "the toolkit has no handler for " << c.name;
            continue;
        }
        const wxString path = dir.File(c.name);
        ASSERT_TRUE(p->SaveImage(path)) << c.name;
        ASSERT_TRUE(wxFileExists(path)) << c.name;
        // The file is of the type its extension names.
        wxImage back;
        // Naming the type picks the handler that decodes the file, so PNG data under a .bmp name
        // would fail here.
        ASSERT_TRUE(back.LoadFile(path, c.type)) << c.name;
        ExpectPattern(back, c.tolerance, c.name);
        // Lossless types must match in all 90,000 RGB bytes, which covers the diagonal and the
        // block edges that the four probes miss.
        if (c.tolerance == 0) {
            const wxImage drawn = p->GetImage();
            EXPECT_EQ(memcmp(back.GetData(), drawn.GetData(), 200 * 150 * 3), 0) << c.name;
        }
    }
}

TEST(PlotPanelImage, UnknownExtensionsArePngWithPngAdded)
{
    test::TempDir dir;
    auto host = MakeHost(200, 150);
    DrawPattern(host->Panel);
    // The suffix is appended, not swapped in: a.gif is saved as a.gif.png, and nothing may appear
    // under the name passed in.
    for (const char* name : {"a.gif", "sky.jpeg", "chart"}) {
        const wxString path = dir.File(name);
        ASSERT_TRUE(host->Panel->SaveImage(path)) << name;
        EXPECT_FALSE(wxFileExists(path)) << name;
        wxImage back;
        ASSERT_TRUE(back.LoadFile(path + ".png", wxBITMAP_TYPE_PNG)) << name;
        ExpectPattern(back, 0, name);
    }
}

TEST(PlotPanelImage, SavedImageShowsThePlacedCursor)
{
    test::TempDir dir;
    auto host = MakeHost(400, 300);
    PlotPanel* p = host->Panel;
    p->SetViewport(13, 120, 15, 85);
    p->SetWorld(0, 10, 0, 10);
    // Setting these fields by hand gives the state of a plotted chart with its cursor at x = 5,
    // the middle of the world.
    p->PlotReady = true;
    p->CursorShown = true;
    p->CursorValue = 5;
    const int column = p->WorldToDeviceX(5);
    const wxString path = dir.File("cursor.png");
    ASSERT_TRUE(p->SaveImage(path));
    wxImage back;
    ASSERT_TRUE(back.LoadFile(path, wxBITMAP_TYPE_PNG));
    const wxColour red(255, 0, 0);
    EXPECT_TRUE(PixelIs(back, column, (p->ViewTop + p->ViewBottom) / 2, red));
    EXPECT_TRUE(PixelIs(back, column, p->ViewBottom + 5, red));  // outside the plot's clip
    EXPECT_GT(test::InkIn(back, wxRect(p->ViewRight + 5, p->ViewTop, 60, 20)), 0);  // readout
    // The cursor stays in the bitmap; the clip is off.
    EXPECT_TRUE(PixelIs(p->GetImage(), column, (p->ViewTop + p->ViewBottom) / 2, red));
    EXPECT_FALSE(p->ClipOn);
    // The drawing state is the panel's own again.
    EXPECT_EQ(p->BufferDC->GetPen().GetColour(), p->Pen.GetColour());

    // Without a placed cursor nothing is added.
    auto plain = MakeHost(400, 300);
    // PlotReady alone must not bring out a cursor. CursorShown is still false, so the white bitmap
    // has to be saved without ink.
    plain->Panel->PlotReady = true;
    const wxString plainPath = dir.File("plain.png");
    ASSERT_TRUE(plain->Panel->SaveImage(plainPath));
    ASSERT_TRUE(back.LoadFile(plainPath, wxBITMAP_TYPE_PNG));
    EXPECT_EQ(test::InkIn(back, wxRect(0, 0, 400, 300)), 0);
}

TEST(PlotPanelImage, FailureIsTheToolkitsResult)
{
    test::TempDir dir;
    auto host = MakeHost(200, 150);
    // The capture has to exist before the save to collect the error logged when the file can't be
    // created in a folder that isn't there.
    test::LogCapture log;
    EXPECT_FALSE(host->Panel->SaveImage(dir.File("missing-folder/chart.png")));
    EXPECT_FALSE(log.Errors().empty());
}
