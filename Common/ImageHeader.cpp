// Image sizes read from file headers (see ImageHeader.h).
#include "ImageHeader.h"

#include <wx/filename.h>
#include <wx/wxcrt.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct FileCloser {
    void operator()(FILE* fp) const { std::fclose(fp); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Reads exactly n bytes at offset; false at the end of the file or on error.
bool ReadAt(FILE* fp, long offset, unsigned char* out, size_t n)
{
    return offset >= 0 && std::fseek(fp, offset, SEEK_SET) == 0 && std::fread(out, 1, n, fp) == n;
}

uint32_t Big16(const unsigned char* p)
{
    return (uint32_t(p[0]) << 8) | p[1];
}
uint32_t Big32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint32_t Little16(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8);
}
uint32_t Little32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

bool Found(long w, long h, long& width, long& height)
{
    if (w <= 0 || h <= 0)
        return false;
    width = w;
    height = h;
    return true;
}

// PNG: the first chunk is IHDR with the width and height.
bool PngSize(FILE* fp, long& width, long& height)
{
    unsigned char h[24];
    if (!ReadAt(fp, 0, h, sizeof h) || std::memcmp(h + 12, "IHDR", 4) != 0)
        return false;
    return Found(long(Big32(h + 16)), long(Big32(h + 20)), width, height);
}

// JPEG: the segments are walked to the first start-of-frame marker.
bool JpegSize(FILE* fp, long& width, long& height)
{
    constexpr int MaxSegments = 100000;
    long at = 2;
    for (int n = 0; n < MaxSegments; ++n) {
        unsigned char b[2];
        if (!ReadAt(fp, at, b, 2) || b[0] != 0xFF)
            return false;
        // Fill bytes: any number of 0xFF before the marker.
        unsigned char marker = b[1];
        while (marker == 0xFF) {
            ++at;
            if (!ReadAt(fp, at + 1, &marker, 1))
                return false;
        }
        at += 2;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue;  // markers without a length
        if (marker == 0xD9 || marker == 0xDA)
            return false;  // end of image or scan data before any frame
        unsigned char len[2];
        if (!ReadAt(fp, at, len, 2))
            return false;
        const long length = long(Big16(len));
        if (length < 2)
            return false;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                           marker != 0xCC;
        if (frame) {
            unsigned char f[5];
            if (length < 7 || !ReadAt(fp, at + 2, f, sizeof f))
                return false;
            return Found(long(Big16(f + 3)), long(Big16(f + 1)), width, height);
        }
        at += length;
    }
    return false;
}

// GIF: the logical screen, and every frame's place on it (the decoder reads
// all frames).
bool GifSize(FILE* fp, long& width, long& height)
{
    unsigned char h[13];
    if (!ReadAt(fp, 0, h, sizeof h))
        return false;
    long w = long(Little16(h + 6));
    long ht = long(Little16(h + 8));
    long at = 13;
    if (h[10] & 0x80)
        at += 3L << ((h[10] & 7) + 1);
    // Skips data sub-blocks (a size byte, then that many bytes, up to a 0).
    const auto skipBlocks = [&]() {
        for (;;) {
            unsigned char size;
            if (!ReadAt(fp, at, &size, 1))
                return false;
            ++at;
            if (size == 0)
                return true;
            at += size;
        }
    };
    constexpr int MaxBlocks = 1000000;
    for (int n = 0; n < MaxBlocks; ++n) {
        unsigned char kind;
        if (!ReadAt(fp, at, &kind, 1))
            break;
        ++at;
        if (kind == 0x21) {  // extension: label, then sub-blocks
            ++at;
            if (!skipBlocks())
                break;
        } else if (kind == 0x2C) {  // image descriptor
            unsigned char d[9];
            if (!ReadAt(fp, at, d, sizeof d))
                break;
            at += 9;
            w = std::max(w, long(Little16(d)) + long(Little16(d + 4)));
            ht = std::max(ht, long(Little16(d + 2)) + long(Little16(d + 6)));
            if (d[8] & 0x80)
                at += 3L << ((d[8] & 7) + 1);
            ++at;  // the LZW code size
            if (!skipBlocks())
                break;
        } else {
            break;  // the trailer, or something the decoder stops at too
        }
    }
    return Found(w, ht, width, height);
}

// BMP: the information header after the 14-byte file header.
bool BmpSize(FILE* fp, long& width, long& height)
{
    unsigned char h[26];
    if (!ReadAt(fp, 0, h, sizeof h))
        return false;
    if (Little32(h + 14) == 12)  // the old OS/2 header: 16-bit sizes
        return Found(long(Little16(h + 18)), long(Little16(h + 20)), width, height);
    const long w = long(int32_t(Little32(h + 18)));
    const long ht = std::labs(long(int32_t(Little32(h + 22))));  // negative: top-down rows
    return Found(w, ht, width, height);
}

// TIFF: the width and length tags of the first directory.
bool TiffSize(FILE* fp, long& width, long& height)
{
    unsigned char h[8];
    if (!ReadAt(fp, 0, h, sizeof h))
        return false;
    const bool little = h[0] == 'I';
    const auto u16 = [little](const unsigned char* p) { return little ? Little16(p) : Big16(p); };
    const auto u32 = [little](const unsigned char* p) { return little ? Little32(p) : Big32(p); };
    const uint32_t directory = u32(h + 4);
    if (directory > 0x7FFFFFFF)
        return false;
    unsigned char c[2];
    if (!ReadAt(fp, long(directory), c, 2))
        return false;
    const uint32_t count = u16(c);
    long w = 0, ht = 0;
    for (uint32_t i = 0; i < count; ++i) {
        unsigned char e[12];
        if (!ReadAt(fp, long(directory) + 2 + 12L * long(i), e, sizeof e))
            return false;
        const uint32_t tag = u16(e);
        const uint32_t type = u16(e + 2);
        long value;
        if (type == 3)
            value = long(u16(e + 8));
        else if (type == 4)
            value = long(u32(e + 8));
        else
            continue;
        if (tag == 256)
            w = value;
        else if (tag == 257)
            ht = value;
        if (w > 0 && ht > 0)
            break;
    }
    return Found(w, ht, width, height);
}

// PCX: the picture's window, inclusive.
bool PcxSize(FILE* fp, long& width, long& height)
{
    unsigned char h[12];
    if (!ReadAt(fp, 0, h, sizeof h) || h[2] != 1)
        return false;
    return Found(long(Little16(h + 8)) - long(Little16(h + 4)) + 1,
                 long(Little16(h + 10)) - long(Little16(h + 6)) + 1, width, height);
}

// PNM: "P1" to "P6", then the width and height as decimal text, with
// blanks and comments between them.
bool PnmSize(FILE* fp, long& width, long& height)
{
    if (std::fseek(fp, 2, SEEK_SET) != 0)
        return false;
    long values[2] = {0, 0};
    for (long& value : values) {
        int ch = std::fgetc(fp);
        for (;;) {
            if (ch == '#') {
                while (ch != EOF && ch != '\n' && ch != '\r')
                    ch = std::fgetc(fp);
            } else if (ch != EOF && std::isspace(ch)) {
                ch = std::fgetc(fp);
            } else {
                break;
            }
        }
        int digits = 0;
        while (ch != EOF && std::isdigit(ch)) {
            if (++digits > 9)
                return false;
            value = value * 10 + (ch - '0');
            ch = std::fgetc(fp);
        }
        if (digits == 0)
            return false;
    }
    return Found(values[0], values[1], width, height);
}

// TGA has no signature: its header is taken at its word only for a file
// named so.
bool TgaSize(FILE* fp, long& width, long& height)
{
    unsigned char h[18];
    if (!ReadAt(fp, 0, h, sizeof h))
        return false;
    const unsigned char type = h[2];
    if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11)
        return false;
    return Found(long(Little16(h + 12)), long(Little16(h + 14)), width, height);
}

}  // namespace

bool ImageHeader::ReadSize(const wxString& path, long& width, long& height)
{
    File fp(wxFopen(path, "rb"));
    if (!fp)
        return false;
    unsigned char s[8];
    const size_t got = std::fread(s, 1, sizeof s, fp.get());
    if (got >= 8 && std::memcmp(s, "\x89PNG\r\n\x1a\n", 8) == 0)
        return PngSize(fp.get(), width, height);
    if (got >= 3 && s[0] == 0xFF && s[1] == 0xD8 && s[2] == 0xFF)
        return JpegSize(fp.get(), width, height);
    if (got >= 6 && (std::memcmp(s, "GIF87a", 6) == 0 || std::memcmp(s, "GIF89a", 6) == 0))
        return GifSize(fp.get(), width, height);
    if (got >= 2 && s[0] == 'B' && s[1] == 'M')
        return BmpSize(fp.get(), width, height);
    if (got >= 4 && (std::memcmp(s, "II*\0", 4) == 0 || std::memcmp(s, "MM\0*", 4) == 0))
        return TiffSize(fp.get(), width, height);
    if (got >= 3 && s[0] == 0x0A && s[1] <= 5)
        return PcxSize(fp.get(), width, height);
    if (got >= 3 && s[0] == 'P' && s[1] >= '1' && s[1] <= '6' && std::isspace(s[2]))
        return PnmSize(fp.get(), width, height);
    if (wxFileName(path).GetExt().Lower() == "tga")
        return TgaSize(fp.get(), width, height);
    return false;
}
