// Page images through Leptonica.
#include "kelhost/PageImage.h"

#include <leptonica/allheaders.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "kelhost/XmlText.h"

namespace kelhost {

namespace {

// Leptonica reports on stderr; we report ourselves.
struct QuietLeptonica {
    // The severity found on entry; putting it back keeps the setting of the surrounding code, also
    // when guards are nested.
    int previous;
    QuietLeptonica() : previous(setMsgSeverity(L_SEVERITY_NONE)) {}
    ~QuietLeptonica() { setMsgSeverity(previous); }
};

// pixDestroy wants the address of the pointer because it nulls it; here that is the local copy p.
struct PixDeleter {
    void operator()(PIX* p) const { pixDestroy(&p); }
};
using PixPtr = std::unique_ptr<PIX, PixDeleter>;

// Leptonica keeps a 32-bit pixel's colours at fixed shifts within the word, so 0xFF800000 gives
// red 255, green 128, blue 0. The lowest byte is dropped.
COLORREF FromLept(l_uint32 w) {
    return RGB(static_cast<BYTE>((w >> L_RED_SHIFT) & 0xFF), static_cast<BYTE>((w >> L_GREEN_SHIFT) & 0xFF),
               static_cast<BYTE>((w >> L_BLUE_SHIFT) & 0xFF));
}

// The reverse of FromLept, with the lowest byte filled: RGB(255, 128, 0) becomes 0xFF8000FF.
l_uint32 ToLept(COLORREF c) {
    return (static_cast<l_uint32>(GetRValue(c)) << L_RED_SHIFT) |
           (static_cast<l_uint32>(GetGValue(c)) << L_GREEN_SHIFT) |
           (static_cast<l_uint32>(GetBValue(c)) << L_BLUE_SHIFT) | 0xFFu;
}

// Returns the message, or an empty string when the size is accepted. The sides are long long so
// that their product is not computed in 32 bits.
std::string SizeRefusal(const std::string& path, long long w, long long h) {
    if (w <= 0 || h <= 0) return path + ": the image has no pixels";
    if (w > kMaxImageSide || h > kMaxImageSide)
        return path + ": the image is " + std::to_string(w) + " x " + std::to_string(h) +
               " pixels; at most " + std::to_string(kMaxImageSide) + " per side are supported";
    if (w * h > kMaxImagePixels)
        return path + ": the image has " + std::to_string(w * h) + " pixels; at most " +
               std::to_string(kMaxImagePixels) + " are supported";
    return std::string();
}

// Calls at(x, y) once for each pixel, row by row from the top. The PNG is encoded in memory first,
// so a failed encoding does not touch the file at path.
template <class PixelAt>
bool WritePng(int width, int height, PixelAt at, const std::string& path, std::string& error) {
    QuietLeptonica quiet;
    PixPtr pix(pixCreate(width, height, 32));
    if (!pix) {
        error = "cannot write " + path + ": out of memory";
        return false;
    }
    // Three samples per pixel: the PNG gets red, green and blue but no alpha channel.
    pixSetSpp(pix.get(), 3);
    l_uint32* data = pixGetData(pix.get());
    const int wpl = pixGetWpl(pix.get());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) data[static_cast<std::size_t>(y) * wpl + x] = ToLept(at(x, y));
    l_uint8* bytes = nullptr;
    size_t size = 0;
    if (pixWriteMem(&bytes, &size, pix.get(), IFF_PNG) != 0 || bytes == nullptr) {
        error = "cannot write " + path + ": PNG encoding failed";
        return false;
    }
    const bool ok = WriteFileSafely(path, bytes, size, error);
    // Leptonica allocated the buffer, so it is given back through Leptonica, whether or not the
    // write succeeded.
    lept_free(bytes);
    return ok;
}

}  // namespace

// Neither side may be negative, as the casts would turn it into a huge count.
PageImage BlankImage(int width, int height) {
    PageImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                        RGB(255, 255, 255));
    return image;
}

// The result is built in a local image and moved out at the end, so a failed load leaves the
// caller's image as it was.
bool LoadPageImage(const std::string& path, PageImage& image, std::string& error) {
    QuietLeptonica quiet;
    // Opening the file first gives the system's reason, such as a missing file, its own message
    // apart from an unreadable format.
    FILE* probe = std::fopen(path.c_str(), "rb");
    if (probe == nullptr) {
        error = path + ": cannot open the image: " + std::strerror(errno);
        return false;
    }
    std::fclose(probe);
    l_int32 format = 0, w = 0, h = 0, bps = 0, spp = 0, cmap = 0;
    if (pixReadHeader(path.c_str(), &format, &w, &h, &bps, &spp, &cmap) != 0) {
        error = path + ": not an image Leptonica can read (PNG, JPEG, TIFF, PNM)";
        return false;
    }
    // The header alone tells the size, so an oversized image is refused before pixRead allocates
    // its pixels.
    std::string refusal = SizeRefusal(path, w, h);
    if (!refusal.empty()) {
        error = refusal;
        return false;
    }
    PixPtr pix(pixRead(path.c_str()));
    if (!pix) {
        error = path + ": the image cannot be decoded";
        return false;
    }
    // Checked again because the decoded picture, not its header, sets the size of the buffer
    // below.
    refusal = SizeRefusal(path, pixGetWidth(pix.get()), pixGetHeight(pix.get()));
    if (!refusal.empty()) {
        error = refusal;
        return false;
    }
    // Brings every depth and palette to one 32-bit word per pixel, the form FromLept reads.
    PixPtr rgb(pixConvertTo32(pix.get()));
    if (!rgb) {
        error = path + ": the image cannot be converted to colour";
        return false;
    }
    PageImage out;
    out.width = pixGetWidth(rgb.get());
    out.height = pixGetHeight(rgb.get());
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    const l_uint32* data = pixGetData(rgb.get());
    const int wpl = pixGetWpl(rgb.get());
    for (int y = 0; y < out.height; ++y) {
        const l_uint32* row = data + static_cast<std::size_t>(y) * wpl;
        COLORREF* dst = out.pixels.data() + static_cast<std::size_t>(y) * out.width;
        for (int x = 0; x < out.width; ++x) dst[x] = FromLept(row[x]);
    }
    image = std::move(out);
    return true;
}

bool WriteSurfacePng(const KelSurface& surface, const std::string& path, std::string& error) {
    return WritePng(
        surface.Width(), surface.Height(), [&](int x, int y) { return surface.Row(y)[x]; }, path,
        error);
}

bool WriteImagePng(const PageImage& image, const std::string& path, std::string& error) {
    return WritePng(
        image.width, image.height, [&](int x, int y) { return image.At(x, y); }, path, error);
}

}  // namespace kelhost
