// Station database reader: arbitrary bytes as a station zip.
#include "FuzzSupport.h"
#include "WeatherList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInit();
    const wxString path = FuzzWriteTempFile(data, size, "zip");
    WeatherList list;
    if (list.LoadFromZip(path)) {
        // Whatever loaded must save again.
        list.SaveToZip(path + ".out.zip");
    }
    return 0;
}
