// The document's private state, shared by Document.cpp (records, undo points)
// and PageXml.cpp (reading and writing PAGE XML).
#pragma once

#include <pugixml.hpp>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "kelhost/Document.h"

namespace kelhost {

struct Point {
    long long x = 0;
    long long y = 0;
};
using Polygon = std::vector<Point>;

// A record with its table storage: one allocation per region.
struct OwnedRegion {
    _APL_REGN regn{};
    _TABLE_INFO table{};
    std::vector<_CELL_REGN> cells;
};

// What the host knows about a region beyond its record.
struct RegionEntry {
    std::string id;           // PAGE id; a new region gets one at its first save
    std::string element;      // local element name
    int elementIndex = -1;    // document-order index in the loaded XML; -1: new
    int line = 0;             // source line of the element
    Polygon polygon;          // as loaded
    Box box;                  // the record's rectangle as loaded
    std::vector<std::uint32_t> mergedFrom;  // regions a merge replaced by this one
};

struct CellEntry {
    int elementIndex = -1;
    Polygon polygon;
    Box box;  // absolute image pixels, as loaded
};

struct Document::Impl {
    // records
    std::unordered_map<const _APL_REGN*, std::unique_ptr<OwnedRegion>> owned;
    _APL_REGN* head = nullptr;
    std::map<std::uint32_t, RegionEntry> regions;
    std::map<std::uint32_t, CellEntry> cells;
    std::uint32_t nextKey = 1;
    std::uint32_t nextCellKey = 1;
    std::uint64_t serial = 1;
    std::uint64_t nextSerial = 2;

    // the XML as loaded (never changed: every save starts from a copy)
    pugi::xml_document xml;
    std::vector<pugi::xml_node> elements;  // of xml, in document order
    bool fromFile = false;
    std::string xmlPath;
    std::string imagePath;      // a new page's image
    std::string ns;
    std::string prefix;         // "pc:" when the file prefixes its elements
    std::string newline = "\n"; // between the document-level nodes
    bool bom = false;
    int pageIndex = -1;         // document-order index of the Page element
    int pageLine = 0;
    int pageWidth = 0;
    int pageHeight = 0;
    std::string imageFilename;
    std::vector<std::uint32_t> readingOrder;   // regions the reading order names, in its order
    std::vector<std::uint32_t> documentOrder;  // every loaded region in document order
    std::set<std::string> ids;               // every id in the file

    OwnedRegion* NewRegion();
    void Link(OwnedRegion* o);  // at the end of the list
    void Clear();
};

}  // namespace kelhost
