// Picture sizes read from file headers: real files of each kind the toolkit
// writes, headers made by hand (pictures far larger than their files), and
// files whose header cannot be read.
#include "ImageHeader.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <string>

namespace {

std::string Big32(uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
std::string Little16(uint32_t v)
{
    return {char(v), char(v >> 8)};
}
std::string Little32(uint32_t v)
{
    return Little16(v & 0xFFFF) + Little16(v >> 16);
}

// A PNG that declares a size and holds nothing else (746 KB would hold a
// real one of 16000 × 16000 pixels: the size decides, not the file).
std::string PngHeader(uint32_t w, uint32_t h)
{
    return std::string("\x89PNG\r\n\x1a\n", 8) + Big32(13) + "IHDR" + Big32(w) + Big32(h) +
           std::string("\x08\x02\x00\x00\x00", 5) + Big32(0);
}

// A JPEG whose frame header follows an application segment and fill bytes.
std::string JpegHeader(uint32_t w, uint32_t h)
{
    std::string app = "\xFF\xE1" + std::string{0, 18} + std::string(16, 'x');
    std::string frame = std::string("\xFF\xFF\xFF\xC2\x00\x11\x08", 7) + char(h >> 8) + char(h) +
                        char(w >> 8) + char(w) + std::string(12, '\0');
    return std::string("\xFF\xD8", 2) + app + frame;
}

// A GIF whose one frame lies outside its small logical screen.
std::string GifHeader(uint32_t w, uint32_t h)
{
    return "GIF89a" + Little16(10) + Little16(10) + std::string("\x00\x00\x00", 3) + "\x2C" +
           Little16(100) + Little16(0) + Little16(w) + Little16(h) + std::string("\x00\x08\x00", 3) +
           ";";
}

}  // namespace

TEST(ImageHeader, ReadsTheSizeOfEachKindOfPictureTheToolkitWrites)
{
    test::TempDir dir;
    struct Case {
        const char* name;
        wxBitmapType type;
    };
    const Case cases[] = {
        // (The toolkit writes GIF only from a picture with a palette: the
        // GIF header is made by hand below.)
        {"a.png", wxBITMAP_TYPE_PNG}, {"a.jpg", wxBITMAP_TYPE_JPEG}, {"a.bmp", wxBITMAP_TYPE_BMP}, {"a.tif", wxBITMAP_TYPE_TIFF}, {"a.tga", wxBITMAP_TYPE_TGA},
        {"a.pcx", wxBITMAP_TYPE_PCX}, {"a.pnm", wxBITMAP_TYPE_PNM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxImage image(37, 21);
        image.SetRGB(wxRect(0, 0, 37, 21), 10, 100, 200);
        const wxString path = dir.File(c.name);
        ASSERT_TRUE(image.SaveFile(path, c.type));
        long width = -1, height = -1;
        ASSERT_TRUE(ImageHeader::ReadSize(path, width, height));
        EXPECT_EQ(width, 37);
        EXPECT_EQ(height, 21);
    }
}

TEST(ImageHeader, ReadsWhatAHeaderDeclaresWithoutThePicture)
{
    test::TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        long width, height;
    };
    const Case cases[] = {
        {"huge.png", PngHeader(16000, 16000), 16000, 16000},
        {"huge.jpg", JpegHeader(30000, 20000), 30000, 20000},
        {"frame.gif", GifHeader(9000, 50), 9100, 50},
        {"v3.bmp", "BM" + std::string(12, '\0') + Little32(40) + Little32(20000) +
                       Little32(uint32_t(-300)) + std::string(30, '\0'),
         20000, 300},
        {"os2.bmp", "BM" + std::string(12, '\0') + Little32(12) + Little16(640) + Little16(480) +
                        std::string(8, '\0'),
         640, 480},
        {"big.tif", std::string("II*\0", 4) + Little32(8) + Little16(2) + Little16(256) +
                        Little16(4) + Little32(1) + Little32(70000) + Little16(257) +
                        Little16(3) + Little32(1) + Little16(9) + Little16(0),
         70000, 9},
        {"comment.pgm", "P5\n# made by hand\n12000 # wide\n 7\n255\n", 12000, 7},
        {"big.tga", std::string("\0\0\x02", 3) + std::string(9, '\0') + Little16(9000) +
                        Little16(10) + std::string("\x18\x00", 2),
         9000, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString path = dir.File(c.name);
        ASSERT_TRUE(test::WriteBytes(path, c.bytes));
        long width = -1, height = -1;
        ASSERT_TRUE(ImageHeader::ReadSize(path, width, height));
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

TEST(ImageHeader, AHeaderThatCannotBeReadGivesNoSize)
{
    test::TempDir dir;
    const std::string png = PngHeader(100, 100);
    const std::string jpeg = JpegHeader(100, 100);
    const std::pair<const char*, std::string> cases[] = {
        {"missing.png", "<none>"},
        {"empty.png", ""},
        {"short.png", png.substr(0, 20)},
        {"zero.png", PngHeader(0, 100)},
        {"nochunk.png", png.substr(0, 12) + "IDAT" + png.substr(16)},
        {"short.jpg", jpeg.substr(0, jpeg.size() - 16)},
        {"scan-first.jpg", std::string("\xFF\xD8\xFF\xDA\x00\x02", 6)},
        {"text.ini", "[INIT]\nLAST_X=1\n"},
        {"noname.bin", std::string("\0\0\x02", 3) + std::string(9, '\0') + Little16(9000) +
                           Little16(10) + std::string("\x18\x00", 2)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const wxString path = dir.File(name);
        if (bytes != "<none>") {
            ASSERT_TRUE(test::WriteBytes(path, bytes));
        }
        long width = -1, height = -1;
        EXPECT_FALSE(ImageHeader::ReadSize(path, width, height));
        EXPECT_EQ(width, -1);
        EXPECT_EQ(height, -1);
    }
}
