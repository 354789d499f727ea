// Import and merge of a file's records into a station list.
#include "ComLog.h"
#include "TestSupport.h"
#include "UserAsker.h"
#include "WeatherList.h"

#include <gtest/gtest.h>
#include <wx/defs.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

// Answers questions from a script (No once it runs out) and keeps them.
class ScriptedAsker : public UserAsker {
public:
    // Installs itself as the program's asker and remembers the one it replaces. Create it before
    // the import under test, because questions asked earlier go to the previous asker.
    explicit ScriptedAsker(std::deque<int> answers = {}) : m_answers(std::move(answers))
    {
        m_previous = UserAsker::Set(this);
    }
    // Puts the previous asker back. Nested objects therefore have to end in reverse order, which
    // local variables do by themselves.
    ~ScriptedAsker() override { UserAsker::Set(m_previous); }

    int Ask(const wxString& message, const wxString& caption, long style) override
    {
        // Recorded before the script is consulted, so a question beyond the script still counts
        // and a test that expects none will fail.
        questions.push_back(message);
        captions.push_back(caption);
        styles.push_back(style);
        if (m_answers.empty())
            return wxNO;
        int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    // The three vectors grow together: the same index gives the text, caption and style of one
    // question.
    std::vector<wxString> questions;
    std::vector<wxString> captions;
    std::vector<long> styles;

private:
    std::deque<int> m_answers;
    UserAsker* m_previous;
};

// Two calls with the same arguments give records that a merge treats as equal. Temperatures are in
// tenths, so an air of 10 means 1.0 and an apparent temperature of 0.0.
WeatherRecord Rec(const std::string& utc, int16_t air, bool first = false)
{
    WeatherRecord r;
    r.utc_date_time = "2024-01-31 " + utc;
    // The suffix makes the local text differ from the UTC text, so a comparison of the wrong one
    // would show.
    r.local_date_time = "2024-01-31 " + utc + " local";
    r.air_temp = air;
    r.apparent_t = air - 10;
    r.gust_kmh = 20;
    r.AXFfirstline = first;
    return r;
}

// Sets what ImportList compares between the two lists. The path has no file behind it; it only
// appears in the messages.
void Station(WeatherList& list, const char* path)
{
    list.wmo = "94926";
    list.name = "Canberra";
    list.lat = -35.3;
    list.lon = 149.2;
    list.file_path = path;
}

std::vector<std::string> Times(const WeatherList& list)
{
    std::vector<std::string> times;
    // In "2024-01-31 01:00:00" the date and blank take 11 characters, and the next 8 are the time.
    for (const auto& r : list.records)
        times.push_back(r.utc_date_time.substr(11, 8));
    return times;
}

std::vector<int> Temps(const WeatherList& list)
{
    std::vector<int> temps;
    for (const auto& r : list.records)
        temps.push_back(r.air_temp);
    return temps;
}

}  // namespace

TEST(ImportList, StationMismatchStopsBeforeMerging)
{
    struct Case {
        const char* wmo;
        const char* name;
        const char* message;
    } cases[] = {{"94000", "Canberra", "Import WMO does not match Database file:"},
                 {"94926", "Sydney", "Import name does not match Database file:"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // No answers are scripted, and the check at the end demands that nothing was asked: a
        // wrong station is refused outright.
        ScriptedAsker asker;
        test::LogCapture log;
        WeatherList db, file;
        Station(db, "db.zip");
        Station(file, "file.json");
        file.wmo = c.wmo;
        file.name = c.name;
        file.history_product = "IDN60903";
        file.records.push_back(Rec("01:00:00", 10));
        EXPECT_FALSE(db.ImportList(file));
        EXPECT_TRUE(db.records.empty());
        EXPECT_FALSE(db.modified);
        // The product is taken over before the station is compared, so it is set even though the
        // import was refused.
        EXPECT_EQ(db.history_product, "IDN60903");
        EXPECT_TRUE(log.Contains(c.message));
        EXPECT_TRUE(log.Contains("file.json"));
        EXPECT_TRUE(asker.questions.empty());
    }
}

TEST(ImportList, EmptyStationTakesIdentityAndAllRecordsInOrder)
{
    WeatherList db, file;
    Station(file, "file.json");
    // db has no WMO number or name yet and takes both from the file. The coordinates are made
    // equal first, because a difference would lead to a question, and this test installs no asker.
    db.lat = file.lat;
    db.lon = file.lon;
    file.copyright = "(c) BoM";
    // Given as 3, 1, 2 to show that the merge sorts by UTC time and does not depend on the order
    // in the file.
    file.records = {Rec("03:00:00", 30), Rec("01:00:00", 10), Rec("02:00:00", 20)};
    ASSERT_TRUE(db.ImportList(file));
    EXPECT_EQ(db.wmo, "94926");
    EXPECT_EQ(db.name, "Canberra");
    EXPECT_EQ(db.copyright, "(c) BoM");
    EXPECT_EQ(Times(db), (std::vector<std::string>{"01:00:00", "02:00:00", "03:00:00"}));
    EXPECT_TRUE(db.modified);
    // The last times follow the end of the merged list, which is in ascending order, so here they
    // are the newest. After a JSON load they are the oldest.
    EXPECT_EQ(db.last_utc.GetHour(), 3);
}

TEST(ImportList, CoordinateQuestions)
{
    // answer is the reply to the one question, result is what ImportList returns, and expected is
    // the coordinate of db afterwards. Only YES changes it; NO keeps it and goes on; CANCEL stops
    // the import.
    struct Case {
        bool latitude;
        int answer;
        bool result;
        double expected;
    } cases[] = {
        {true, wxYES, true, -35.31}, {true, wxNO, true, -35.3}, {true, wxCANCEL, false, -35.3},
        {false, wxYES, true, 149.21}, {false, wxNO, true, 149.2}, {false, wxCANCEL, false, 149.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.latitude << " " << c.answer);
        ScriptedAsker asker({c.answer});
        WeatherList db, file;
        Station(db, "db.zip");
        Station(file, "file.json");
        db.records.push_back(Rec("01:00:00", 10));
        file.records.push_back(Rec("02:00:00", 20));
        (c.latitude ? file.lat : file.lon) = c.latitude ? -35.31 : 149.21;

        EXPECT_EQ(db.ImportList(file), c.result);
        EXPECT_DOUBLE_EQ(c.latitude ? db.lat : db.lon, c.expected);
        // After CANCEL the file's record is not merged, so db keeps its one record. YES and NO
        // both reach the merge and give two.
        EXPECT_EQ(db.records.size(), c.result ? 2u : 1u);
        // Only the coordinate that differs is asked about; the other is equal in both lists.
        ASSERT_EQ(asker.questions.size(), 1u);
        EXPECT_EQ(asker.captions[0], "Please Confirm");
        // CANCEL is offered here because nothing has been merged yet. The question about differing
        // values during a merge has only YES and NO.
        EXPECT_EQ(asker.styles[0], wxYES_NO | wxCANCEL);
        const wxString& q = asker.questions[0];
        if (c.latitude) {
            EXPECT_TRUE(q.StartsWith("Error in File: file.json\nImport latitude does not match.\n\n"
                                     "Import file latitude: -35.3100\nLocal file latitude: -35.3000\n"
                                     "YES to replace local latitude"))
                << q;
        } else {
            EXPECT_TRUE(q.Contains("Import file longitude: 149.2100\nLocal file longitude: 149.2000\n"
                                   "YES to replace local longitude with imported.\nNO to keep local.\n"
                                   "CANCEL to stop import now."))
                << q;
        }
    }
}

TEST(MergeList, InsertsAtPlaceAndAppendsWithCopyright)
{
    WeatherList db, file;
    Station(db, "db.zip");
    Station(file, "file.json");
    db.copyright = "old";
    // The stored times are 2 and 4. From the file, 5 and 6 go to the end while 3 and 1 go in
    // between or in front, so one merge covers both ways.
    db.records = {Rec("02:00:00", 20), Rec("04:00:00", 40)};
    file.copyright = "new";
    file.records = {Rec("05:00:00", 50), Rec("03:00:00", 30), Rec("01:00:00", 10),
                    Rec("06:00:00", 60)};
    ASSERT_TRUE(db.MergeList(file));
    EXPECT_EQ(Temps(db), (std::vector<int>{10, 20, 30, 40, 50, 60}));
    // Taken from the file because records were added at the end, which makes the file the newer
    // source.
    EXPECT_EQ(db.copyright, "new");
    EXPECT_TRUE(db.modified);

    // Only inserts (nothing appended): the copyright stays.
    WeatherList older;
    Station(older, "older.json");
    older.copyright = "older";
    // Half past midnight lies before all the stored times, so this record can only be inserted.
    older.records = {Rec("00:30:00", 5)};
    ASSERT_TRUE(db.MergeList(older));
    EXPECT_EQ(db.copyright, "new");
    EXPECT_EQ(db.records.size(), 7u);
}

TEST(MergeList, AppendWithoutCopyrightKeepsStoredOne)
{
    WeatherList db, file;
    db.copyright = "stored";
    db.records = {Rec("01:00:00", 10)};
    file.records = {Rec("02:00:00", 20)};
    ASSERT_TRUE(db.MergeList(file));
    EXPECT_EQ(db.copyright, "stored");
}

TEST(MergeList, RepeatedTimeInOneFileIsMergedOnce)
{
    ScriptedAsker asker;
    WeatherList db, file;
    db.records = {Rec("01:00:00", 10)};
    // The first record of a time wins. 22 is skipped because 21 has just been merged for that
    // time. 99 is skipped because 10 already dealt with its time, although it differs from the
    // stored value and would otherwise cause a question.
    file.records = {Rec("02:00:00", 21), Rec("02:00:00", 22), Rec("01:00:00", 10),
                    Rec("01:00:00", 99)};
    ASSERT_TRUE(db.MergeList(file));
    EXPECT_EQ(Temps(db), (std::vector<int>{10, 21}));
    EXPECT_TRUE(asker.questions.empty());
}

TEST(MergeList, SameTimeRules)
{
    // Each setup changes two equal records. changed is the expected result and modified mark,
    // replaced tells which record survives. A stored first row gives way without a question and an
    // imported first row is ignored. A missing stored gust is filled in, but a missing imported
    // one does not erase a reading. Other differences are put to the user.
    struct Case {
        const char* what;
        std::function<void(WeatherRecord& stored, WeatherRecord& s)> setup;
        std::deque<int> answers;
        bool changed;
        bool replaced;
        size_t questions;
    } cases[] = {
        {"equal values", [](auto&, auto&) {}, {}, false, false, 0},
        {"stored first row, later file", [](auto& st, auto& s) { st.AXFfirstline = true; s.air_temp = 11; },
         {}, true, true, 0},
        {"imported first row", [](auto&, auto& s) { s.AXFfirstline = true; s.air_temp = 11; }, {},
         false, false, 0},
        {"local time differs", [](auto&, auto& s) { s.local_date_time = "other"; s.air_temp = 11; },
         {}, false, false, 0},
        {"values differ, yes", [](auto&, auto& s) { s.air_temp = 11; }, {wxYES}, true, true, 1},
        {"values differ, no", [](auto&, auto& s) { s.apparent_t = 11; }, {wxNO}, false, false, 1},
        {"gust arrives", [](auto& st, auto& s) { st.gust_kmh = -9999; s.gust_kmh = 30; }, {}, true,
         true, 0},
        {"gust lost", [](auto& st, auto& s) { s.gust_kmh = -9999; st.gust_kmh = 30; }, {}, false,
         false, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedAsker asker(c.answers);
        test::LogCapture log;
        WeatherList db, file;
        Station(file, "file.json");
        WeatherRecord stored = Rec("01:00:00", 10);
        WeatherRecord s = Rec("01:00:00", 10);
        // The mark of the imported record. It differs in the "equal values" case too, where
        // nothing changes, so the weather text is not among the values that are compared.
        s.weather = "from file";
        // Must run before the two records are copied into the lists below.
        c.setup(stored, s);
        db.records = {stored};
        file.records = {s};
        EXPECT_EQ(db.MergeList(file), c.changed);
        EXPECT_EQ(db.modified, c.changed);
        ASSERT_EQ(db.records.size(), 1u);
        EXPECT_EQ(db.records.front().weather == "from file", c.replaced);
        EXPECT_EQ(asker.questions.size(), c.questions);
        if (std::string(c.what) == "local time differs") {
            // The imported record is dropped without a question in this case, so the log is the
            // only place where the user can learn of it.
            EXPECT_TRUE(log.Contains("Imported data local time mismatch at UTC: 2024-01-31 01:00:00"));
        }
    }
}

// The messages of the program log written since offset, one a line, with
// their stamps removed and the line breaks inside them as they are stored.
std::vector<std::string> LogMessagesSince(size_t offset)
{
    // offset is a byte position from LogSize. The log may only grow in between: substr throws if
    // offset lies beyond the end.
    const std::string log = test::ReadBytes(ComLog().File.GetFullPath()).substr(offset);
    std::vector<std::string> messages;
    size_t start = 0;
    // Each message ends with a carriage return and line feed. Text after the last such pair is an
    // unfinished line and is left out.
    for (size_t end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = log.substr(start, end - start);
        // The stamp before each message takes 20 characters. A line no longer than that has no
        // message after a stamp and is kept whole, so it shows up in a failure.
        messages.push_back(line.size() > 20 ? line.substr(20) : line);
    }
    return messages;
}

// Call it just before the action under test and pass the result to LogMessagesSince, which then
// skips what earlier tests have logged.
size_t LogSize()
{
    return test::ReadBytes(ComLog().File.GetFullPath()).size();
}

TEST(ImportList, ProgramLogLines)
{
    struct Case {
        const char* what;
        std::function<void(WeatherList& db, WeatherList& file)> setup;
        std::deque<int> answers;
        // The number of lines must match exactly. An entry left empty stands for a message that
        // must be there but whose text is not compared. "Merge List" is missing from the cases
        // where the import stops at the station check or is cancelled.
        std::vector<std::string> lines;  // the messages, quoted as stored
    } cases[] = {
        {"wmo differs", [](auto&, auto& f) { f.wmo = "94000"; }, {},
         {"\"Import List\"", "\"Error in File: file.json\"",
          "\"Import WMO does not match Database file: db.zip\""}},
        {"name differs", [](auto&, auto& f) { f.name = "Sydney"; }, {},
         {"\"Import List\"", "\"Error in File: file.json\"",
          "\"Import name does not match Database file: db.zip\""}},
        {"latitude replaced", [](auto&, auto& f) { f.lat = -35.31; }, {wxYES},
         {"\"Import List\"",
          "\"Error in File: file.json\\nImport latitude does not match.\\n\\nImport file latitude: "
          "-35.3100\\nLocal file latitude: -35.3000\\n\"",
          "\"Replace with imported\"", "\"Merge List\""}},
        {"latitude kept", [](auto&, auto& f) { f.lat = -35.31; }, {wxNO},
         {"\"Import List\"", "", "\"Keep local file lat\"", "\"Merge List\""}},
        {"longitude kept, import cancelled", [](auto&, auto& f) { f.lon = 149.21; }, {wxCANCEL},
         {"\"Import List\"", "", "\"Keep local file long\""}},
        {"local time differs",
         [](auto&, auto& f) { f.records.front().local_date_time = "other"; }, {},
         {"\"Import List\"", "\"Merge List\"", "\"Error in File: file.json\"",
          "\"Imported data local time mismatch at UTC: 2024-01-31 01:00:00\""}},
        {"values differ, kept", [](auto&, auto& f) { f.records.front().air_temp = 11; }, {wxNO},
         {"\"Import List\"", "\"Merge List\"",
          "\"Error in File : file.json\\nImported data mismatch at UTC: 2024-01-31 01:00:00\\n\\n"
          "Database, AirTemp:1.0, ApparentTemp:0.0, GustKMH:20\\nImport, AirTemp:1.1, "
          "ApparentTemp:0.0, GustKMH:20\\n\"",
          "\"Keep local data\""}},
        {"values differ, replaced", [](auto&, auto& f) { f.records.front().air_temp = 11; },
         {wxYES},
         {"\"Import List\"", "\"Merge List\"", "", "\"Replace with imported\""}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedAsker asker(c.answers);
        test::LogCapture quiet;
        WeatherList db, file;
        Station(db, "db.zip");
        Station(file, "file.json");
        db.records = {Rec("01:00:00", 10)};
        file.records = {Rec("01:00:00", 10)};
        c.setup(db, file);
        // Taken after the setup, so the lines counted are those of the import alone.
        const size_t start = LogSize();
        db.ImportList(file);
        const std::vector<std::string> lines = LogMessagesSince(start);
        // Must stop the case on a difference, because the loop below uses the same index for both
        // vectors.
        ASSERT_EQ(lines.size(), c.lines.size()) << (lines.empty() ? "" : lines.back());
        for (size_t i = 0; i < lines.size(); ++i) {
            if (!c.lines[i].empty()) {
                EXPECT_EQ(lines[i], c.lines[i]) << i;
            }
        }
    }
}

TEST(MergeList, YesReplacesEveryLaterSameTimeRecordOfThatFile)
{
    // One answer only. A second question would get No, leave the third record at 30 and raise the
    // count, so the checks below would fail.
    ScriptedAsker asker({wxYES});
    WeatherList db, file;
    Station(file, "file.json");
    db.records = {Rec("01:00:00", 10), Rec("02:00:00", 20), Rec("03:00:00", 30)};
    // The first and third differ from the stored values and the second is equal. After the YES at
    // 01:00 the other two are replaced unasked, the equal one as well, which the weather text
    // "file" shows.
    file.records = {Rec("01:00:00", 15), Rec("02:00:00", 20), Rec("03:00:00", 35)};
    for (auto& r : file.records)
        r.weather = "file";
    ASSERT_TRUE(db.MergeList(file));
    EXPECT_EQ(Temps(db), (std::vector<int>{15, 20, 35}));
    for (const auto& r : db.records)
        EXPECT_EQ(r.weather, "file");
    ASSERT_EQ(asker.questions.size(), 1u);
    EXPECT_EQ(asker.styles[0], wxYES_NO);
    // Temperatures are shown in degrees: 15 and 5 tenths appear as 1.5 and 0.5. The gust is a
    // whole number and appears as it is stored.
    EXPECT_EQ(asker.questions[0],
              "Error in File : file.json\nImported data mismatch at UTC: 2024-01-31 01:00:00\n\n"
              "Database, AirTemp:1.0, ApparentTemp:0.0, GustKMH:20\n"
              "Import, AirTemp:1.5, ApparentTemp:0.5, GustKMH:20\n"
              "YES to replace Database with imported.\nNO to keep local.");

    // The standing answer lasts one merge only.
    WeatherList again;
    // The stored value is now 15, so 16 differs and is asked about again. The script has run out,
    // the answer is No and nothing changes.
    again.records = {Rec("01:00:00", 16)};
    EXPECT_FALSE(db.MergeList(again));
    EXPECT_EQ(asker.questions.size(), 2u);
}

TEST(MergeList, EmptyImportChangesNothing)
{
    WeatherList db, file;
    db.records = {Rec("01:00:00", 10)};
    // The result tells whether the list changed, not whether the merge went well, so an empty
    // import gives false without an error.
    EXPECT_FALSE(db.MergeList(file));
    EXPECT_FALSE(db.modified);
}

// The three Canberra files in every order: one record per UTC time, in
// ascending order, the same records whatever the order; importing a file
// again changes nothing and asks nothing.
TEST(ImportList, CanberraFilesInAnyOrder)
{
    struct Source {
        const char* file;
        bool axf;
    };
    std::vector<Source> sources = {{"bureau/IDN60903.94926-2024-01-31T1351.json", false},
                                   {"bureau/IDN60903.94926-2024-01-31T1721.json", false},
                                   {"bureau/IDN60903.94926-2015-07.axf", true}};
    // Has to start in ascending order: next_permutation stops once it is back at that order, so
    // the loop covers all six.
    std::vector<int> order = {0, 1, 2};
    std::vector<std::string> reference;
    do {
        SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
        ScriptedAsker asker;
        WeatherList db;
        db.wmo = "94926";
        db.name = "Canberra";
        bool firstImport = true;
        for (int index : order) {
            const Source& source = sources[size_t(index)];
            WeatherList file;
            const wxString path = test::DataPath(source.file);
            ASSERT_TRUE(source.axf ? file.LoadAXFFile(path) : file.LoadJSONFile(path));
            if (firstImport) {
                // db takes the coordinates of whichever file comes first. Without this the first
                // import would meet a difference and ask.
                db.lat = file.lat;
                db.lon = file.lon;
                firstImport = false;
            }
            EXPECT_TRUE(db.ImportList(file));
            // Cleared by hand so that the repeated import is what decides the mark: it must find
            // nothing to add or replace.
            db.modified = false;
            EXPECT_FALSE(db.ImportList(file));
            EXPECT_FALSE(db.modified);
        }
        EXPECT_TRUE(asker.questions.empty());

        std::vector<std::string> lines;
        for (const auto& r : db.records)
            lines.push_back(r.utc_date_time + "|" + r.local_date_time + "|" +
                            std::to_string(r.air_temp) + "|" + std::to_string(r.AXFfirstline));
        for (size_t i = 1; i < lines.size(); ++i)
            ASSERT_LT(lines[i - 1].substr(0, 19), lines[i].substr(0, 19)) << i;
        // 331 records in all. Either JSON file alone has 156, so the times they share are stored
        // once.
        EXPECT_EQ(lines.size(), 156u + 7u + 168u);
        // The first order sets the reference and the other five must equal it, including the
        // temperature and the first-row mark, so the choice between records of the same time may
        // not depend on which came first.
        if (reference.empty())
            reference = lines;
        else
            EXPECT_EQ(lines, reference);
    } while (std::next_permutation(order.begin(), order.end()));
}
