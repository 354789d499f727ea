// Text bytes as characters: the UTF-8 check and the Windows-1252 code page
// that every reader of outside text shares (database, log, AXF files, HTTP
// bodies). Stateless; safe on any thread.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace TextDecoding {

// True when the bytes are well-formed UTF-8: no overlong forms, no UTF-16
// surrogates, nothing above U+10FFFF, no cut-off sequence.
bool IsValidUtf8(const char* data, size_t size);
inline bool IsValidUtf8(std::string_view bytes)
{
    return IsValidUtf8(bytes.data(), bytes.size());
}

// What becomes of the five bytes Windows-1252 leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D).
enum class Undefined {
    AsControl,  // the C1 control character of the same value, as Windows reads them
    Fails,      // the bytes are not Windows-1252 text: the decoding fails
};

// The character of one Windows-1252 byte (an undefined byte gives its C1
// control character).
wchar_t Cp1252Char(unsigned char byte);
// True for the five bytes the code page leaves undefined.
bool IsUndefinedInCp1252(unsigned char byte);

// Windows-1252 bytes as UTF-8, undefined bytes as their C1 control.
std::string Cp1252ToUtf8(std::string_view bytes);
// Windows-1252 bytes as text, undefined bytes as their C1 control.
wxString Cp1252ToString(std::string_view bytes);
// The same with a choice for the undefined bytes; false (text left as it
// was) when one is met and they fail.
bool Cp1252ToString(std::string_view bytes, Undefined undefined, wxString& text);
// The text in Windows-1252; false when a character has no byte there (the
// C1 controls of the undefined bytes have one).
bool StringToCp1252(const wxString& text, std::string& bytes);

// Latin-1 bytes as text: every byte is the character of the same value.
wxString Latin1ToString(std::string_view bytes);

// Text-file bytes as the toolkit's automatic converter reads them: a
// byte-order mark (UTF-8, UTF-16 or UTF-32) decides when there is one;
// otherwise UTF-8 when the bytes are UTF-8 (as the toolkit accepts it),
// otherwise the fallback code page, Windows-1252. False when the bytes are
// none of these (text damaged after its mark, a byte Windows-1252 leaves
// undefined, a short text cut inside a UTF-8 sequence).
bool DecodeMarkedText(std::string_view bytes, wxString& text);

// Bytes as UTF-8 text, a leading byte-order mark dropped, when the toolkit
// reads them as UTF-8; else the whole bytes as Windows-1252 (undefined bytes
// as their C1 control). The form HTTP bodies are read in.
wxString DecodeUtf8OrCp1252(std::string_view bytes);

// A whole text as UTF-8 without byte-order mark: UTF-8 with or without its
// mark, UTF-16 or UTF-32 with a mark, else Windows-1252 (undefined bytes as
// their C1 control). Text after a UTF-8 mark that is not UTF-8 is decoded
// without the mark; a broken UTF-16 or UTF-32 text is decoded whole.
std::string DecodeToUtf8(std::string&& bytes);

}  // namespace TextDecoding
