// Page images read with Leptonica (PNG, JPEG, TIFF, PNM and what else it
// reads) and view snapshots written as PNG.
#pragma once

#include <string>
#include <vector>

#include "KelLayout.h"

namespace kelhost {

// Records are 16-bit: no side may exceed 32767 pixels, and no image 2^28
// pixels in all.
constexpr int kMaxImageSide = 32767;
constexpr long long kMaxImagePixels = 1LL << 28;

struct PageImage {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;  // row-major, 0x00BBGGRR
    COLORREF At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x];
    }
};

// A white page of the given size.
PageImage BlankImage(int width, int height);
bool LoadPageImage(const std::string& path, PageImage& image, std::string& error);
// Writes a surface as PNG through a temporary file beside the target.
bool WriteSurfacePng(const KelSurface& surface, const std::string& path, std::string& error);
// Writes an image as PNG (tests and tools).
bool WriteImagePng(const PageImage& image, const std::string& path, std::string& error);

}  // namespace kelhost
