// The local times of a station's records, parsed once when the station is
// loaded and kept beside the records, so that the chart finds its displayed
// period by binary search and never parses a time text while it draws.
#pragma once

#include "WeatherList.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ChartTimeIndex {
public:
    // Local wall-clock seconds of a record whose time text does not parse.
    static constexpr int64_t BadTime = INT64_MIN;

    struct Entry {
        int64_t seconds;              // local wall-clock seconds since 1970-01-01 00:00, or BadTime
        int64_t reach;                // the latest `seconds` of this entry and every one before it
        const WeatherRecord* record;  // the record, owned by the list
    };

    // Parses every record's local time. The list must outlive the index and
    // keep its records where they are (the index points at them).
    void Build(const WeatherList& list);
    void Clear();

    const std::vector<Entry>& Entries() const { return m_entries; }
    bool Empty() const { return m_entries.empty(); }
    // The time texts that did not parse, in list order.
    const std::vector<std::string>& BadTimes() const { return m_badTimes; }

    // The entries that a pass over the records from start to end visits, in
    // list order, as [first, last): the pass starts at the first record at or
    // after start and ends before the first record after end. Records inside
    // the range may still lie before start (the hour repeated when daylight
    // saving ends, a bad time): callers skip those.
    std::pair<size_t, size_t> Period(int64_t start, int64_t end) const;

    // Wall-clock seconds of a time, BadTime for a special value.
    static int64_t Seconds(const boost::posix_time::ptime& t);
    // The time of wall-clock seconds.
    static boost::posix_time::ptime Time(int64_t seconds);
    // A record's local time text as wall-clock seconds, BadTime when it does
    // not parse.
    static int64_t ParseLocal(const std::string& text);

private:
    std::vector<Entry> m_entries;
    std::vector<std::string> m_badTimes;
};
