// The page document of the reference host: owns the region list handed to the
// layout object, everything hanging from it, and the PAGE XML it came from.
//
// Every _APL_REGN, _TABLE_INFO and _CELL_REGN array is allocated and freed
// here. A record's hostData0 (never touched by the library) is the key of its
// side entry: the PAGE element it came from, its id, its polygon as loaded.
// A cell keeps the key of its own side entry in the first four bytes of its
// host data; placeholder cells have key 0.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KelLayout.h"

namespace kelhost {

// Region kinds as the records carry them in attr.kind.
constexpr short kKindText = 1;
constexpr short kKindTable = 2;
constexpr short kKindImage = 3;
constexpr short kKindOther = 4;
constexpr short kKindSeparator = 5;

// The kind of a PAGE region element (local name), and the element written for
// a new region of a kind. The one table behind both lives in PageXml.cpp.
short KindOfElement(const std::string& localName);
const char* ElementOfKind(short kind);
// "text", "table", "figure", "other", "separator".
const char* KindLabel(short kind);

// A rectangle in image pixels as the records hold it.
struct Box {
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    bool operator==(const Box& o) const {
        return x == o.x && y == o.y && cx == o.cx && cy == o.cy;
    }
    bool operator!=(const Box& o) const { return !(*this == o); }
};
Box BoxOf(const _APL_REGN& r);

// One region of an undo point: the record (next and pTable cleared) and a
// deep copy of its table.
struct SavedRegion {
    _APL_REGN record{};
    bool hasTable = false;
    short rows = 0;
    short cols = 0;
    std::vector<_CELL_REGN> cells;
};

// The whole list state: order, rectangles, attributes, tables.
struct Snapshot {
    std::vector<SavedRegion> regions;
    std::uint64_t serial = 0;  // the document revision this state belongs to
};
// Same regions in the same order with the same content; selection ignored.
bool SameContent(const Snapshot& a, const Snapshot& b);

struct SaveOptions {
    // Metadata/LastChange for a changed file; empty: the local time now.
    std::string lastChange;
};

class Document {
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // ---- PAGE XML ---------------------------------------------------------
    // Reads a PAGE file of any schema version from 2013 on. On failure the
    // document stays as it was and error names the file and line.
    bool LoadXml(const std::string& path, std::string& error);
    // Starts an empty page of the given image (PAGE 2019-07-15).
    void NewPage(const std::string& imagePath, int width, int height);
    // Writes what editing changed since loading, and nothing else, through a
    // temporary file beside the target. On failure the target is untouched.
    bool Save(const std::string& path, const SaveOptions& options, std::string& error);
    // The file as Save would write it now.
    bool Render(const std::string& savePath, const SaveOptions& options, std::string& text,
                std::string& error);

    const std::string& XmlPath() const;    // empty for a new page
    std::string ImagePath() const;         // from imageFilename, relative to the XML file
    const std::string& Namespace() const;  // the PAGE namespace read (or written)
    int PageWidth() const;                 // imageWidth / imageHeight of the Page
    int PageHeight() const;
    int PageLine() const;                  // line of the Page element, 0 for a new page

    // ---- the region list --------------------------------------------------
    _APL_REGN* Head() const;
    std::vector<_APL_REGN*> Regions() const;
    int Count() const;
    bool Owns(const _APL_REGN* r) const;
    // Adopts a list the layout object re-linked (numbering); ignored unless
    // the head is one of ours.
    void SetHead(_APL_REGN* head);
    // A new record linked at the end, with a fresh key.
    _APL_REGN* Append(int x, int y, int cx, int cy, const _REGN_ATTR& attr);
    // Unlinks and frees the records whose del is 1; returns their keys.
    std::vector<std::uint32_t> DeleteMarked();
    // Scales a table's cells from the region's old size to its current one.
    void FitCells(_APL_REGN* r, const Box& oldBox);
    // Remembers that a new region replaced these (a merge).
    void SetMergedFrom(std::uint32_t key, std::vector<std::uint32_t> sources);

    // ---- undo points ------------------------------------------------------
    Snapshot TakeSnapshot() const;
    // Frees every record and rebuilds the list from the snapshot.
    void Restore(const Snapshot& s);
    // Re-links the existing records into the snapshot's order and deselects
    // them; geometry stays.
    void RestoreOrder(const Snapshot& s);

    // The content revision: a new value after every change, the value of the
    // restored state after undo and redo.
    std::uint64_t Serial() const;
    void SetSerial(std::uint64_t serial);
    void Touch();

    // ---- side entries -----------------------------------------------------
    std::string RegionId(const _APL_REGN& r) const;  // empty until a new region is saved
    std::string ElementName(const _APL_REGN& r) const;
    int SourceLine(const _APL_REGN& r) const;         // 0 for a new region

    struct Impl;

private:
    std::unique_ptr<Impl> m;
};

// The key of a cell's side entry, kept in its host data.
std::uint32_t CellKey(const _CELL_REGN& c);
void SetCellKey(_CELL_REGN& c, std::uint32_t key);

}  // namespace kelhost
