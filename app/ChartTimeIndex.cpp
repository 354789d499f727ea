// The local times of a station's records, parsed once at load.
#include "ChartTimeIndex.h"

#include "DateHelpers.h"

#include <algorithm>

namespace bpt = boost::posix_time;

namespace {

const bpt::ptime& Epoch()
{
    static const bpt::ptime epoch(boost::gregorian::date(1970, 1, 1));
    return epoch;
}

}  // namespace

int64_t ChartTimeIndex::Seconds(const bpt::ptime& t)
{
    if (t.is_special())
        return BadTime;
    return (t - Epoch()).total_seconds();
}

bpt::ptime ChartTimeIndex::Time(int64_t seconds)
{
    if (seconds == BadTime)
        return bpt::ptime(bpt::not_a_date_time);
    return Epoch() + bpt::seconds(seconds);
}

int64_t ChartTimeIndex::ParseLocal(const std::string& text)
{
    return Seconds(PtimeFromString(text));
}

void ChartTimeIndex::Build(const WeatherList& list)
{
    Clear();
    m_entries.reserve(list.records.size());
    int64_t reach = BadTime;
    for (const WeatherRecord& record : list.records) {
        const int64_t seconds = ParseLocal(record.local_date_time);
        if (seconds == BadTime)
            m_badTimes.push_back(record.local_date_time);
        reach = std::max(reach, seconds);
        m_entries.push_back(Entry{seconds, reach, &record});
    }
}

void ChartTimeIndex::Clear()
{
    std::vector<Entry>().swap(m_entries);
    m_badTimes.clear();
}

std::pair<size_t, size_t> ChartTimeIndex::Period(int64_t start, int64_t end) const
{
    // `reach` never falls, so both ends are binary searches. The first record
    // after end is the first whose reach passes end; no record before the
    // first one whose reach gets to start can lie at or after start.
    const auto first = std::lower_bound(m_entries.begin(), m_entries.end(), start,
                                        [](const Entry& e, int64_t v) { return e.reach < v; });
    const auto last = std::upper_bound(first, m_entries.end(), end,
                                       [](int64_t v, const Entry& e) { return v < e.reach; });
    return {size_t(first - m_entries.begin()), size_t(last - m_entries.begin())};
}
