// The main window's status bar: the chart-size field holds a four-digit size
// whole in the bar's own font, and no status text is unbounded.
#include "GuiTestSupport.h"
#include "MainFrame.h"
#include "Platform.h"
#include "kywxFileCommon.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/statusbr.h>
#include <wx/weakref.h>

namespace {

// The toolkit's status bar draws a field's text this far inside the field on
// either side.
constexpr int ToolkitTextMargin = 2;

class StatusBarTest : public testing::Test {
protected:
    void SetUp() override
    {
        wxFileName::Rmdir(Platform::UserDataFolder(), wxPATH_RMDIR_RECURSIVE);
        frame = new MainFrame(nullptr, wxID_ANY);
    }
    void TearDown() override
    {
        if (frame) {
            frame->Destroy();
            test::PumpUntilIdle();
        }
        wxFileName::Rmdir(Platform::UserDataFolder(), wxPATH_RMDIR_RECURSIVE);
    }

    void ShowFrame(const wxSize& size)
    {
        frame->SetSize(size);
        frame->Show();
        ASSERT_TRUE(test::PumpUntil([&] { return frame->IsShownOnScreen(); }));
        test::PumpUntilIdle();
    }

    // The width the text needs in a field of the status bar: its extent in
    // the bar's own font and the margins; in the last field also the size
    // grip, which the bar keeps free of text while the window can be resized.
    int NeededWidth(const wxString& text, int field) const
    {
        wxStatusBar* bar = frame->StatusBar;
        int width = bar->GetTextExtent(text).GetWidth() + 2 * ToolkitTextMargin;
        const bool last = field == bar->GetFieldsCount() - 1;
        if (last && bar->HasFlag(wxSTB_SIZEGRIP) && !frame->IsMaximized())
            width += bar->GetClientSize().GetHeight() - 2;  // the grip's width
        return width;
    }

    wxWeakRef<MainFrame> frame;
};

}  // namespace

// In a 1400 by 1000 window the field read "(1200,8…": it was measured in the
// window's font, and the size grip took its end.
TEST_F(StatusBarTest, SizeFieldHoldsAFourDigitSizeWholeInTheBarsFont)
{
    ShowFrame(wxSize(1400, 1000));
    wxStatusBar* bar = frame->StatusBar;
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetFieldsCount(), 4);
    wxRect field;
    ASSERT_TRUE(bar->GetFieldRect(3, field));
    EXPECT_LE(NeededWidth("(8888,8888)", 3), field.width)
        << "font " << bar->GetFont().GetNativeFontInfoUserDesc() << ", field " << field.width;
    EXPECT_TRUE(bar->GetStatusText(3).StartsWith("(")) << bar->GetStatusText(3);

    // The station name and the database file name fit as well.
    const std::pair<int, const char*> samples[] = {
        {1, "Port_Macquarie_Airport"}, {2, "Nimbrel-94786-Port_Macquarie_Airport.zip"}};
    for (const auto& [index, sample] : samples) {
        ASSERT_TRUE(bar->GetFieldRect(index, field));
        EXPECT_LE(NeededWidth(sample, index), field.width) << sample;
    }
}

TEST_F(StatusBarTest, StatusTextsAreShortened)
{
    ShowFrame(wxSize(1000, 700));
    const wxString huge = "/home/user/" + wxString('f', 100 * 1024) + "/Weather";

    // Direct calls and the toolkit's own status texts go through the frame.
    frame->SetStatusText("Data Saved to: " + huge, 0);
    wxString shown = frame->StatusBar->GetStatusText(0);
    EXPECT_LE(shown.length(), ShownTextLength);
    EXPECT_TRUE(shown.StartsWith("Data Saved to: /home/user/fff")) << shown;
    EXPECT_TRUE(shown.EndsWith("fff/Weather")) << shown;

    // The fields filled from the open database.
    frame->State.DatabaseOpen = true;
    frame->State.Database.name = "Station " + huge;
    frame->State.Database.file_path = huge + "/Nimbrel-1-x.zip";
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    shown = frame->StatusBar->GetStatusText(1);
    EXPECT_LE(shown.length(), ShownTextLength);
    EXPECT_TRUE(shown.StartsWith("Station /home/user/fff")) << shown;
    frame->State.DatabaseOpen = false;
    frame->State.Database.name.clear();
    frame->State.Database.file_path.clear();
}
