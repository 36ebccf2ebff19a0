// Page images through Leptonica: formats, refused sizes, snapshots.
#include <leptonica/allheaders.h>

#include "HostTestSupport.h"
#include "kelhost/PageImage.h"

using namespace hosttest;

namespace {

// A small colour pattern written in a format Leptonica writes.
void WritePattern(const std::string& path, int format) {
    PIX* pix = pixCreate(23, 17, 32);
    // Red grows along a row up to 22 * 11 = 242 and green down a column up to 16 * 15 = 240, so
    // both fit in a byte. Blue alternates between 255 and 0 like a chessboard, so swapped channels
    // or a shift by one pixel change the colours.
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 23; ++x) pixSetRGBPixel(pix, x, y, x * 11, y * 15, (x + y) % 2 == 0 ? 255 : 0);
    ASSERT_EQ(pixWrite(path.c_str(), pix, format), 0);
    pixDestroy(&pix);
}

}  // namespace

TEST(PageImage, LosslessFormatsKeepEveryPixel) {
    TempDir dir;
    const std::pair<const char*, int> formats[] = {{"p.png", IFF_PNG}, {"p.pnm", IFF_PNM}, {"p.tif", IFF_TIFF_ZIP}};
    for (const auto& [name, format] : formats) {
        WritePattern(dir.File(name), format);
        kelhost::PageImage image;
        std::string error;
        ASSERT_TRUE(kelhost::LoadPageImage(dir.File(name), image, error)) << name << ": " << error;
        ASSERT_EQ(image.width, 23);
        ASSERT_EQ(image.height, 17);
        // At (3, 4) the pattern gives 3 * 11 = 33 and 4 * 15 = 60, with blue 0 because 3 + 4 is
        // odd. (22, 16) is the last pixel of the last row.
        EXPECT_EQ(image.At(3, 4), RGB(33, 60, 0)) << name;
        EXPECT_EQ(image.At(22, 16), RGB(242, 240, 255)) << name;
        EXPECT_EQ(image.At(0, 0), RGB(0, 0, 255)) << name;
    }
    // JPEG is lossy, so colours are not compared here, just that the file loads with its width.
    WritePattern(dir.File("p.jpg"), IFF_JFIF_JPEG);
    kelhost::PageImage jpeg;
    std::string error;
    ASSERT_TRUE(kelhost::LoadPageImage(dir.File("p.jpg"), jpeg, error)) << error;
    EXPECT_EQ(jpeg.width, 23);
}

TEST(PageImage, RefusedImagesSayWhy) {
    TempDir dir;
    // These two files are bare headers without pixels, so the refusal has to come from the stated
    // size. In the second each side is within 32767, but 20000 * 20000 = 400000000 exceeds the
    // pixel limit.
    WriteText(dir.File("wide.pgm"), "P5\n40000 2\n255\n");
    WriteText(dir.File("huge.pgm"), "P5\n20000 20000\n255\n");
    WriteText(dir.File("text.png"), "not an image at all\n");
    const std::pair<std::string, std::string> cases[] = {
        {"wide.pgm", "the image is 40000 x 2 pixels; at most 32767 per side are supported"},
        {"huge.pgm", "the image has 400000000 pixels; at most 268435456 are supported"},
        {"text.png", "not an image Leptonica can read"},
        {"missing.png", "cannot open the image"},
    };
    for (const auto& [name, expect] : cases) {
        kelhost::PageImage image;
        std::string error;
        EXPECT_FALSE(kelhost::LoadPageImage(dir.File(name), image, error)) << name;
        // rfind with position 0 matches at the start of the message alone; text after the expected
        // part is allowed.
        EXPECT_EQ(error.rfind(dir.File(name) + ": " + expect, 0), 0u) << error;
    }
}

TEST(PageImage, SnapshotsAreThePixelsOfTheView) {
    TempDir dir;
    KelSurface surface(31, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 31; ++x) surface.SetPixel(x, y, RGB(static_cast<BYTE>(x * 8), static_cast<BYTE>(y * 28), 77));
    std::string error;
    ASSERT_TRUE(kelhost::WriteSurfacePng(surface, dir.File("shot.png"), error)) << error;
    kelhost::PageImage image;
    ASSERT_TRUE(kelhost::LoadPageImage(dir.File("shot.png"), image, error)) << error;
    ASSERT_EQ(image.width, 31);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 31; ++x) ASSERT_EQ(image.At(x, y), surface.GetPixel(x, y)) << x << "," << y;
    // The whole folder is listed, so a leftover temporary file would fail the test.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"shot.png"});
}
