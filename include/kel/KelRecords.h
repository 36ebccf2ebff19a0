// Records shared between the host and the layout library.
//
// The host allocates, links and frees every _APL_REGN, _TABLE_INFO and
// _CELL_REGN; the library edits them in place. _CELL_INFO and _EDIT_LINE are
// made by the library and read by the host; _APPEND_INFO travels with the
// append message.
//
// Byte layout. All records are little-endian with natural alignment.
//  * 32-bit builds (4-byte pointers) have the exchange layout: the offsets
//    asserted below are a byte contract between host and library.
//  * 64-bit builds widen every pointer field (pTable, next, pCells, pCell and
//    the _EDIT_LINE next) to 8 bytes with natural alignment, so the fields
//    after a pointer move; those offsets are asserted below too. Host and
//    library must be built for the same pointer width.
// Coordinates are image pixels: origin at the image's top-left pixel, x to
// the right, y downwards.
#pragma once

#include <cstddef>
#include <cstdint>

// Extended attributes: an exact copy of bytes 12..45 of a _REGN_ATTR.
struct _REGN_EXATTR {
    std::uint8_t exData[32];
    std::int16_t exValue;
};

// Region attributes (76 bytes). The library interprets kind, subKind and
// colourFlag only; the rest is the host's and is only copied.
struct _REGN_ATTR {
    std::int16_t kind;       // 2 = table; gives the colour class with the flags below
    std::int16_t option;     // host-defined
    std::int16_t subKind;    // 2 on a kind-1 region: colour class 1
    std::int16_t align0;     // alignment, never written on its own
    std::int32_t param;      // host-defined
    std::uint8_t exData[32]; // extended attributes, first part
    std::int16_t exValue;    // extended attributes, second part
    std::int16_t align1;     // alignment, never written on its own
    std::int32_t colourFlag; // 1 on a kind-1 region: colour class 2
    std::uint8_t hostAttr[24];
};

// Display attributes: the host's, moved whole and never looked into.
struct _DISP_ATTR {
    std::uint32_t words[31];
};

// One cell of a table (228 bytes), position relative to its region.
struct _CELL_REGN {
    std::int16_t x;
    std::int16_t y;
    std::int16_t cx;  // cx = cy = 0: a placeholder, skipped by cell searches
    std::int16_t cy;
    std::uint8_t hostData[220];
};

// The table of a table region: rows x cols cells, row-major in pCells.
struct _TABLE_INFO {
    std::uint8_t hostData0[8];
    std::int16_t rows;
    std::int16_t cols;
    std::uint8_t hostData1[4];
    _CELL_REGN* pCells;
};

// One region (the library uses the first 240 bytes of the 32-bit layout).
struct _APL_REGN {
    std::int16_t x;
    std::int16_t y;
    std::int16_t cx;
    std::int16_t cy;
    std::int32_t select;   // nonzero: selected
    std::int32_t del;      // 1: the host is to delete this region
    std::int32_t attrSet;  // 1: got the attributes set for all selected regions
    _REGN_ATTR attr;
    std::uint32_t hostData0;
    _TABLE_INFO* pTable;   // null: no table data
    std::int32_t mark;     // host flag, only read
    _APL_REGN* next;       // null ends the list
    std::uint32_t hostData1;
    _DISP_ATTR dispAttr;
};

// One cell as the library reports it, absolute image pixels.
struct _CELL_INFO {
    std::int32_t index;   // row-major position, placeholders included
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;   // left + cell cx
    std::int32_t bottom;  // top + cell cy
    _CELL_REGN* pCell;
};

// One stored edit line, image pixels.
struct _EDIT_LINE {
    std::int32_t x1;
    std::int32_t y1;
    std::int32_t x2;
    std::int32_t y2;
    std::uint8_t type;    // low 8 bits of the type given
    std::uint8_t pad[3];  // never written
    _EDIT_LINE* next;
};

// The rectangle of a region the host is asked to create.
struct _APPEND_INFO {
    std::int32_t x;
    std::int32_t y;
    std::int32_t cx;
    std::int32_t cy;
};

// ---- the byte contract -----------------------------------------------------
static_assert(sizeof(_REGN_EXATTR) == 34 && alignof(_REGN_EXATTR) == 2);
static_assert(offsetof(_REGN_EXATTR, exValue) == 32);
static_assert(sizeof(_REGN_ATTR) == 76);
static_assert(offsetof(_REGN_ATTR, kind) == 0 && offsetof(_REGN_ATTR, option) == 2 &&
              offsetof(_REGN_ATTR, subKind) == 4 && offsetof(_REGN_ATTR, param) == 8 &&
              offsetof(_REGN_ATTR, exData) == 12 && offsetof(_REGN_ATTR, exValue) == 44 &&
              offsetof(_REGN_ATTR, colourFlag) == 48 && offsetof(_REGN_ATTR, hostAttr) == 52);
static_assert(sizeof(_DISP_ATTR) == 124);
static_assert(sizeof(_CELL_REGN) == 228);
static_assert(sizeof(_APPEND_INFO) == 16 && offsetof(_APPEND_INFO, cy) == 12);
static_assert(offsetof(_APL_REGN, select) == 8 && offsetof(_APL_REGN, del) == 12 &&
              offsetof(_APL_REGN, attrSet) == 16 && offsetof(_APL_REGN, attr) == 20 &&
              offsetof(_APL_REGN, hostData0) == 96);
static_assert(offsetof(_TABLE_INFO, rows) == 8 && offsetof(_TABLE_INFO, cols) == 10 &&
              offsetof(_TABLE_INFO, pCells) == 16);
static_assert(offsetof(_EDIT_LINE, type) == 16);

#if UINTPTR_MAX == 0xFFFFFFFFu
// 32-bit: the exchange layout.
static_assert(sizeof(_APL_REGN) == 240);
static_assert(offsetof(_APL_REGN, pTable) == 100 && offsetof(_APL_REGN, mark) == 104 &&
              offsetof(_APL_REGN, next) == 108 && offsetof(_APL_REGN, hostData1) == 112 &&
              offsetof(_APL_REGN, dispAttr) == 116);
static_assert(sizeof(_TABLE_INFO) == 20);
static_assert(sizeof(_CELL_INFO) == 24 && offsetof(_CELL_INFO, pCell) == 20);
static_assert(sizeof(_EDIT_LINE) == 24 && offsetof(_EDIT_LINE, next) == 20);
#elif UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
// 64-bit: pointers widened to 8 bytes, naturally aligned.
static_assert(sizeof(_APL_REGN) == 256);
static_assert(offsetof(_APL_REGN, pTable) == 104 && offsetof(_APL_REGN, mark) == 112 &&
              offsetof(_APL_REGN, next) == 120 && offsetof(_APL_REGN, hostData1) == 128 &&
              offsetof(_APL_REGN, dispAttr) == 132);
static_assert(sizeof(_TABLE_INFO) == 24);
static_assert(sizeof(_CELL_INFO) == 32 && offsetof(_CELL_INFO, pCell) == 24);
static_assert(sizeof(_EDIT_LINE) == 32 && offsetof(_EDIT_LINE, next) == 24);
#endif
