// Scenes for the benchmarks: deterministic page layouts, an overlapping stress
// layout and table pages, held by a small host that owns the records, links
// them like a host application does and answers the object's messages.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "KelLayout.h"

namespace bench {

struct SurfaceSize {
    const char* name;
    int width;
    int height;
};
constexpr SurfaceSize kSurfaces[] = {{"1080p", 1920, 1080}, {"4K", 3840, 2160}};

// The class colours the scenes give: distinct, none white or black, so that
// every frame pixel differs from the white page.
constexpr COLORREF kClassColours[7] = {0x0000FF, 0x00C000, 0xFF0000, 0x00C0C0,
                                       0xC000C0, 0x808080, 0x004080};

// One region as the generators make it, image pixels.
struct RegionSpec {
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    short kind = 1;
    short subKind = 0;
    int colourFlag = 0;
};

// The colour class of a region, worked out here on its own so that the peers
// choose their colours without asking the library.
int ClassOf(const RegionSpec& r);

// A page of text set in columns and lines: `count` non-overlapping regions of
// page-like proportions (blocks for a few regions, words for thousands), at
// least 4 pixels apart and 4 pixels inside the surface. Fixed seed.
std::vector<RegionSpec> MakePage(int count, int width, int height, std::uint32_t seed);
// `count` regions of random size and place, overlapping freely.
std::vector<RegionSpec> MakeOverlap(int count, int width, int height, std::uint32_t seed);
// The region of a table page: one table filling most of the surface.
RegionSpec MakeTableRegion(int width, int height);

// A small deterministic generator (xorshift), the same on every platform.
class Rng {
public:
    explicit Rng(std::uint32_t seed) : m_state(seed ? seed : 0x9E3779B9u) {}
    std::uint32_t Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    int Uniform(int lo, int hi) {  // lo..hi inclusive
        return lo + static_cast<int>(Next() % static_cast<std::uint32_t>(hi - lo + 1));
    }

private:
    std::uint32_t m_state;
};

// The host side of one view: a surface, a device context on it, the layout
// object set up for a plain zoom-1 view of the whole surface, and the region
// list. Records are allocated one by one and linked in order, as a host does.
class Scene {
public:
    Scene(int width, int height);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    void AddRegions(const std::vector<RegionSpec>& regions);
    // A table region with a uniform rows x cols grid over it.
    _APL_REGN* AddTable(const RegionSpec& region, int rows, int cols);

    CKelLayoutDraw& Object() { return *m_object; }
    KelSurface& Surface() { return m_surface; }
    CDC& Dc() { return *m_dc; }
    const std::vector<_APL_REGN*>& Records() const { return m_records; }
    const std::vector<RegionSpec>& Specs() const { return m_specs; }
    int Width() const { return m_surface.Width(); }
    int Height() const { return m_surface.Height(); }

    long MessageCount(UINT message) const;
    void SetSelectAll(int select);

private:
    _APL_REGN* NewRecord(const RegionSpec& s);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    KelSurface m_surface;
    std::unique_ptr<CDC> m_dc;
    std::unique_ptr<CKelLayoutDraw> m_object;
    HWND m_hWnd = nullptr;
    _APL_REGN* m_head = nullptr;
    _APL_REGN* m_tail = nullptr;
    std::vector<_APL_REGN*> m_records;
    std::vector<RegionSpec> m_specs;
    std::vector<std::unique_ptr<_TABLE_INFO>> m_tables;
    std::vector<std::unique_ptr<std::vector<_CELL_REGN>>> m_cells;
    std::array<long, 32> m_counts{};
};

}  // namespace bench
