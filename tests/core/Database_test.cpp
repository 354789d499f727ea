// The station database file: name, exact CSV layout, zip container, safe
// replacement with the day's backup, and the reader.
#include "TestSupport.h"
#include "WeatherList.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The UTF-8 byte order mark. SaveToZip is expected to start the CSV with it, while the reader also
// has to accept text without it, as the hand-written and Windows-1252 cases show.
const std::string kBom = "\xEF\xBB\xBF";
// Names the cells of the station line that follows it. The expected text in
// WritesExactCsvInOneNamedEntry is built from it, so a change of layout has to be made here and in
// the tests that spell the line out themselves.
const std::string kHead =
    "productID,wmo,name,lat,lon\r\n";
// The 29 columns in file order. Rows in these tests are matched to them by position, so a new or
// moved column also shifts the runs of commas in the literal rows below.
const std::string kColumns =
    "local_date_time,utc_date_time,air_temp,apparent_t,dewpt,rel_hum,delta_t,wind_dir,"
    "wind_spd_kmh,wind_spd_kt,gust_kmh,gust_kt,press,press_msl,press_qnh,press_tend,cloud,"
    "cloud_base_m,cloud_oktas,cloud_type,cloud_type_id,rain_trace,sea_state,swell_dir,"
    "swell_height,swell_period,vis_km,weather,AXFfirstline\r\n";

// Writes a zip holding the given entries (name, content).
void WriteZip(const wxString& path, const std::vector<std::pair<wxString, std::string>>& entries)
{
    // The zip stream writes through the file stream, so file is declared first and destroyed last.
    wxFFileOutputStream file(path, "wb");
    wxZipOutputStream zip(file);
    for (const auto& entry : entries) {
        zip.PutNextEntry(entry.first);
        zip.Write(entry.second.data(), entry.second.size());
    }
    // Close writes the zip's central directory, without which the entries can't be listed.
    // ASSERT_TRUE needs a function returning void, and on failure it leaves just this helper, not
    // the calling test.
    ASSERT_TRUE(zip.Close());
}

// The entries of a zip: names and contents.
std::vector<std::pair<wxString, std::string>> ReadZip(const wxString& path)
{
    std::vector<std::pair<wxString, std::string>> entries;
    wxFFileInputStream file(path, "rb");
    wxZipInputStream zip(file);
    std::unique_ptr<wxZipEntry> entry;
    // reset takes ownership of each entry and frees the one before it. The comma operator then
    // tests the new pointer, which is null after the last entry.
    while (entry.reset(zip.GetNextEntry()), entry) {
        std::string content;
        char buf[4096];
        // Reads until a call delivers no bytes. Appending by LastRead instead of as a C string
        // keeps zero bytes and copes with a partly filled buffer.
        while (zip.Read(buf, sizeof buf).LastRead() > 0)
            content.append(buf, zip.LastRead());
        entries.emplace_back(entry->GetName(), content);
    }
    return entries;
}

// Gives the text of a zip with exactly one entry, and an empty string for any other number of
// entries.
std::string CsvOf(const wxString& zipPath)
{
    auto entries = ReadZip(zipPath);
    return entries.size() == 1 ? entries[0].second : std::string();
}

// A record with a value in every column. Temperatures, delta_t, pressures, rain_trace and
// swell_height are held as integers in tenths, so 253 is written as 25.3 and 10132 as 1013.2; wind
// speeds, humidity, cloud base and visibility are whole numbers. Wind and swell directions are
// compass numbers: 2 is NNE, 3 is NE, 11 is SW and 16 is NNW.
WeatherRecord FullRecord()
{
    WeatherRecord r;
    r.local_date_time = "2024-01-31 13:30:00";
    r.utc_date_time = "2024-01-31 02:30:00";
    r.air_temp = 253;
    r.apparent_t = -12;
    r.dewpt = 5;
    r.rel_hum = 41;
    r.delta_t = 108;
    r.wind_dir = 2;  // NNE
    r.wind_spd_kmh = 19;
    r.wind_spd_kt = 10;
    r.gust_kmh = 28;
    r.gust_kt = 15;
    r.press = 10132;
    r.press_msl = 10135;
    r.press_qnh = 10130;
    r.press_tend = "F";
    r.cloud = "Partly cloudy";
    r.cloud_base_m = 1410;
    r.cloud_oktas = 5;
    r.cloud_type = "Towering Cumulus";
    r.cloud_type_id = 7;
    r.rain_trace = 102;
    // The entity is stored and written as it stands; the CSV is expected to hold the same
    // characters, not a decoded less-than sign.
    r.sea_state = "&lt;0.1";
    r.swell_dir = 16;  // NNW
    r.swell_height = 10;
    r.swell_period = 8;
    r.vis_km = 10;
    r.weather = "Fine";
    r.AXFfirstline = true;
    return r;
}

// A sparse record: one time text used for both clocks, and an air temperature in tenths. The
// remaining fields keep their defaults, which is how the tests get empty cells.
WeatherRecord Record(const std::string& utc, int16_t air)
{
    WeatherRecord r;
    r.utc_date_time = utc;
    r.local_date_time = utc;
    r.air_temp = air;
    return r;
}

void FillStation(WeatherList& list)
{
    list.copyright = "Copyright \"BoM\"";
    list.history_product = "IDN60903";
    list.wmo = "94926";
    list.name = "Canberra";
    list.lat = -35.3;
    list.lon = 149.2;
}

// Counts the files directly in the folder. wxDIR_FILES without wxDIR_DIRS keeps the search out of
// subfolders, and an empty pattern matches any name.
size_t FilesIn(const wxString& folder)
{
    wxArrayString files;
    return wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES);
}

}  // namespace

TEST(DatabaseFileName, BuildsValidNameFromArgumentsOrOwnStation)
{
    WeatherList list;
    list.wmo = "94926";
    list.name = "Canberra";
    // Arguments take precedence over the list's own station. Spaces become underscores, and the
    // result has no extension.
    EXPECT_EQ(list.DatabaseFileName("94786", "Port Macquarie Airport"),
              "Nimbrel-94786-Port_Macquarie_Airport");
    // An empty argument falls back to the list's own value, separately for number and name, as the
    // next check shows by replacing the name alone. Hyphens inside a name are kept.
    EXPECT_EQ(list.DatabaseFileName("", ""), "Nimbrel-94926-Canberra");
    EXPECT_EQ(list.DatabaseFileName("", "Sydney - Observatory Hill"),
              "Nimbrel-94926-Sydney_-_Observatory_Hill");
}

TEST(SaveToZip, WritesExactCsvInOneNamedEntry)
{
    test::TempDir dir;
    WeatherList list;
    FillStation(list);
    list.records.push_back(FullRecord());
    // -9999 marks a missing number and "-" a missing text. Both must come out as empty cells, so
    // this row has nothing between its two times and the final 0.
    list.records.push_back(Record("2024-01-31 03:00:00", -9999));
    list.records.back().weather = "-";
    // The zip's own name differs from the station name on purpose: the entry inside must be named
    // after the station, not after the zip.
    const wxString path = dir.File("export-under-another-name.zip");
    ASSERT_TRUE(list.SaveToZip(path));

    auto entries = ReadZip(path);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, "Nimbrel-94926-Canberra.csv");
    // Spelled out byte by byte because the layout is fixed: CR LF line ends, quoted text with
    // inner quotes doubled, coordinates with four decimals and tenths with one. The second row has
    // 26 empty cells, for columns 3 to 28.
    const std::string expected =
        kBom + "//Copyright=\"Copyright \"\"BoM\"\"\"\r\n" + kHead +
        "\"IDN60903\",\"94926\",\"Canberra\",-35.3000,149.2000\r\n" + kColumns +
        "\"2024-01-31 13:30:00\",\"2024-01-31 02:30:00\",25.3,-1.2,0.5,41,10.8,\"NNE\",19,10,28,15,"
        "1013.2,1013.5,1013.0,\"F\",\"Partly cloudy\",1410,5,\"Towering Cumulus\",7,10.2,"
        "\"&lt;0.1\",\"NNW\",1.0,8,10,\"Fine\",1\r\n"
        "\"2024-01-31 03:00:00\",\"2024-01-31 03:00:00\",,,,,,,,,,,,,,,,,,,,,,,,,,,0\r\n";
    EXPECT_EQ(entries[0].second, expected);
    EXPECT_FALSE(list.modified);
}

TEST(SaveToZip, NumbersIgnoreTheUserLocale)
{
    // Copied into a string because a later setlocale call may overwrite the text its returned
    // pointer refers to.
    const std::string previous = setlocale(LC_NUMERIC, nullptr);
    // Systems spell the locale name differently, so two forms are tried. A failed setlocale leaves
    // the locale as it was, so skipping here needs no restoring.
    if (!setlocale(LC_NUMERIC, "de_DE.UTF-8") && !setlocale(LC_NUMERIC, "de_DE.utf8"))
        GTEST_SKIP() << "no German locale installed";
    test::TempDir dir;
    WeatherList list;
    FillStation(list);
    list.records.push_back(FullRecord());
    // The results are kept in variables and asserted after the locale is restored. An ASSERT at
    // this point would leave the test with the German locale still set for the tests that follow.
    const bool saved = list.SaveToZip(dir.File("a.zip"));
    WeatherList loaded;
    const bool read = loaded.LoadFromZip(dir.File("a.zip"));
    setlocale(LC_NUMERIC, previous.c_str());
    ASSERT_TRUE(saved);
    ASSERT_TRUE(read);
    const std::string csv = CsvOf(dir.File("a.zip"));
    // With a German decimal comma, -35,3000 would read as two cells and shift the rest of the
    // line, so the point must be written whatever LC_NUMERIC says.
    EXPECT_NE(csv.find("-35.3000,149.2000\r\n"), std::string::npos);
    EXPECT_NE(csv.find(",25.3,-1.2,0.5,"), std::string::npos);
    // The reader ran under the German locale too; a parser that follows the locale would stop at
    // the point and give -35.
    EXPECT_DOUBLE_EQ(loaded.lat, -35.3);
    EXPECT_EQ(loaded.records.front().press, 10132);
}

TEST(SaveToZip, ZipPassesUnzipTest)
{
    if (std::system("command -v unzip > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "unzip is not installed";
    test::TempDir dir;
    WeatherList list;
    FillStation(list);
    // One record per half hour. For i = 51 the day is 1 + 1 = 2, the hour 3 / 2 = 1 and the minute
    // 30, giving 2024-01-02 01:30. The modulo 28 keeps the day valid, at the price of times
    // repeating from i = 1344 on.
    for (int i = 0; i < 2000; ++i)
        list.records.push_back(Record(wxString::Format("2024-01-%02d %02d:%02d:00", 1 + i / 48 % 28,
                                                       i % 48 / 2, i % 2 * 30).ToStdString(),
                                      static_cast<int16_t>(i % 300)));
    const wxString path = dir.File("a.zip");
    ASSERT_TRUE(list.SaveToZip(path));
    // An independent program checks the container, checksums included. The single quotes keep
    // spaces in the temporary path from splitting the argument.
    const std::string command = "unzip -tq '" + path.ToStdString() + "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(SaveToZip, FailsWhenFileCannotBeCreated)
{
    test::TempDir dir;
    WeatherList list;
    FillStation(list);
    list.records.push_back(FullRecord());
    // The parent folder doesn't exist, so the output file can't be opened, and this must come back
    // as false.
    EXPECT_FALSE(list.SaveToZip(dir.File("no-such-folder/a.zip")));
}

TEST(LoadFromZip, ReadsBackEveryFieldAndSavesTheSameBytes)
{
    test::TempDir dir;
    WeatherList list;
    FillStation(list);
    // Holds the text that is hardest to carry through a CSV: quotes, commas, line breaks inside a
    // cell and non-ASCII characters. Its unset numbers check that empty cells return as -9999.
    WeatherRecord odd = Record("2024-01-31 04:00:00", 0);
    odd.weather = "Rain \xC2\xB0 \"heavy\", then\nclearing";  // degree sign, quotes, comma, LF
    odd.cloud = "two\r\nlines";                                 // CR LF is kept as one line break
    odd.press_tend = "lone\rCR";
    odd.wind_dir = 1;
    list.records.push_back(FullRecord());
    list.records.push_back(odd);
    const wxString first = dir.File("first.zip");
    ASSERT_TRUE(list.SaveToZip(first));

    WeatherList loaded;
    ASSERT_TRUE(loaded.LoadFromZip(first));
    EXPECT_EQ(loaded.copyright, list.copyright);
    EXPECT_EQ(loaded.history_product, "IDN60903");
    EXPECT_EQ(loaded.wmo, "94926");
    EXPECT_EQ(loaded.name, "Canberra");
    EXPECT_DOUBLE_EQ(loaded.lat, -35.3);
    EXPECT_DOUBLE_EQ(loaded.lon, 149.2);
    // A successful load records where the list came from and leaves it unmodified.
    EXPECT_EQ(loaded.file_path, first);
    EXPECT_FALSE(loaded.modified);
    ASSERT_EQ(loaded.records.size(), 2u);

    const WeatherRecord& a = loaded.records.front();
    const WeatherRecord e = FullRecord();
    EXPECT_EQ(a.local_date_time, e.local_date_time);
    EXPECT_EQ(a.utc_date_time, e.utc_date_time);
    EXPECT_EQ(a.air_temp, e.air_temp);
    EXPECT_EQ(a.apparent_t, e.apparent_t);
    EXPECT_EQ(a.dewpt, e.dewpt);
    EXPECT_EQ(a.rel_hum, e.rel_hum);
    EXPECT_EQ(a.delta_t, e.delta_t);
    EXPECT_EQ(a.wind_dir, e.wind_dir);
    EXPECT_EQ(a.wind_spd_kmh, e.wind_spd_kmh);
    EXPECT_EQ(a.wind_spd_kt, e.wind_spd_kt);
    EXPECT_EQ(a.gust_kmh, e.gust_kmh);
    EXPECT_EQ(a.gust_kt, e.gust_kt);
    EXPECT_EQ(a.press, e.press);
    EXPECT_EQ(a.press_msl, e.press_msl);
    EXPECT_EQ(a.press_qnh, e.press_qnh);
    EXPECT_EQ(a.press_tend, e.press_tend);
    EXPECT_EQ(a.cloud, e.cloud);
    EXPECT_EQ(a.cloud_base_m, e.cloud_base_m);
    EXPECT_EQ(a.cloud_oktas, e.cloud_oktas);
    EXPECT_EQ(a.cloud_type, e.cloud_type);
    EXPECT_EQ(a.cloud_type_id, e.cloud_type_id);
    EXPECT_EQ(a.rain_trace, e.rain_trace);
    EXPECT_EQ(a.sea_state, e.sea_state);
    EXPECT_EQ(a.swell_dir, e.swell_dir);
    EXPECT_EQ(a.swell_height, e.swell_height);
    EXPECT_EQ(a.swell_period, e.swell_period);
    EXPECT_EQ(a.vis_km, e.vis_km);
    EXPECT_EQ(a.weather, e.weather);
    EXPECT_TRUE(a.AXFfirstline);

    const WeatherRecord& b = loaded.records.back();
    EXPECT_EQ(b.weather, odd.weather);
    // CR LF inside a cell comes back as LF, while the lone CR in press_tend survives unchanged.
    EXPECT_EQ(b.cloud, "two\nlines");
    EXPECT_EQ(b.press_tend, odd.press_tend);
    EXPECT_EQ(b.wind_dir, 1);
    // Never set in odd, so written as an empty cell and read back as the missing marker instead of
    // 0.
    EXPECT_EQ(b.apparent_t, -9999);
    EXPECT_EQ(b.vis_km, -9999);
    EXPECT_FALSE(b.AXFfirstline);

    const wxString second = dir.File("second.zip");
    ASSERT_TRUE(loaded.SaveToZip(second));
    // Compares the CSV text and not the zip files, since a zip also stores entry times. The loaded
    // cloud text has LF where the original had CR LF, so equality also requires the writer to give
    // both forms the same bytes.
    EXPECT_EQ(CsvOf(second), CsvOf(first));
}

// Large enough that records, and texts spanning lines, cross the reader's
// block boundaries.
TEST(LoadFromZip, LargeDatabaseWithMultiLineTextsRoundTrips)
{
    test::TempDir dir;
    WeatherList list;
    FillStation(list);
    for (int i = 0; i < 6000; ++i) {
        WeatherRecord r = FullRecord();
        char time[32];
        // Month changes every 1440 records and the day stays within 28, so each text is a valid
        // date. Some times repeat (i = 0 and i = 1344 are both 2024-01-01 00:00), which does no
        // harm because records are compared by position.
        std::snprintf(time, sizeof time, "2024-%02d-%02d %02d:%02d:00", 1 + i / 1440, 1 + i / 48 % 28,
                      i % 48 / 2, i % 2 * 30);
        r.utc_date_time = time;
        // Runs from -100 to 299, that is -10.0 to 29.9 degrees, so negative values and zero are
        // covered.
        r.air_temp = static_cast<int16_t>(i % 400 - 100);
        // Every seventh record gets a text of 0 to 299 letters followed by quotes and an empty
        // line. The changing length moves these to ever different offsets relative to the block
        // ends.
        if (i % 7 == 0)
            r.weather = std::string(size_t(i % 300), 'x') + "\nline \"two\"\n\nend";
        list.records.push_back(r);
    }
    const wxString first = dir.File("big.zip");
    ASSERT_TRUE(list.SaveToZip(first));
    WeatherList loaded;
    ASSERT_TRUE(loaded.LoadFromZip(first));
    // Must be an ASSERT: the loop below advances a in step with the loaded records and would run
    // past the end if the counts differed.
    ASSERT_EQ(loaded.records.size(), list.records.size());
    auto a = list.records.begin();
    for (const WeatherRecord& b : loaded.records) {
        // ASSERT stops at the first difference, since one misplaced record would otherwise report
        // thousands.
        ASSERT_EQ(b.utc_date_time, a->utc_date_time);
        ASSERT_EQ(b.air_temp, a->air_temp);
        ASSERT_EQ(b.weather, a->weather);
        ASSERT_TRUE(b.AXFfirstline);
        ++a;
    }
    const wxString second = dir.File("again.zip");
    ASSERT_TRUE(loaded.SaveToZip(second));
    EXPECT_EQ(CsvOf(second), CsvOf(first));
}

// The reader takes the text in blocks of 256 KiB: a CR LF pair, and a quoted
// line break, split by a block's end.
TEST(LoadFromZip, LineEndsSplitAtBlockBoundary)
{
    // Has to equal the reader's block size. If that changes, the cases below still pass but no
    // longer put a split where they mean to.
    const size_t block = 256 * 1024;
    const std::string head = kBom + "productID,wmo,name,lat,lon\r\n\"P\",\"1\",\"N\",0,0\r\n" + kColumns;
    const std::string row = "\"t\",\"u\",1.0,,,,,,,,,,,,,,,,,,,,,,,,,\"Fine\",0\r\n";
    // Each case builds one row that straddles the end of the first block: splitAfter supplies the
    // block's last bytes and rest begins the next block. The first two cases end the row after
    // weather, leaving out the last cell.
    struct Case {
        const char* what;
        std::string splitAfter;  // the text whose last byte ends the first block
        std::string rest;
    } cases[] = {
        {"CR of CR LF", "\"\r", "\n"},
        {"inside quoted line break", "a\r", "\nb\"\r\n"},
        {"between quote and comma", "a\"", ",0\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        std::string csv = head;
        // Fills the block with 46-byte rows until 201 to 246 bytes are left. That leaves room for
        // the 36 bytes of start and the two of splitAfter, so the unsigned subtraction for pad
        // can't wrap.
        while (csv.size() + row.size() < block - 200)
            csv += row;
        const std::string start = "\"t\",\"v\",2.0,,,,,,,,,,,,,,,,,,,,,,,,,";
        // pad covers the opening quote and the x letters, hence pad - 1 letters. With 240 bytes
        // left, pad is 240 - 36 - 2 = 202, which makes 201 letters.
        const size_t pad = block - csv.size() - start.size() - c.splitAfter.size();
        std::string last = start + "\"" + std::string(pad - 1, 'x');
        csv += last + c.splitAfter;
        // Guards the arithmetic: one byte off and the test would no longer split the text at the
        // intended place.
        ASSERT_EQ(csv.size(), block);
        csv += c.rest + row + row;
        const wxString path = dir.File("split.zip");
        WriteZip(path, {{"split.csv", csv}});
        WeatherList list;
        ASSERT_TRUE(list.LoadFromZip(path));
        // The utc text "v" marks the split row; the filler rows have "u".
        auto it = std::find_if(list.records.begin(), list.records.end(),
                               [](const WeatherRecord& r) { return r.utc_date_time == "v"; });
        ASSERT_NE(it, list.records.end());
        const std::string weather = it->weather;
        // Cuts off the x letters and compares what follows them. A text that is too short is
        // compared whole, because substr would throw for a start beyond its end.
        EXPECT_EQ(weather.size() >= pad - 1 ? weather.substr(pad - 1) : weather,
                  std::string(c.what) == "CR of CR LF"                ? ""
                  : std::string(c.what) == "inside quoted line break" ? "a\nb"
                                                                      : "a");
        // The split row must be followed by exactly the two trailing rows. A CR LF pair counted as
        // two line ends, or a quote lost at the boundary, could add or swallow a row.
        EXPECT_EQ(std::next(it), std::prev(list.records.end(), 2));
        EXPECT_EQ(list.records.back().weather, "Fine");
    }
}

// A byte that is not UTF-8 far into the text (after many blocks were read as
// UTF-8): the whole text is read again as Windows-1252.
TEST(LoadFromZip, LateNonUtf8ByteDecodesWholeTextAsWindows1252)
{
    test::TempDir dir;
    std::string csv = "productID,wmo,name,lat,lon\r\n\"P\",\"1\",\"Cafe\",1.5,2.5\r\n" + kColumns;
    // 8000 rows come to more than 400,000 bytes, so the last row lies beyond the first
    // 262,144-byte block and rows have already been read as UTF-8 when the bad byte turns up.
    for (int i = 0; i < 8000; ++i)
        csv += "\"t\",\"u" + std::to_string(100000 + i) + "\",1.0,,,,,,,,,,,,,,,,,,,,,,,,,\"Fine\",0\r\n";
    // A lone 0x80 can't occur in UTF-8. The space behind it also ends the hex escape, which would
    // otherwise take in the 5.
    csv += "\"t\",\"z\",2.0,,,,,,,,,,,,,,,,,,,,,,,,,\"\x80 5\",0\r\n";
    const wxString path = dir.File("late.zip");
    WriteZip(path, {{"late.csv", csv}});
    WeatherList list;
    ASSERT_TRUE(list.LoadFromZip(path));
    EXPECT_EQ(list.name, "Cafe");
    EXPECT_EQ(list.history_product, "P");
    EXPECT_DOUBLE_EQ(list.lon, 2.5);
    // Reading again must start from an empty list; records kept from the first pass would push the
    // count beyond 8001.
    ASSERT_EQ(list.records.size(), 8001u);
    // Byte 0x80 is the euro sign in Windows-1252, held in memory as its three UTF-8 bytes.
    EXPECT_EQ(list.records.back().weather, "\xE2\x82\xAC 5");  // euro sign
}

TEST(LoadFromZip, FindsCsvEntryByPatternAndReadsHandWrittenLines)
{
    // No copyright line, blank lines, a quoted rain_trace, a missing last cell,
    // a name that is no compass point, Windows-1252 text.
    test::TempDir dir;
    // Also mixes quoted and bare cells, and CR LF with plain LF. The byte 0xB0 alone is not valid
    // UTF-8, so this text too has to be read as Windows-1252.
    const std::string csv =
        "productID,wmo,name,lat,lon\r\n"
        "IDN60903,94926,Canberra,-35.3,149.2\r\n" +
        kColumns +
        "\r\n"
        "\"2024-01-31 13:00:00\",\"2024-01-31 02:00:00\",12.25,,,50,,\"n\",,,,,,,,,,,,,,\"0.4\",,"
        "\"SW\",,,,\"Fine \xB0\"\n"
        "\n"
        "2024-01-31 13:30:00,2024-01-31 02:30:00,-3000.5,-3000,,,,NE,,,,,,,,,,,,,,abc,,,,,,,0\n";
    const wxString path = dir.File("renamed by user.zip");
    // The zip's name matches neither entry, so the reader has to search, and the text file listed
    // first must be passed over.
    WriteZip(path, {{"readme.txt", "not this"}, {"Nimbrel-94926-Canberra.csv", csv}});

    WeatherList list;
    list.copyright = "kept";
    ASSERT_TRUE(list.LoadFromZip(path));
    EXPECT_EQ(list.copyright, "kept");
    EXPECT_EQ(list.wmo, "94926");
    ASSERT_EQ(list.records.size(), 2u);
    const WeatherRecord& a = list.records.front();
    // 12.25 is 122.5 tenths, and the half rounds up to 123.
    EXPECT_EQ(a.air_temp, 123);
    EXPECT_EQ(a.rel_hum, 50);
    // Compass names are matched with their case: "n" is not accepted as N and counts as missing.
    EXPECT_EQ(a.wind_dir, -9999);
    // A quoted number is read like a bare one, 0.4 giving 4 tenths.
    EXPECT_EQ(a.rain_trace, 4);
    EXPECT_EQ(a.swell_dir, 11);
    EXPECT_EQ(a.weather, "Fine \xC2\xB0");
    // A missing last cell counts as true; the second row has an explicit 0 and gives false.
    EXPECT_TRUE(a.AXFfirstline);
    const WeatherRecord& b = list.records.back();
    // -3000.5 lies below the accepted range and becomes missing, whereas -3000 in the next cell is
    // still accepted as -30000 tenths.
    EXPECT_EQ(b.air_temp, -9999);
    EXPECT_EQ(b.apparent_t, -30000);
    EXPECT_EQ(b.wind_dir, 3);
    // Text that is no number gives the missing marker, not 0.
    EXPECT_EQ(b.rain_trace, -9999);
    EXPECT_FALSE(b.AXFfirstline);
    // The CSV has no column for first_utc or rain_rate, so loading has to leave both in a proper
    // state by itself.
    EXPECT_TRUE(list.first_utc.IsValid());
    EXPECT_EQ(list.records.back().rain_rate, -9999);
}

TEST(LoadFromZip, PrefersEntryNamedAfterTheZip)
{
    test::TempDir dir;
    // Builds a small file whose station name tells which entry was read. Its row stops after three
    // cells, which the reader accepts.
    auto csvOf = [](const char* name) {
        return kBom + "productID,wmo,name,lat,lon\r\n\"P\",\"1\",\"" + name + "\",0,0\r\n" +
               kColumns + "\"t\",\"u\",1.0\r\n";
    };
    const wxString path = dir.File("Nimbrel-1-B.zip");
    // The wanted entry comes second, so a reader that simply took the first CSV would return "A".
    WriteZip(path, {{"Nimbrel-1-A.csv", csvOf("A")}, {"Nimbrel-1-B.csv", csvOf("B")}});
    WeatherList list;
    ASSERT_TRUE(list.LoadFromZip(path));
    EXPECT_EQ(list.name, "B");
}

TEST(LoadFromZip, Failures)
{
    test::TempDir dir;
    const std::string station = "productID,wmo,name,lat,lon\r\n\"IDN60903\",\"94926\",\"Canberra\",0,0\r\n";
    const std::string row = "\"2024-01-31 13:00:00\",\"2024-01-31 02:00:00\",1.0\r\n";
    WriteZip(dir.File("ok.zip"), {{"x.csv", station + kColumns + row}});
    // A valid station and column line followed by blank lines, so the file is well formed but
    // holds no records.
    WriteZip(dir.File("nodata.zip"), {{"x.csv", station + kColumns + "\r\n\r\n"}});
    WriteZip(dir.File("nocsv.zip"), {{"x.txt", station + kColumns + row}});
    // Starts with the signature of a zip's local file header, so looking at the first bytes alone
    // wouldn't rule it out.
    test::WriteBytes(dir.File("garbage.zip"), "PK\x03\x04 not really a zip");
    {
        // A zip's directory of entries is at its end, so half the file lacks it even though the
        // first entry's header is intact.
        std::string whole = test::ReadBytes(dir.File("ok.zip"));
        test::WriteBytes(dir.File("truncated.zip"), whole.substr(0, whole.size() / 2));
    }

    // product, wmo and name are set on the list before loading and must agree with the file. An
    // empty one is not compared, so each mismatch row brings out a single error.
    struct Case {
        const char* file;
        const char* product;
        const char* wmo;
        const char* name;
        std::vector<wxString> errors;  // "@" stands for the zip's path
    } cases[] = {
        {"missing.zip", "", "", "", {"Error - File not found: @"}},
        {"ok.zip", "IDV60801", "", "", {"Mismatched product ID in zip file."}},
        {"ok.zip", "", "94000", "", {"Mismatched WMO in zip file."}},
        {"ok.zip", "", "94926", "Sydney", {"Mismatched name in zip file."}},
        {"nodata.zip", "", "", "", {"No data entries in zip file:\n@\n"}},
        // The search found nothing: nothing after the colon, and none of the
        // toolkit's own zip messages beside the program's.
        {"nocsv.zip", "", "", "", {"Error - File not found: "}},
        {"garbage.zip", "", "", "", {"Error - File not found: "}},
        {"truncated.zip", "", "", "", {"Error - File not found: "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.product + c.wmo + c.name);
        // Created before the load so that it catches the toolkit's messages as well as the
        // program's.
        test::LogCapture log;
        WeatherList list;
        list.history_product = c.product;
        list.wmo = c.wmo;
        list.name = c.name;
        // Leftovers from an earlier load. Each failure must clear them, so a caller can't mistake
        // old records for the contents of the requested file.
        list.records.push_back(Record("x", 1));
        list.file_path = "old";
        list.modified = true;
        EXPECT_FALSE(list.LoadFromZip(dir.File(c.file)));
        EXPECT_TRUE(list.records.empty());
        EXPECT_TRUE(list.file_path.empty());
        EXPECT_FALSE(list.modified);
        EXPECT_FALSE(list.first_utc.IsValid());
        // Joining the messages with a separator compares number, order and wording at once, so one
        // extra message fails the case.
        wxString expected, errors;
        for (wxString text : c.errors) {
            text.Replace("@", dir.File(c.file));
            expected << text << "|";
        }
        for (const wxString& text : log.Errors())
            errors << text << "|";
        EXPECT_EQ(errors.utf8_string(), expected.utf8_string());
    }
}

TEST(SaveDatabase, EmptyListWritesNothingAndClearsModified)
{
    test::TempDir dir;
    test::LogCapture log;
    WeatherList list;
    FillStation(list);
    list.modified = true;
    // Nothing to save counts as a failure, yet modified is cleared; a failed write, tested further
    // down, keeps it set.
    EXPECT_FALSE(list.SaveDatabase(dir.Path()));
    EXPECT_FALSE(list.modified);
    auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Found no weather data to save in database.");
    // The specific reason comes first, then the general message, which ends without a path.
    EXPECT_EQ(errors[1], "Error saving Database zip ");
    EXPECT_EQ(FilesIn(dir.Path()), 0u);
}

TEST(SaveDatabase, SortsDropsRepeatedTimesAndLeavesNoTemporaryFile)
{
    test::TempDir dir;
    WeatherList list;
    FillStation(list);
    // Out of order, and with 03:00 twice at different temperatures, so the result shows which of
    // the two is kept.
    list.records.push_back(Record("2024-01-31 03:00:00", 30));
    list.records.push_back(Record("2024-01-31 01:00:00", 10));
    list.records.push_back(Record("2024-01-31 03:00:00", 31));
    list.records.push_back(Record("2024-01-31 02:00:00", 20));
    list.modified = true;
    ASSERT_TRUE(list.SaveDatabase(dir.Path()));
    EXPECT_FALSE(list.modified);
    // One file means that no temporary file remains, and that a first save with nothing to replace
    // makes no backup.
    EXPECT_EQ(FilesIn(dir.Path()), 1u);

    WeatherList loaded;
    ASSERT_TRUE(loaded.LoadFromZip(dir.File("Nimbrel-94926-Canberra.zip")));
    std::vector<int> temps;
    for (const auto& r : loaded.records)
        temps.push_back(r.air_temp);
    // Ascending by time, and of the two 03:00 records the one added first stays: 30, not 31.
    EXPECT_EQ(temps, (std::vector<int>{10, 20, 30}));
    // Sorting and dropping also change the list in memory, from four records to three, not just
    // the file.
    EXPECT_EQ(list.records.size(), 3u);
}

TEST(SaveDatabase, KeepsTheDaysFirstVersionAsBackup)
{
    test::TempDir dir;
    const wxString database = dir.File("Nimbrel-94926-Canberra.zip");
    const wxString backup = dir.File("Nimbrel-94926-Canberra.bak");
    WeatherList list;
    FillStation(list);
    list.records.push_back(Record("2024-01-31 01:00:00", 10));
    ASSERT_TRUE(list.SaveDatabase(dir.Path()));
    EXPECT_FALSE(wxFileExists(backup));

    // Written yesterday: the first save today keeps it as the backup.
    const std::string yesterdays = test::ReadBytes(database);
    wxDateTime yesterday = wxDateTime::Now() - wxDateSpan::Day();
    // SetTimes takes access, modification and creation time; null leaves a time alone. Setting the
    // modification time back makes the database look like yesterday's without waiting a day.
    ASSERT_TRUE(wxFileName(database).SetTimes(nullptr, &yesterday, nullptr));
    // An existing backup must give way to yesterday's database, not block the save.
    test::WriteBytes(backup, "an older backup");
    list.records.push_back(Record("2024-01-31 02:00:00", 20));
    ASSERT_TRUE(list.SaveDatabase(dir.Path()));
    // The backup has to be the old file byte for byte, so the zip is carried over and not written
    // anew.
    EXPECT_EQ(test::ReadBytes(backup), yesterdays);
    EXPECT_NE(test::ReadBytes(database), yesterdays);

    // A second save on the same day replaces only the database.
    list.records.push_back(Record("2024-01-31 03:00:00", 30));
    // The database now dates from today, so it isn't copied over the backup. Otherwise the second
    // save would replace yesterday's state with this morning's.
    ASSERT_TRUE(list.SaveDatabase(dir.Path()));
    EXPECT_EQ(test::ReadBytes(backup), yesterdays);
    WeatherList loaded;
    ASSERT_TRUE(loaded.LoadFromZip(database));
    EXPECT_EQ(loaded.records.size(), 3u);
    // Database and backup, with no temporary file left by any of the three saves.
    EXPECT_EQ(FilesIn(dir.Path()), 2u);
}

TEST(SaveDatabase, FailureKeepsDatabaseAndModifiedFlag)
{
    test::TempDir dir;
    WeatherList list;
    FillStation(list);
    list.records.push_back(Record("2024-01-31 01:00:00", 10));
    list.modified = true;
    test::LogCapture log;
    EXPECT_FALSE(list.SaveDatabase(dir.File("missing-folder")));
    // The flag stays set because the records have not reached the disk, so a later save can still
    // pick them up.
    EXPECT_TRUE(list.modified);
    EXPECT_TRUE(log.Contains("Error saving Database zip "));
}

TEST(LoadDatabase, KeepsLoadedStationAndSavesModifiedListBeforeSwitching)
{
    test::TempDir dir;
    WeatherList canberra;
    FillStation(canberra);
    canberra.records.push_back(Record("2024-01-31 01:00:00", 10));
    ASSERT_TRUE(canberra.SaveDatabase(dir.Path()));

    WeatherList list;
    // Both are filled in by LoadDatabase: path with the station's zip, exists with whether that
    // file was found.
    wxString path;
    bool exists = false;
    ASSERT_TRUE(list.LoadDatabase(dir.Path(), "94926", "Canberra", path, exists));
    EXPECT_TRUE(exists);
    EXPECT_EQ(path, dir.File("Nimbrel-94926-Canberra.zip"));
    EXPECT_EQ(list.database_folder, dir.Path());
    ASSERT_EQ(list.records.size(), 1u);

    // Already loaded: the file is not read again.
    test::WriteBytes(path, "damaged");
    list.records.push_back(Record("2024-01-31 02:00:00", 20));
    list.modified = true;
    ASSERT_TRUE(list.LoadDatabase(dir.Path(), "94926", "Canberra", path, exists));
    EXPECT_EQ(list.records.size(), 2u);

    // Another station: the modified list is saved first, then the new
    // station (without database) leaves an empty list carrying its identity.
    EXPECT_FALSE(list.LoadDatabase(dir.Path(), "94941", "Batemans Bay", path, exists));
    EXPECT_FALSE(exists);
    EXPECT_TRUE(list.records.empty());
    EXPECT_EQ(list.wmo, "94941");
    EXPECT_EQ(list.name, "Batemans Bay");
    WeatherList reloaded;
    // The damaged file is a valid zip again with both records, which proves that the switch wrote
    // the modified list before emptying it.
    ASSERT_TRUE(reloaded.LoadFromZip(dir.File("Nimbrel-94926-Canberra.zip")));
    EXPECT_EQ(reloaded.records.size(), 2u);
}
