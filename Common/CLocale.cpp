// C-locale number formatting and parsing.
#include "CLocale.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <locale.h>
#include <vector>

namespace {

// Formats and parses numbers independently of the user's locale, using one shared C locale handle
// that is created on first use and kept until the program ends. The parsers pass the handle
// straight to the C library, while formatting goes through VFormat, which switches the thread's
// locale because vsnprintf takes no handle.
locale_t CLocaleHandle()
{
    static const locale_t handle = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return handle;
}

// Switches the calling thread to the C locale for its lifetime.
class ScopedCLocale {
public:
    // Affects the calling thread alone; the destructor puts the old locale back on every way out
    // of the scope.
    ScopedCLocale() : m_previous(uselocale(CLocaleHandle())) {}
    ~ScopedCLocale() { uselocale(m_previous); }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t m_previous;
};

std::string VFormat(const char* format, va_list args)
{
    ScopedCLocale c;
    char buffer[256];
    va_list copy;
    // The first vsnprintf uses up its argument list, so it gets a copy and args stays fresh for a
    // second pass. That pass is needed from 256 characters on, as the buffer must also hold the
    // terminator.
    va_copy(copy, args);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    if (n < 0)
        return std::string();
    if (static_cast<size_t>(n) < sizeof buffer)
        return std::string(buffer, static_cast<size_t>(n));
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, args);
    return std::string(big.data(), static_cast<size_t>(n));
}

}  // namespace

std::string CFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = VFormat(format, args);
    va_end(args);
    return text;
}

wxString CFormatW(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = VFormat(format, args);
    va_end(args);
    return wxString::FromUTF8(text.data(), text.size());
}

double CStrToD(const char* text, char** end)
{
    return strtod_l(text, end, CLocaleHandle());
}

double CStrToD(const wchar_t* text, wchar_t** end)
{
    return wcstod_l(text, end, CLocaleHandle());
}

long CStrToL(const char* text, char** end, int base)
{
    return strtol_l(text, end, base, CLocaleHandle());
}

long CStrToL(const wchar_t* text, wchar_t** end, int base)
{
    return wcstol_l(text, end, base, CLocaleHandle());
}

wxString CFormatNumber(double value, unsigned decimals)
{
    // Without this, zero would fall below 0.001 and come out in exponent form.
    if (value == 0)
        return "0";
    // The cap keeps the conversion to int from turning a huge count into a negative precision.
    const int precision = static_cast<int>(decimals > 1000 ? 1000 : decimals);
    const double magnitude = std::fabs(value);
    if (magnitude < 0.001 || magnitude > 10000000.0) {
        std::string text = CFormat("%6.*e", precision, value);
        text.erase(0, text.find_first_not_of(' '));
        return wxString::FromAscii(text.c_str());
    }
    std::string text = CFormat("%6.*f", precision, value);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    // Zeros are dropped only after a point: 12.5 with two decimals goes from " 12.50" to "12.5",
    // while 40 with none has no point and keeps its zero.
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    const size_t first = text.find_first_not_of(' ');
    text.erase(0, first == std::string::npos ? text.size() : first);
    return wxString::FromAscii(text.c_str());
}
