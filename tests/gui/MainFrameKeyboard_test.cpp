// Real keys in the main window with a station open: the menus open by their
// mnemonics (Alt+V for View) from every chart control, the date fields and
// the scale fields included, and these fields still refuse what is not part
// of a date or a number. The keys go through the X server (xdotool).
#include "GuiTestSupport.h"
#include "MainFrameChartStations.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/combo.h>
#include <wx/datectrl.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// A station from 3 March 14:00 to 9 March 08:00, half-hourly.
wxString WeekStation(const test::TempDir& dir)
{
    std::vector<test::HandRecord> records;
    wxDateTime t(3, wxDateTime::Mar, 2024, 14, 0, 0);
    const wxDateTime end(9, wxDateTime::Mar, 2024, 8, 0, 0);
    for (int i = 0; t <= end; ++i, t += wxTimeSpan::Minutes(30))
        records.push_back({t.Format("%Y-%m-%d %H:%M:%S").utf8_string(),
                           [=](WeatherRecord& r) { r.air_temp = int16_t(150 + i % 50); }});
    const wxString path = dir.File("week.zip");
    EXPECT_TRUE(test::WriteStation(path, records));
    return path;
}

// Runs xdotool with the given arguments, the main window focused first.
bool XdoToWindow(const std::string& action)
{
    const std::string command =
        "xdotool search --onlyvisible --name '^Nimbrel$' windowfocus --sync " + action;
    const char* const argv[] = {"sh", "-c", command.c_str(), nullptr};
    return wxExecute(const_cast<char**>(argv), wxEXEC_SYNC | wxEXEC_NODISABLE) == 0;
}

bool Keys(const std::string& keys)
{
    return XdoToWindow("key --clearmodifiers " + keys);
}

// The text a user sees in a control: a date picker's field or a text field.
wxString ShownText(wxWindow* control)
{
    if (auto* text = dynamic_cast<wxTextCtrl*>(control))
        return text->GetValue();
    for (wxWindow* child : control->GetChildren())
        if (auto* combo = dynamic_cast<wxComboCtrl*>(child))
            return combo->GetValue();
    return wxString();
}

class KeyboardTest : public testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<test::ChartWindow>();
        frame = window->frame;
        frame->State.Parameter1 = wp::air_temp;
        frame->FileOpen(WeekStation(dir));
        test::PumpUntilIdle();
        ASSERT_TRUE(frame->State.DatabaseOpen);
        frame->Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& event) {
            opened.push_back(event.GetMenu());
            event.Skip();
        });
        frame->Bind(wxEVT_MENU_CLOSE, [this](wxMenuEvent& event) {
            ++closed;
            event.Skip();
        });
        frame->Raise();
        test::PumpUntilIdle();
    }

    // True when the menu bar's View menu opened; closes it again.
    bool ViewMenuOpens()
    {
        opened.clear();
        if (!Keys("alt+v"))
            return false;
        wxMenu* const view = frame->GetMenuBar()->GetMenu(2);
        const bool seen = test::PumpUntil(
            [&] { return std::find(opened.begin(), opened.end(), view) != opened.end(); }, 5000);
        if (seen) {
            // The open menu holds the keyboard: wait until Escape has closed it.
            closed = 0;
            Keys("Escape");
            EXPECT_TRUE(test::PumpUntil([&] { return closed > 0; }, 5000)) << "the menu stayed open";
        }
        test::PumpUntilIdle(300);
        return seen;
    }

    test::TempDir dir;
    std::unique_ptr<test::ChartWindow> window;
    MainFrame* frame = nullptr;
    std::vector<wxMenu*> opened;
    int closed = 0;
};

}  // namespace

// A click into Start Date, Tab to End Date, then Alt+V: the View menu opens,
// and the keys that follow go to the menu, not to the controls below.
TEST_F(KeyboardTest, AltVAfterTabOutOfADateFieldOpensTheViewMenu)
{
    const wxRect start = frame->StartDatePicker->GetScreenRect();
    ASSERT_EQ(wxExecute(wxString::Format("xdotool mousemove --sync %d %d click 1",
                                         start.x + start.width / 4, start.y + start.height / 2),
                        wxEXEC_SYNC | wxEXEC_NODISABLE),
              0);
    test::PumpUntilIdle(500);
    ASSERT_TRUE(Keys("Tab"));
    test::PumpUntilIdle(500);
    ASSERT_EQ(wxWindow::FindFocus(), frame->EndDatePicker) << "Tab did not reach End Date";

    const int parameter = frame->Parameter1Choice->GetSelection();
    const wxString end = ShownText(frame->EndDatePicker);
    EXPECT_TRUE(ViewMenuOpens());
    EXPECT_EQ(frame->Parameter1Choice->GetSelection(), parameter);
    EXPECT_EQ(ShownText(frame->EndDatePicker), end);
}

// Every chart control that takes the focus lets Alt+V open the View menu,
// and Alt+V types nothing into a field.
TEST_F(KeyboardTest, AltVOpensTheViewMenuFromEveryChartControl)
{
    struct Case {
        const char* name;
        wxWindow* control;
    };
    const std::vector<Case> cases = {
        {"Start Date", frame->StartDatePicker}, {"End Date", frame->EndDatePicker},
        {"Parameter 1", frame->Parameter1Choice}, {"Min Scale 1", frame->Min1Field},
        {"Max Scale 1", frame->Max1Field},       {"Parameter 2", frame->Parameter2Choice},
        {"Min Scale 2", frame->Min2Field},       {"Max Scale 2", frame->Max2Field},
        {"Site Name", frame->SiteNameField}};
    for (const Case& c : cases) {
        c.control->SetFocus();
        test::PumpUntilIdle(300);
        const wxString before = ShownText(c.control);
        EXPECT_TRUE(ViewMenuOpens()) << c.name;
        EXPECT_EQ(ShownText(c.control), before) << c.name;
    }
}

// The fields still take only what belongs in them: a letter typed into a
// scale field or a date field is refused, a digit is taken.
TEST_F(KeyboardTest, DateAndScaleFieldsStillRefuseLetters)
{
    for (wxWindow* control : {static_cast<wxWindow*>(frame->Min1Field),
                              static_cast<wxWindow*>(frame->EndDatePicker)}) {
        control->SetFocus();
        test::PumpUntilIdle(300);
        ASSERT_TRUE(Keys("End"));
        const wxString before = ShownText(control);
        ASSERT_TRUE(Keys("x"));
        test::PumpUntilIdle(300);
        EXPECT_EQ(ShownText(control), before);
        ASSERT_TRUE(Keys("7"));
        EXPECT_TRUE(test::PumpUntil([&] { return ShownText(control) == before + "7"; }, 2000))
            << ShownText(control).utf8_string();
    }
}
