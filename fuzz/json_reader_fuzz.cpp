// Fuzzes WeatherList::LoadJSONFile: any bytes must give a result, never a crash.
#include "FuzzSupport.h"
#include "WeatherList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzLoadFile(data, size, "json", &WeatherList::LoadJSONFile);
    return 0;
}
