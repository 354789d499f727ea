// Fuzzes WeatherList::LoadAXFFile: any bytes must give a result, never a crash.
#include "FuzzSupport.h"
#include "WeatherList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInit();
    const wxString path = FuzzWriteTempFile(data, size, "axf");
    WeatherList list;
    list.LoadAXFFile(path);
    return 0;
}
