// Column naming of AXF headers: a header of many repeated names must cost
// time in proportion to its length.
#include "AxfTable.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_AxfHeaderOfRepeatedNames(benchmark::State& state)
{
    std::string header;
    for (int64_t i = 0; i < state.range(0); ++i)
        header += "a,";
    const wxString line = wxString::FromUTF8(header);
    for (auto _ : state) {
        AxfTable table;
        table.SetHeader(line);
        benchmark::DoNotOptimize(table.ColumnNames.size());
    }
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_AxfHeaderOfRepeatedNames)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
