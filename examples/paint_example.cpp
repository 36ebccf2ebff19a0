// A minimal host: builds a small layout, paints it with the library into a
// surface and writes the surface as a PNG. Shows the calls every host makes.
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "KelLayout.h"

namespace {

// Links four records and a six-cell table, paints them through the layout object into an in-memory
// surface, then encodes that surface as an 8-bit RGB PNG, one row at a time. The records, cells,
// surface and device context are locals of main, so they stay in place for the whole paint. All
// setup calls come before DrawLayout, and the layout error is read before the output file is
// opened, so a reported error ends the run without touching that file.
bool WritePng(const KelSurface& s, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, so a failure in the png calls
    // further down also ends in this branch, which frees the structs and closes the file.
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, s.Width(), s.Height(), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(s.Width()) * 3);
    for (int y = 0; y < s.Height(); ++y) {
        const COLORREF* src = s.Row(y);
        for (int x = 0; x < s.Width(); ++x) {
            // A COLORREF holds four bytes with red lowest, while a PNG RGB row wants three bytes
            // per pixel, hence the unpacking by channel.
            row[x * 3 + 0] = GetRValue(src[x]);
            row[x * 3 + 1] = GetGValue(src[x]);
            row[x * 3 + 2] = GetBValue(src[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // fclose writes out what is still buffered, so a full disk may show up only here.
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string out = argc > 1 ? argv[1] : "kellayout-example.png";

    // The host owns the records and links them.
    _APL_REGN regions[4] = {};
    // Each row reads x, y, cx, cy, kind.
    const short rects[4][5] = {
        {40, 30, 300, 60, 1}, {40, 110, 140, 150, 3}, {200, 110, 140, 150, 2}, {40, 280, 300, 4, 5}};
    for (int i = 0; i < 4; ++i) {
        regions[i].x = rects[i][0];
        regions[i].y = rects[i][1];
        regions[i].cx = rects[i][2];
        regions[i].cy = rects[i][3];
        regions[i].attr.kind = rects[i][4];
        regions[i].next = i < 3 ? &regions[i + 1] : nullptr;
    }
    // A 3 x 2 table in the third region.
    _CELL_REGN cells[6] = {};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) {
            // Cells lie row by row: row 2, column 1 is index 5 at (70, 100). Offsets count from
            // the region's corner, and 2 x 70 by 3 x 50 fills its 140 x 150.
            _CELL_REGN& cell = cells[r * 2 + c];
            cell.x = static_cast<short>(c * 70);
            cell.y = static_cast<short>(r * 50);
            cell.cx = 70;
            cell.cy = 50;
        }
    _TABLE_INFO table = {};
    table.rows = 3;
    table.cols = 2;
    table.pCells = cells;
    regions[2].pTable = &table;
    regions[0].select = 1;

    KelSurface surface(380, 320);
    CDC dc(&surface);

    CKelLayoutDraw layout;
    HWND view = KelCreateMessageWindow([](UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    layout.SetDrawViewHandle(view);
    COLORREF colours[7] = {RGB(220, 0, 0),   RGB(0, 150, 0),   RGB(0, 0, 220), RGB(0, 140, 140),
                           RGB(160, 0, 160), RGB(110, 110, 110), RGB(150, 80, 0)};
    layout.CreatePenColor(reinterpret_cast<long*>(colours));
    _APL_REGN* head = &regions[0];
    // The library gets the address of the head pointer, not the head itself, so the variable has
    // to outlive the painting.
    layout.SetRegnPtr(reinterpret_cast<long**>(&head));
    layout.SetImageAttr(0, 0, 380, 320, 1.0f, 0, 0, 0, 0);
    layout.SetClientRect(CRect(0, 0, 380, 320));
    layout.SetDibShowSize(CSize(380, 320));
    layout.SetLayoutMode(1);  // numbered

    layout.DrawLayout(&dc);
    KelDestroyMessageWindow(view);

    if (layout.GetErrorLayout() != 0) {
        std::fprintf(stderr, "layout error %ld\n", layout.GetErrorLayout());
        return 1;
    }
    if (!WritePng(surface, out)) {
        std::fprintf(stderr, "cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s\n", out.c_str());
    return 0;
}
