/*
 * Generates repeatable page layouts from a seed and hosts them in a Scene, which joins a surface,
 * a message window and the layout drawing object. The generators return plain RegionSpec values.
 * Scene turns these into linked records, which it owns, and hands the list head to the object
 * after each append. Handle runs for the window's messages, counts them and takes over a new list
 * head when numbering ends.
 */
#include "BenchScene.h"

#include <algorithm>

namespace bench {

// The result indexes seven-slot colour lists, so it must stay within 0 to 6. For kind 1,
// colourFlag 1 wins over subKind 2, and kinds not listed fall into 5.
int ClassOf(const RegionSpec& r) {
    switch (r.kind) {
        case 1:
            if (r.colourFlag == 1) return 2;
            return r.subKind == 2 ? 1 : 0;
        case 2: return 3;
        case 3: return 4;
        case 5: return 6;
        default: return 5;
    }
}

namespace {

// Mostly plain text, some of every other kind a page carries.
void GiveKind(RegionSpec& r, Rng& rng) {
    // One draw decides the kind, in bands of 70, 10, 8, 5, 4 and 3 out of 100. Kind 2 is not among
    // them; it comes from MakeTableRegion.
    const int roll = static_cast<int>(rng.Next() % 100);
    if (roll < 70) {
        r.kind = 1;
    } else if (roll < 80) {
        r.kind = 1;
        r.subKind = 2;
    } else if (roll < 88) {
        r.kind = 1;
        r.colourFlag = 1;
    } else if (roll < 93) {
        r.kind = 3;
    } else if (roll < 97) {
        r.kind = 5;
    } else {
        r.kind = 0;
    }
}

int Margin(int width) { return std::max(4, width / 40); }

// Sets words of height h in columns and lines until `count` are placed or the
// page is full; returns what fitted.
std::vector<RegionSpec> FillPage(int count, int width, int height, int h, std::uint32_t seed) {
    std::vector<RegionSpec> out;
    out.reserve(static_cast<std::size_t>(count));
    Rng rng(seed);
    const int margin = Margin(width);
    const int columns = count < 50 ? 1 : (count < 1000 ? 2 : 3);
    const int columnGap = std::max(8, width / 60);
    const int gap = std::max(4, h / 5);
    const int columnWidth = (width - 2 * margin - (columns - 1) * columnGap) / columns;
    const int minWord = std::max(4, h * 3 / 2);
    const int maxWord = std::max(minWord, h * 9 / 2);
    for (int c = 0; c < columns; ++c) {
        const int x0 = margin + c * (columnWidth + columnGap);
        const int x1 = x0 + columnWidth;
        for (int y = margin; y + h <= height - margin; y += h + gap) {
            for (int x = x0; x < x1;) {
                int w = rng.Uniform(minWord, maxWord);
                // A word too wide for the line is cut to the space left, unless that is below
                // minWord. At h 10 words are 15 to 45 wide: with 20 left the word becomes 20, with
                // 12 left the line ends.
                if (x + w > x1) {
                    if (x1 - x < minWord) break;
                    w = x1 - x;
                }
                RegionSpec r;
                r.x = x;
                r.y = y;
                r.cx = w;
                r.cy = h;
                GiveKind(r, rng);
                out.push_back(r);
                if (static_cast<int>(out.size()) == count) return out;
                x += w + gap;
            }
        }
    }
    return out;
}

}  // namespace

std::vector<RegionSpec> MakePage(int count, int width, int height, std::uint32_t seed) {
    // The largest line height at which all regions fit: few regions become
    // blocks, thousands become words.
    int lo = 4, hi = height;
    while (lo < hi) {
        // Rounding up lets the search finish: with lo 4 and hi 5, rounding down would give 4 again
        // and lo would not move.
        const int mid = (lo + hi + 1) / 2;
        if (static_cast<int>(FillPage(count, width, height, mid, seed).size()) >= count)
            lo = mid;
        else
            hi = mid - 1;
    }
    // A lo above 4 has already been seen to fit, and the same seed gives the same page, so it
    // returns at once. Height 4 itself is first tried here.
    for (int h = lo; h >= 4; --h) {
        auto page = FillPage(count, width, height, h, seed);
        if (static_cast<int>(page.size()) == count) return page;
    }
    // Not even the smallest height fits them all, so the caller gets fewer than count.
    return FillPage(count, width, height, 4, seed);
}

std::vector<RegionSpec> MakeOverlap(int count, int width, int height, std::uint32_t seed) {
    std::vector<RegionSpec> out;
    Rng rng(seed);
    // Marks reach three pixels beyond a region, so this margin keeps them on the surface. The size
    // is drawn before the position because it limits the position's range.
    const int margin = 4;
    for (int i = 0; i < count; ++i) {
        RegionSpec r;
        r.cx = rng.Uniform(8, width / 6);
        r.cy = rng.Uniform(6, height / 6);
        r.x = rng.Uniform(margin, width - margin - r.cx);
        r.y = rng.Uniform(margin, height - margin - r.cy);
        GiveKind(r, rng);
        out.push_back(r);
    }
    return out;
}

RegionSpec MakeTableRegion(int width, int height) {
    const int margin = Margin(width);
    RegionSpec r;
    r.x = margin;
    r.y = margin;
    r.cx = width - 2 * margin;
    r.cy = height - 2 * margin;
    r.kind = 2;
    return r;
}

Scene::Scene(int width, int height)
    : m_surface(width, height, RGB(255, 255, 255)),
      m_dc(std::make_unique<CDC>(&m_surface)),
      m_object(std::make_unique<CKelLayoutDraw>()) {
    // The callback holds this, so the scene must stay at its address while the window exists.
    m_hWnd = KelCreateMessageWindow(
        [this](UINT m, WPARAM w, LPARAM l) { return Handle(m, w, l); });
    COLORREF colours[7];
    std::copy(std::begin(kClassColours), std::end(kClassColours), colours);
    m_object->CreatePenColor(reinterpret_cast<long*>(colours));
    m_object->SetImageAttr(0, 0, width, height, 1.0f, 0, 0, 0, 0);
    m_object->SetClientRect(CRect(0, 0, width, height));
    m_object->SetDibShowSize(CSize(width, height));
    m_object->SetLayoutMode(0);
    m_object->SetDrawViewHandle(m_hWnd);
}

// The object goes first, while the window and the records it was given still exist.
Scene::~Scene() {
    m_object.reset();
    KelDestroyMessageWindow(m_hWnd);
    for (_APL_REGN* r : m_records) delete r;
}

// Appends at the tail, so list order is the order of the calls. The scene keeps ownership of the
// record returned. Coordinates are narrowed to short and must not exceed 32767.
_APL_REGN* Scene::NewRecord(const RegionSpec& s) {
    auto* r = new _APL_REGN{};
    r->x = static_cast<short>(s.x);
    r->y = static_cast<short>(s.y);
    r->cx = static_cast<short>(s.cx);
    r->cy = static_cast<short>(s.cy);
    r->attr.kind = s.kind;
    r->attr.subKind = s.subKind;
    r->attr.colourFlag = s.colourFlag;
    if (m_tail == nullptr)
        m_head = r;
    else
        m_tail->next = r;
    m_tail = r;
    m_records.push_back(r);
    m_specs.push_back(s);
    // The object gets the address of a local copy, so a write through that pointer would not reach
    // m_head.
    _APL_REGN* head = m_head;
    m_object->SetRegnPtr(reinterpret_cast<long**>(&head));
    return r;
}

void Scene::AddRegions(const std::vector<RegionSpec>& regions) {
    m_records.reserve(m_records.size() + regions.size());
    for (const RegionSpec& s : regions) NewRecord(s);
}

_APL_REGN* Scene::AddTable(const RegionSpec& region, int rows, int cols) {
    _APL_REGN* r = NewRecord(region);
    auto table = std::make_unique<_TABLE_INFO>();
    auto cells = std::make_unique<std::vector<_CELL_REGN>>();
    table->rows = static_cast<short>(rows);
    table->cols = static_cast<short>(cols);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            // Taking both edges from the whole width leaves no gaps: 100 over 3 columns gives
            // edges 0, 33, 66 and 100, so widths 33, 33 and 34.
            const int x0 = region.cx * j / cols, x1 = region.cx * (j + 1) / cols;
            const int y0 = region.cy * i / rows, y1 = region.cy * (i + 1) / rows;
            _CELL_REGN c{};
            c.x = static_cast<short>(x0);
            c.y = static_cast<short>(y0);
            c.cx = static_cast<short>(x1 - x0);
            c.cy = static_cast<short>(y1 - y0);
            cells->push_back(c);
        }
    }
    // The address is taken once the vector is full, as growth could move the cells. Moving the
    // unique_ptr afterwards leaves them in place.
    table->pCells = cells->empty() ? nullptr : cells->data();
    r->pTable = table.get();
    m_tables.push_back(std::move(table));
    m_cells.push_back(std::move(cells));
    return r;
}

void Scene::SetSelectAll(int select) {
    for (_APL_REGN* r : m_records) r->select = select;
}

// Uses the same slots as Handle: messages below WM_USER share slot 0 with WM_USER itself, and
// those past the table read as 0.
long Scene::MessageCount(UINT message) const {
    const UINT i = message >= WM_USER ? message - WM_USER : 0;
    return i < m_counts.size() ? m_counts[i] : 0;
}

LRESULT Scene::Handle(UINT message, WPARAM wParam, LPARAM) {
    // Counting only, so that a step's time is the library's own; the host
    // here neither scrolls nor repaints.
    const UINT i = message >= WM_USER ? message - WM_USER : 0;
    if (i < m_counts.size()) ++m_counts[i];
    if (message == WM_LAYOUT_NUMBER_END) {
        m_head = reinterpret_cast<_APL_REGN*>(wParam);
        _APL_REGN* head = m_head;
        m_object->SetRegnPtr(reinterpret_cast<long**>(&head));
    }
    return 0;
}

}  // namespace bench
