// The chart controls: parameter choices with their default and shared
// scales, edited scales that survive date changes, "Show All Dates", and a
// parameter chosen and a scale typed with the keyboard.
#include "MainFrameChartStations.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <vector>

namespace {

using test::ChartWindow;

// A station from 3 March 14:00 to 9 March 08:00, half-hourly, with warm days
// (up to 43.5) and a frosty night (down to -4.5).
wxString WeekStation(const test::TempDir& dir)
{
    // The loop makes 277 records, since 138 hours hold 276 half-hour steps and both ends count.
    // Values are in tenths: air normally cycles from 15.0 to 19.9, record 40 (4 March 10:00) is
    // -4.5 and record 100 (5 March 16:00) is 43.5. The dew point lies 5 degrees lower throughout,
    // so it reaches down to -9.5.
    std::vector<test::HandRecord> records;
    wxDateTime t(3, wxDateTime::Mar, 2024, 14, 0, 0);
    const wxDateTime end(9, wxDateTime::Mar, 2024, 8, 0, 0);
    for (int i = 0; t <= end; ++i, t += wxTimeSpan::Minutes(30)) {
        const int air = i == 40 ? -45 : (i == 100 ? 435 : 150 + i % 50);
        // Captures by value, because the function is stored in the record and i and air have
        // changed or gone by the time the station is written.
        records.push_back({t.Format("%Y-%m-%d %H:%M:%S").utf8_string(), [=](WeatherRecord& r) {
                               r.air_temp = int16_t(air);
                               r.dewpt = int16_t(air - 50);
                               r.rel_hum = int16_t(40 + i % 30);
                               r.rain_trace = int16_t(i % 7);
                           }});
    }
    const wxString path = dir.File("week.zip");
    // EXPECT, not ASSERT: an ASSERT returns without a value, which a function returning a string
    // cannot do.
    EXPECT_TRUE(test::WriteStation(path, records));
    return path;
}

// SetSelection sends no event, so the one a user's choice would cause is made by hand. It is
// processed at once, and callers can check the state right after. The parameter number doubles as
// the position in the list, with 0 for none.
void Choose(MainFrame* frame, wxChoice* choice, int parameter)
{
    choice->SetSelection(parameter);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(parameter);
    frame->GetEventHandler()->ProcessEvent(event);
}

// Setting a picker from code sends no event. Both dates are set before the single event, so the
// frame handles the new span as a whole and never a mix of old and new dates.
void ChangeDates(MainFrame* frame, const wxDateTime& start, const wxDateTime& end)
{
    frame->StartDatePicker->SetValue(start);
    frame->EndDatePicker->SetValue(end);
    wxDateEvent event(frame->StartDatePicker, start, wxEVT_DATE_CHANGED);
    frame->GetEventHandler()->ProcessEvent(event);
}

class ChartControlsTest : public testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<ChartWindow>();
        frame = window->frame;
        // Set before the station is opened, because opening computes the default scales for the
        // parameters then in force.
        frame->State.Parameter1 = wp::air_temp;
        frame->State.Parameter2 = wp::rain_trace;
        frame->FileOpen(WeekStation(dir));
        test::PumpUntilIdle();
        ASSERT_TRUE(frame->State.DatabaseOpen);
    }

    // The folder is declared before the window, so it is destroyed after it and the station file
    // outlasts the window that opened it. The frame pointer is only borrowed from the window.
    test::TempDir dir;
    std::unique_ptr<ChartWindow> window;
    MainFrame* frame = nullptr;
};

}  // namespace

TEST_F(ChartControlsTest, OpeningSetsEachScaleFromItsDataRange)
{
    // air_temp from -4.5 to 43.5, rain_trace from 0 to 0.6.
    EXPECT_EQ(frame->State.Min1, -10);
    EXPECT_EQ(frame->State.Max1, 50);
    EXPECT_EQ(frame->State.Min2, 0);
    EXPECT_EQ(frame->State.Max2, 50);
    EXPECT_EQ(frame->Min1Field->GetValue(), "-10");
    EXPECT_EQ(frame->Max1Field->GetValue(), "50");
    EXPECT_FALSE(frame->State.ScaleEdited);
}

TEST_F(ChartControlsTest, TwoTemperaturesShareTheUnionOfTheirDefaultScales)
{
    Choose(frame, frame->Parameter2Choice, wp::dewpt);  // dew point down to -9.5
    EXPECT_EQ(frame->State.Parameter2, wp::dewpt);
    EXPECT_EQ(frame->State.Min1, -10);
    EXPECT_EQ(frame->State.Max1, 50);
    // The dew point alone spans -9.5 to 38.5 and air -4.5 to 43.5, so one scale of -10 to 50 holds
    // both.
    EXPECT_EQ(frame->State.Min2, frame->State.Min1);
    EXPECT_EQ(frame->State.Max2, frame->State.Max1);
    EXPECT_EQ(frame->Min2Field->GetValue(), "-10");

    // Parameter 2 none: both at most 4, the air scale takes in none's range.
    Choose(frame, frame->Parameter2Choice, 0);
    EXPECT_EQ(frame->State.Min1, -10);
    EXPECT_EQ(frame->State.Max1, 50);
    EXPECT_EQ(frame->State.Min2, -10);
}

TEST_F(ChartControlsTest, AnotherParameterTwoChangesOnlyItsOwnScale)
{
    // ChangeValue sends no event, so the next line hands the number over directly, with no focus
    // move involved.
    frame->Max1Field->ChangeValue("45");
    frame->TransferControlsToMembers();
    Choose(frame, frame->Parameter2Choice, wp::rel_hum);
    EXPECT_EQ(frame->State.Min2, 0);
    EXPECT_EQ(frame->State.Max2, 100);
    EXPECT_EQ(frame->State.Max1, 45) << "series 1 keeps its edited scale";
}

TEST_F(ChartControlsTest, AnEditedScaleRedrawsOnFocusAndSurvivesDateChangesUntilAParameterChange)
{
    frame->Max1Field->SetFocus();
    test::PumpUntilIdle();
    frame->Max1Field->ChangeValue("45");
    // Only the address is kept, for comparison: a different buffer afterwards is the sign of a
    // redraw.
    const wxBitmap* before = frame->State.Chart->Buffer;
    frame->StartDatePicker->SetFocus();  // the focus moves on: the number is taken
    test::PumpUntilIdle();
    EXPECT_EQ(frame->State.Max1, 45);
    EXPECT_TRUE(frame->State.ScaleEdited);
    EXPECT_NE(frame->State.Chart->Buffer, before) << "redrawn";

    ChangeDates(frame, wxDateTime(6, wxDateTime::Mar, 2024), wxDateTime(8, wxDateTime::Mar, 2024));
    EXPECT_EQ(frame->State.Max1, 45);
    // The end date is not counted: 6 to 8 March gives 2 days.
    EXPECT_EQ(frame->State.DayCount, 2);
    // The -4.5 of 4 March and the 43.5 of 5 March now lie outside the span. What is left cycles
    // from 15.0 to 19.9, so the minimum is 15.0.
    EXPECT_EQ(frame->State.DataMin1, 15.0) << "the ranges follow the dates";

    Choose(frame, frame->Parameter1Choice, wp::dewpt);  // 10.0 to 19.9 in these days
    EXPECT_EQ(frame->State.Max1, 40) << "a parameter change brings the default back";
    EXPECT_FALSE(frame->State.ScaleEdited);

    // Without an edit, a date change sets the default scales again.
    frame->State.Max2 = 77;
    // The 77 went straight into the state and left ScaleEdited false, so the date change replaces
    // it with the default 50.
    ChangeDates(frame, wxDateTime(3, wxDateTime::Mar, 2024), wxDateTime(10, wxDateTime::Mar, 2024));
    EXPECT_EQ(frame->State.Max2, 50);
}

TEST_F(ChartControlsTest, FocusMovingWithoutAChangeDoesNotRedraw)
{
    frame->Min1Field->SetFocus();
    test::PumpUntilIdle();
    // Taken after the first focus move has settled, so that only the moves below are judged.
    const wxBitmap* before = frame->State.Chart->Buffer;
    frame->Max2Field->SetFocus();
    test::PumpUntilIdle();
    frame->Parameter1Choice->SetFocus();
    test::PumpUntilIdle();
    EXPECT_EQ(frame->State.Chart->Buffer, before);
    EXPECT_FALSE(frame->State.ScaleEdited);
}

TEST_F(ChartControlsTest, ShowAllDatesSpansTheWholeStationAndKeepsTheScales)
{
    // Narrowed to one day first, so that the command has dates to widen.
    ChangeDates(frame, wxDateTime(5, wxDateTime::Mar, 2024), wxDateTime(6, wxDateTime::Mar, 2024));
    frame->State.Min1 = -20;
    // Brings the field into line with the -20 just put into the state, so the two agree when the
    // command runs.
    frame->TransferDataToWindow();
    wxCommandEvent all(wxEVT_MENU, wxID_ZOOM_FIT);
    frame->GetEventHandler()->ProcessEvent(all);
    EXPECT_EQ(frame->StartDatePicker->GetValue().GetDateOnly(), wxDateTime(3, wxDateTime::Mar, 2024));
    // The last record is of 9 March 08:00. As the end date is not counted, it must be the 10th for
    // that day to show, which makes 7 days from the 3rd.
    EXPECT_EQ(frame->EndDatePicker->GetValue().GetDateOnly(), wxDateTime(10, wxDateTime::Mar, 2024));
    EXPECT_EQ(frame->State.DayCount, 7);
    EXPECT_EQ(frame->State.Min1, -20);
    EXPECT_TRUE(frame->State.Chart->PlotReady);

    // Without a database the command does nothing.
    frame->CloseDatabase();
    frame->GetEventHandler()->ProcessEvent(all);
    EXPECT_EQ(frame->State.DayCount, 0);
}

TEST_F(ChartControlsTest, AParameterChosenWithTheKeyboardRedrawsTheChart)
{
    frame->Parameter2Choice->SetFocus();
    // The simulator acts on whichever control has the focus, so the test waits until the focus has
    // really arrived.
    ASSERT_TRUE(test::PumpUntil([&] { return wxWindow::FindFocus() == frame->Parameter2Choice; }));
    wxUIActionSimulator sim;
    ASSERT_TRUE(sim.Select(ParameterNames[wp::rel_hum]));
    ASSERT_TRUE(test::PumpUntil([&] { return frame->State.Parameter2 == wp::rel_hum; }));
    EXPECT_EQ(frame->State.Max2, 100);
    EXPECT_EQ(frame->Max2Field->GetValue(), "100");
    EXPECT_TRUE(frame->State.Chart->PlotReady);
}

TEST_F(ChartControlsTest, AScaleTypedAndLeftWithTabOrEnterIsAppliedAndRedrawn)
{
    // Tab from the last field of parameter 1 lands on the parameter 2 choice,
    // a move the toolkit reports to the frame with no child-focus event.
    struct Case {
        int key;
        const char* typed;
        double max;
    };
    // The two numbers differ, so the second pass has a change to apply after the 45 left by the
    // first.
    for (const Case& k : {Case{WXK_TAB, "45", 45}, Case{WXK_RETURN, "44", 44}}) {
        frame->Max1Field->SetFocus();
        ASSERT_TRUE(test::PumpUntil([&] { return wxWindow::FindFocus() == frame->Max1Field; }));
        // Emptied so that the typed characters alone make up the value.
        frame->Max1Field->ChangeValue("");
        test::PumpUntilIdle();
        const wxBitmap* before = frame->State.Chart->Buffer;
        // Cleared by hand: finding it true again below shows that the chart was plotted anew.
        frame->State.Chart->PlotReady = false;
        wxUIActionSimulator sim;
        ASSERT_TRUE(sim.Text(k.typed));
        // The keystrokes arrive through the event loop. The key that leaves the field is sent only
        // once the whole number is in it.
        ASSERT_TRUE(test::PumpUntil([&] { return frame->Max1Field->GetValue() == k.typed; }));
        ASSERT_TRUE(sim.Char(k.key));
        EXPECT_TRUE(test::PumpUntil([&] { return frame->State.Max1 == k.max; })) << k.key;
        test::PumpUntilIdle();
        EXPECT_TRUE(frame->State.ScaleEdited) << k.key;
        EXPECT_NE(frame->State.Chart->Buffer, before) << k.key << ": redrawn";
        EXPECT_TRUE(frame->State.Chart->PlotReady) << k.key;
        if (k.key == WXK_RETURN) {
            EXPECT_EQ(wxWindow::FindFocus(), frame->Max1Field) << "Enter keeps the focus";
        }
    }

    // A scale that does not run upwards, left with Tab, shows the kept one.
    frame->Max1Field->SetFocus();
    ASSERT_TRUE(test::PumpUntil([&] { return wxWindow::FindFocus() == frame->Max1Field; }));
    frame->Max1Field->ChangeValue("");
    wxUIActionSimulator sim;
    // -20 lies below the minimum of -10, so it is refused and the field goes back to 44, the value
    // kept from the Enter pass.
    ASSERT_TRUE(sim.Text("-20"));
    ASSERT_TRUE(test::PumpUntil([&] { return frame->Max1Field->GetValue() == "-20"; }));
    ASSERT_TRUE(sim.Char(WXK_TAB));
    EXPECT_TRUE(test::PumpUntil([&] { return frame->Max1Field->GetValue() == "44"; }));
    EXPECT_EQ(frame->State.Max1, 44);
}
