// The chart's time index: times parsed once, the displayed period found by
// binary search exactly as a pass over the records in list order finds it.
#include "ChartTimeIndex.h"
#include "DateHelpers.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

int64_t At(const char* text)
{
    return ChartTimeIndex::ParseLocal(text);
}

void AddLocal(WeatherList& list, const std::string& local)
{
    WeatherRecord r;
    r.local_date_time = local;
    r.utc_date_time = local;
    list.records.push_back(r);
}

// What a pass in list order visits: records before start skipped, the first
// record after end ends the pass; records that do not parse are skipped.
std::vector<size_t> LinearPass(const std::vector<int64_t>& times, int64_t start, int64_t end)
{
    std::vector<size_t> visited;
    for (size_t i = 0; i < times.size(); ++i) {
        if (times[i] == ChartTimeIndex::BadTime)
            continue;
        if (times[i] > end)
            break;
        if (times[i] >= start)
            visited.push_back(i);
    }
    return visited;
}

std::vector<size_t> IndexPass(const ChartTimeIndex& index, int64_t start, int64_t end)
{
    std::vector<size_t> visited;
    const auto [first, last] = index.Period(start, end);
    for (size_t i = first; i < last; ++i) {
        const auto& e = index.Entries()[i];
        if (e.seconds != ChartTimeIndex::BadTime && e.seconds >= start)
            visited.push_back(i);
    }
    return visited;
}

}  // namespace

TEST(ChartTimeIndex, ParsesEachTimeOnceAndKeepsBadTextsForOneReport)
{
    WeatherList list;
    AddLocal(list, "2024-03-01 06:00:00");
    AddLocal(list, "2024-03-01 25:30:00");
    AddLocal(list, "2024-03-01 07:00:00");
    ChartTimeIndex index;
    index.Build(list);
    ASSERT_EQ(index.Entries().size(), 3u);
    EXPECT_EQ(index.Entries()[0].seconds, At("2024-03-01 06:00:00"));
    EXPECT_EQ(index.Entries()[1].seconds, ChartTimeIndex::BadTime);
    EXPECT_EQ(index.Entries()[2].record, &list.records.back());
    ASSERT_EQ(index.BadTimes().size(), 1u);
    EXPECT_EQ(index.BadTimes()[0], "2024-03-01 25:30:00");
    EXPECT_EQ(IndexPass(index, At("2024-03-01 00:00:00"), At("2024-03-02 00:00:00")),
              (std::vector<size_t>{0, 2}));

    index.Clear();
    EXPECT_TRUE(index.Empty());
    EXPECT_TRUE(index.BadTimes().empty());
}

TEST(ChartTimeIndex, WallClockSecondsRoundTrip)
{
    const int64_t s = At("2024-02-29 23:59:30");
    EXPECT_EQ(At("2024-03-01 00:00:00") - s, 30);
    EXPECT_EQ(ChartTimeIndex::Time(s), PtimeFromString("2024-02-29 23:59:30"));
    EXPECT_EQ(At("1969-12-31 23:00:00"), -3600);
    EXPECT_TRUE(ChartTimeIndex::Time(ChartTimeIndex::BadTime).is_special());
}

TEST(ChartTimeIndex, PeriodEndsAreInclusiveAndTheHourRepeatedAtDaylightSavingEndIsKept)
{
    WeatherList list;
    for (const char* t : {"2024-04-06 23:30:00", "2024-04-07 00:00:00", "2024-04-07 02:00:00",
                          "2024-04-07 02:30:00", "2024-04-07 02:00:00", "2024-04-07 02:30:00",
                          "2024-04-07 03:00:00", "2024-04-08 00:00:00", "2024-04-08 00:30:00"})
        AddLocal(list, t);
    ChartTimeIndex index;
    index.Build(list);
    // 7 April only: the record at 00:00 of the end day is in, the next one is out.
    EXPECT_EQ(IndexPass(index, At("2024-04-07 00:00:00"), At("2024-04-08 00:00:00")),
              (std::vector<size_t>{1, 2, 3, 4, 5, 6, 7}));
    // A start inside the repeated hour: its later copy is visited again.
    EXPECT_EQ(IndexPass(index, At("2024-04-07 02:15:00"), At("2024-04-07 02:45:00")),
              (std::vector<size_t>{3, 5}));
    // An end before the start visits nothing.
    EXPECT_TRUE(IndexPass(index, At("2024-04-08 00:00:00"), At("2024-04-07 00:00:00")).empty());
}

TEST(ChartTimeIndex, BinarySearchVisitsWhatTheLinearPassVisits)
{
    std::mt19937 random(11);
    for (int round = 0; round < 200; ++round) {
        // Half-hourly times with some hours repeated and some bad texts.
        std::vector<int64_t> times;
        int64_t t = 0;
        const int count = 1 + int(random() % 120);
        for (int i = 0; i < count; ++i) {
            const unsigned roll = random() % 20;
            if (roll == 0)
                times.push_back(ChartTimeIndex::BadTime);
            else {
                t += roll == 1 ? -3600 : 1800;
                times.push_back(t);
            }
        }
        WeatherList list;
        for (const int64_t s : times) {
            if (s == ChartTimeIndex::BadTime)
                AddLocal(list, "bad");
            else
                AddLocal(list, PtimeToIsoString(ChartTimeIndex::Time(s))
                                   .utf8_string()
                                   .replace(10, 1, " "));
        }
        ChartTimeIndex index;
        index.Build(list);
        for (int probe = 0; probe < 20; ++probe) {
            const int64_t a = int64_t(random() % 80) * 900 - 7200;
            const int64_t b = a + int64_t(random() % 80) * 900;
            ASSERT_EQ(IndexPass(index, a, b), LinearPass(times, a, b))
                << "round " << round << " from " << a << " to " << b;
        }
    }
}
