// PAGE XML: reading every schema version from 2013 on by local element names,
// and writing back only what editing changed.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <set>
#include <unordered_map>

#include "DocumentImpl.h"
#include "kelhost/XmlText.h"
#include "model/KelGeometry.h"

namespace kelhost {

namespace {

// Reads PAGE XML into region records and writes the records back into a copy of the loaded XML.
// LoadXml parses into a fresh Impl, has Loader fill it and installs it on success. Render copies
// the loaded tree and applies deletions, changed kinds and rectangles, new regions and a changed
// order through Writer; Save puts the text on disk. Both directions rest on two links: hostData0
// leads from a record to its RegionEntry, and elementIndex from there to the element, by its place
// in document order. Writer must therefore list the copy's elements before it changes anything.
constexpr std::size_t kMaxXmlBytes = std::size_t(64) << 20;
// Counts the places of the grid, empty ones included: 256 x 256 is the largest square table.
constexpr long long kMaxTableCells = 1 << 16;
// Flatten calls itself once per nesting level, and the file decides how many there are, so the
// depth needs a bound.
constexpr int kMaxGroupDepth = 256;
constexpr const char* kNamespace2019 = "http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15";

// The one table of region kinds. Elements not listed here but named
// "...Region" are kind 4. forNew marks the element written for a new region.
struct KindRow {
    const char* element;
    short kind;
    bool forNew;
};
// Several elements may share a kind for reading, but each kind has one row with forNew, because
// ElementOfKind takes the first it finds. A ChartRegion reads as kKindImage, while a new region of
// that kind is written as ImageRegion.
constexpr KindRow kKinds[] = {
    {"TextRegion", kKindText, true},          {"TableRegion", kKindTable, true},
    {"ImageRegion", kKindImage, true},        {"GraphicRegion", kKindImage, false},
    {"ChartRegion", kKindImage, false},       {"LineDrawingRegion", kKindImage, false},
    {"MapRegion", kKindImage, false},         {"SeparatorRegion", kKindSeparator, true},
    {"UnknownRegion", kKindOther, true},
};

bool EndsWith(const std::string& s, const char* tail) {
    const std::size_t n = std::char_traits<char>::length(tail);
    // The length is tested first, since the unsigned s.size() - n would wrap for a shorter string.
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

bool IsRegionName(const std::string& local) { return EndsWith(local, "Region"); }

bool IsGroupName(const std::string& n) {
    return n == "OrderedGroup" || n == "UnorderedGroup" || n == "OrderedGroupIndexed" ||
           n == "UnorderedGroupIndexed";
}

// The source and target references of relations count too, so that deleting a region also reaches
// the relations it takes part in.
bool IsRefName(const std::string& n) {
    return n == "RegionRef" || n == "RegionRefIndexed" || n == "SourceRegionRef" ||
           n == "TargetRegionRef";
}

// Allows leading blanks and a plus sign, which from_chars refuses, and then wants the number to
// reach the end of the text. An absent attribute arrives as an empty string and fails. After a
// failure out must not be used: "12px" returns false but leaves 12 in it.
bool ParseInt(const char* s, long long& out) {
    const char* end = s + std::char_traits<char>::length(s);
    while (s < end && (*s == ' ' || *s == '\t')) ++s;
    if (s < end && *s == '+') ++s;
    auto [p, ec] = std::from_chars(s, end, out);
    return ec == std::errc() && p == end;
}

// "x,y x,y ...": integers as the schema says; decimals from other tools are
// rounded.
bool ParsePoints(const std::string& text, Polygon& out, std::string& why) {
    out.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        if (i >= text.size()) break;
        std::size_t j = i;
        while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
        const std::string token = text.substr(i, j - i);
        i = j;
        const std::size_t comma = token.find(',');
        double v[2] = {0, 0};
        // The token is split at its first comma and each half must be used up whole, so "1,2,3"
        // fails on its second half "2,3".
        bool ok = comma != std::string::npos;
        for (int k = 0; ok && k < 2; ++k) {
            const char* b = token.data() + (k == 0 ? 0 : comma + 1);
            const char* e = token.data() + (k == 0 ? comma : token.size());
            if (b < e && *b == '+') ++b;
            auto [p, ec] = std::from_chars(b, e, v[k]);
            // from_chars also accepts "inf" and "nan", hence the finite test; the limit keeps the
            // value well inside what llround can return.
            ok = ec == std::errc() && p == e && std::isfinite(v[k]) && std::fabs(v[k]) < 1e9;
        }
        if (!ok) {
            why = "malformed point '" + token + "'";
            return false;
        }
        // Halves round away from zero: "10.5,-10.5" becomes 11,-11.
        out.push_back(Point{std::llround(v[0]), std::llround(v[1])});
    }
    if (out.empty()) {
        why = "has no coordinates";
        return false;
    }
    return true;
}

// The record rectangle of a polygon: from the smallest to the largest
// coordinate, at least one pixel wide and high, within 16 bits.
bool BoxOfPolygon(const Polygon& poly, Box& box, std::string& why) {
    // The extremes start reversed so that the first point sets all four. The polygon must hold at
    // least one point, as ParsePoints ensures; with none, the subtraction below would overflow.
    long long x0 = LLONG_MAX, y0 = LLONG_MAX, x1 = LLONG_MIN, y1 = LLONG_MIN;
    for (const Point& p : poly) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    // The lengths need their own test: x from -20000 to 20000 fits at both ends, but its width of
    // 40000 does not fit a short.
    if (x0 < -32768 || y0 < -32768 || x1 > 32767 || y1 > 32767 || x1 - x0 > 32767 ||
        y1 - y0 > 32767) {
        why = "coordinates outside the 16-bit range of the records";
        return false;
    }
    // The length is the plain difference of the extremes: x from 10 to 50 gives cx 40, and a
    // vertical line at x 10 gives cx 1 instead of 0.
    box = Box{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(std::max(1LL, x1 - x0)),
              static_cast<int>(std::max(1LL, y1 - y0))};
    return true;
}

// On failure why is the tail of a sentence, "has no Coords" for instance, which the caller puts
// after the element's description.
bool ReadPolygon(const pugi::xml_node& element, Polygon& poly, std::string& why) {
    pugi::xml_node coords = ChildByLocal(element, "Coords");
    if (!coords) {
        why = "has no Coords";
        return false;
    }
    pugi::xml_attribute points = coords.attribute("points");
    if (!points) {
        why = "has no coordinates";
        return false;
    }
    return ParsePoints(points.value(), poly, why);
}

// Writes the form ParsePoints reads, one blank between points: "10,20 50,20".
std::string PointsText(const Polygon& poly) {
    std::string s;
    for (const Point& p : poly) {
        if (!s.empty()) s += ' ';
        s += std::to_string(p.x) + ',' + std::to_string(p.y);
    }
    return s;
}

// Corners run from the top left by way of the top right. The far edge is x + cx, matching
// BoxOfPolygon, so a written rectangle reads back with the same box: {10, 20, 40, 30} gives 10,20
// 50,20 50,50 10,50.
Polygon RectPolygon(const Box& b) {
    const long long x0 = b.x, y0 = b.y, x1 = b.x + static_cast<long long>(b.cx),
                    y1 = b.y + static_cast<long long>(b.cy);
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Moves and scales a polygon with its rectangle.
Polygon Transform(const Polygon& poly, const Box& from, const Box& to) {
    // With equal lengths the coordinate is shifted exactly, with no rounding. Otherwise its
    // distance from the old edge is scaled: 125 in a box from 100 with length 50 goes to 250 in a
    // box from 200 with length 100. The max guards the division against a zero length.
    auto map = [](long long v, int from0, int fromLen, int to0, int toLen) {
        if (fromLen == toLen) return to0 + (v - from0);
        return to0 + std::llround(static_cast<double>(v - from0) * toLen / std::max(1, fromLen));
    };
    Polygon out;
    out.reserve(poly.size());
    for (const Point& p : poly)
        out.push_back(Point{map(p.x, from.x, from.cx, to.x, to.cx), map(p.y, from.y, from.cy, to.y, to.cy)});
    return out;
}

// Local time without a zone offset, for example 2024-05-01T09:30:00.
std::string NowText() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    return buf;
}

std::string NameWithPrefix(const std::string& prefix, const char* local) { return prefix + local; }

// A kind outside the table is "other".
short KnownKind(short kind) { return kind >= kKindText && kind <= kKindSeparator ? kind : kKindOther; }

// The element a region is written as: the one it was read (or made) as while
// its kind is that element's, the element of its kind once the kind changed.
std::string ElementFor(const RegionEntry& e, short kind) {
    // The kinds are compared, not the names, so a ChartRegion stays one while its kind is image
    // and becomes a TextRegion once it is text. A region element outside the table likewise keeps
    // its name while its kind is other.
    if (!e.element.empty() && KindOfElement(e.element) == KnownKind(kind)) return e.element;
    return ElementOfKind(KnownKind(kind));
}

// The colon is part of the result, so it can be set straight before a local name: "pc:Page" gives
// "pc:", "Page" gives an empty string.
std::string PrefixOf(const pugi::xml_node& n) {
    const std::string name = n.name();
    const std::size_t colon = name.rfind(':');
    return colon == std::string::npos ? std::string() : name.substr(0, colon + 1);
}

// A file's folder, absolute and with links resolved.
std::filesystem::path FolderOf(const std::string& file, std::error_code& ec) {
    namespace fs = std::filesystem;
    // A bare file name has no parent path; it lies in the current folder.
    fs::path dir = fs::path(file).parent_path();
    if (dir.empty()) dir = ".";
    const fs::path absolute = fs::absolute(dir, ec);
    // The weak form also accepts a folder that does not exist yet.
    return ec ? fs::path() : fs::weakly_canonical(absolute, ec);
}

// The image name of an opened page saved into another folder, written
// relative to that folder, so that the saved file finds the image the one
// read did. Empty where the name stays as it is: the same folder, an
// absolute name or a URL, or an image that was not there to begin with.
std::string MovedImageName(const Document::Impl& d, const std::string& savePath) {
    namespace fs = std::filesystem;
    const std::string& name = d.imageFilename;
    if (name.empty() || name.find("://") != std::string::npos || fs::path(name).is_absolute()) return {};
    std::error_code ec;
    const fs::path from = FolderOf(d.xmlPath, ec);
    if (ec) return {};
    const fs::path to = FolderOf(savePath, ec);
    if (ec || from == to) return {};
    const fs::path image = fs::weakly_canonical(from / name, ec);
    if (ec || !fs::is_regular_file(image, ec)) return {};
    // A page read from /a/in that names img.png and is saved into /a/out gets "../in/img.png". The
    // result is empty when no relative path exists. generic_string writes forward slashes.
    const fs::path relative = fs::relative(image, to, ec);
    if (ec || relative.empty() || relative.generic_string() == name) return {};
    return relative.generic_string();
}

// Fills an Impl whose xml is already parsed. It holds references to the Impl, path and text, which
// must outlive it; text serves to turn node offsets into line numbers. A step that fails leaves
// its message in error.
struct Loader {
    Document::Impl& d;
    const std::string& path;
    const std::string& text;
    // From a node to its place in Impl::elements. Run fills it before any region is read, because
    // the lookups use at(), which throws for an unknown node.
    std::unordered_map<pugi::xml_node_struct*, int> index;
    std::string error;

    int Line(const pugi::xml_node& n) const { return LineOfOffset(text, n.offset_debug()); }

    // Returns false in every case, so a caller can report and leave in one statement.
    bool Fail(const pugi::xml_node& n, const std::string& what) {
        error = path + ":" + std::to_string(Line(n)) + ": " + what;
        return false;
    }

    std::string Describe(const pugi::xml_node& n) const {
        const std::string id = n.attribute("id").value();
        return LocalName(n) + (id.empty() ? std::string() : " '" + id + "'");
    }

    // Works in two passes: the first checks the cells and finds the size of the grid, the second
    // fills it. The table's own rectangle must already be in o.regn, since cell records are
    // relative to it.
    bool ReadTable(const pugi::xml_node& element, OwnedRegion& o) {
        struct Cell {
            pugi::xml_node node;
            long long row, col, rowSpan, colSpan;
            Polygon poly;
            Box box;
        };
        std::vector<Cell> cells;
        long long rows = 0, cols = 0;
        for (const pugi::xml_node& c : ChildElements(element)) {
            if (!IsRegionName(LocalName(c))) continue;
            pugi::xml_node role = ChildByLocal(ChildByLocal(c, "Roles"), "TableCellRole");
            // A nested region without this role is no cell; it gets no record and stays in the XML
            // alone.
            if (!role) continue;
            // The spans start at 1 because their attributes may be absent. One that is present but
            // unreadable is an error, as is a missing row or column index.
            Cell cell{c, 0, 0, 1, 1, {}, {}};
            const bool ok = ParseInt(role.attribute("rowIndex").value(), cell.row) &&
                            ParseInt(role.attribute("columnIndex").value(), cell.col) &&
                            (!role.attribute("rowSpan") ||
                             ParseInt(role.attribute("rowSpan").value(), cell.rowSpan)) &&
                            (!role.attribute("colSpan") ||
                             ParseInt(role.attribute("colSpan").value(), cell.colSpan));
            if (!ok || cell.row < 0 || cell.col < 0 || cell.rowSpan < 1 || cell.colSpan < 1 ||
                cell.row + cell.rowSpan > 32767 || cell.col + cell.colSpan > 32767)
                return Fail(role, "table cell " + Describe(c) + ": bad TableCellRole indices");
            std::string why;
            if (!ReadPolygon(c, cell.poly, why) || !BoxOfPolygon(cell.poly, cell.box, why))
                return Fail(c, "table cell " + Describe(c) + " " + why);
            // Indices count from 0, so a cell in row 2 with a rowSpan of 3 needs five rows.
            rows = std::max(rows, cell.row + cell.rowSpan);
            cols = std::max(cols, cell.col + cell.colSpan);
            cells.push_back(std::move(cell));
        }
        if (cells.empty()) return true;  // a table without cells has no grid
        // The declared size can enlarge the grid but not cut it: rows="3" is ignored when the
        // cells reach five rows, while rows="8" adds three empty ones.
        long long declared = 0;
        if (ParseInt(element.attribute("rows").value(), declared) && declared > rows) rows = declared;
        if (ParseInt(element.attribute("columns").value(), declared) && declared > cols) cols = declared;
        // Each side is tested before the product. 300 x 300 passes the first tests but makes 90000
        // places, above the limit of 65536.
        if (rows > 32767 || cols > 32767 || rows * cols > kMaxTableCells)
            return Fail(element, "table " + Describe(element) + " has " + std::to_string(rows) +
                                     " x " + std::to_string(cols) + " cells; at most " +
                                     std::to_string(kMaxTableCells) + " are supported");
        // The grid is stored row by row, so a place is row * cols + col. Places no cell claims
        // keep their zeroed record.
        o.cells.assign(static_cast<std::size_t>(rows * cols), _CELL_REGN{});
        std::vector<bool> taken(o.cells.size(), false);
        for (const Cell& c : cells) {
            const std::size_t at = static_cast<std::size_t>(c.row * cols + c.col);
            if (taken[at]) continue;  // a second cell on a taken place keeps its XML only
            // Records hold the offset from the table, and two valid positions can still lie too
            // far apart: a table at -30000 and a cell at 10000 differ by 40000.
            const long long rx = static_cast<long long>(c.box.x) - o.regn.x;
            const long long ry = static_cast<long long>(c.box.y) - o.regn.y;
            if (rx < -32768 || rx > 32767 || ry < -32768 || ry > 32767)
                return Fail(c.node, "table cell " + Describe(c.node) +
                                        " lies too far from its table for the records");
            _CELL_REGN& cell = o.cells[at];
            cell.x = static_cast<short>(rx);
            cell.y = static_cast<short>(ry);
            cell.cx = static_cast<short>(c.box.cx);
            cell.cy = static_cast<short>(c.box.cy);
            const std::uint32_t key = d.nextCellKey++;
            SetCellKey(cell, key);
            // The absolute box and the polygon as loaded are kept so that Render can tell whether
            // the cell moved and redraw its outline from the original.
            d.cells[key] = CellEntry{index.at(c.node.internal_object()), c.poly, c.box};
            // The places a span covers stay placeholders.
            for (long long r = c.row; r < std::min(rows, c.row + c.rowSpan); ++r)
                for (long long k = c.col; k < std::min(cols, c.col + c.colSpan); ++k)
                    taken[static_cast<std::size_t>(r * cols + k)] = true;
        }
        o.table.rows = static_cast<short>(rows);
        o.table.cols = static_cast<short>(cols);
        // Points into the vector's storage, so o.cells must not be resized from here on.
        o.table.pCells = o.cells.data();
        o.regn.pTable = &o.table;
        return true;
    }

    // Appends region ids depth first, a group's own regionRef ahead of its members. Unknown and
    // repeated ids are passed on as they are; Run drops them.
    bool Flatten(const pugi::xml_node& group, std::vector<std::string>& out, int depth) {
        if (depth > kMaxGroupDepth) return Fail(group, "reading order nested too deeply");
        if (group.attribute("regionRef")) out.push_back(group.attribute("regionRef").value());
        std::vector<pugi::xml_node> members;
        for (const pugi::xml_node& c : ChildElements(group)) {
            const std::string n = LocalName(c);
            if (IsRefName(n) || IsGroupName(n)) members.push_back(c);
        }
        // The test for the prefix matches OrderedGroup and OrderedGroupIndexed. Groups whose name
        // begins with "Unordered" keep document order.
        if (LocalName(group).rfind("Ordered", 0) == 0) {
            auto key = [](const pugi::xml_node& n) {
                long long v = 0;
                return ParseInt(n.attribute("index").value(), v) ? v : LLONG_MAX;
            };
            // A member without a readable index sorts last, and equal indexes keep document order:
            // 2, none, 0 becomes 0, 2, none.
            std::stable_sort(members.begin(), members.end(),
                             [&](const pugi::xml_node& a, const pugi::xml_node& b) { return key(a) < key(b); });
        }
        for (const pugi::xml_node& c : members) {
            if (IsRefName(LocalName(c))) {
                out.push_back(c.attribute("regionRef").value());
            } else if (!Flatten(c, out, depth + 1)) {
                return false;
            }
        }
        return true;
    }

    // The steps depend on each other: the node index must be complete before regions and cells
    // look themselves up, and the regions must be known by id before the reading order can name
    // them.
    bool Run() {
        pugi::xml_node root = d.xml.document_element();
        if (!root || LocalName(root) != "PcGts")
            return Fail(root ? root : d.xml.first_child(),
                        std::string("not a PAGE file (the root element is <") +
                            (root ? root.name() : "") + ">)");
        const std::string rootPrefix = PrefixOf(root);
        // A root called pc:PcGts binds its namespace in the attribute xmlns:pc; one without a
        // prefix uses plain xmlns.
        const std::string xmlnsName =
            rootPrefix.empty() ? "xmlns" : "xmlns:" + rootPrefix.substr(0, rootPrefix.size() - 1);
        d.ns = root.attribute(xmlnsName.c_str()).value();
        pugi::xml_node page = ChildByLocal(root, "Page");
        if (!page) return Fail(root, "no Page element");
        // New elements under the page are written with this prefix.
        d.prefix = PrefixOf(page);

        d.elements = AllElements(d.xml);
        const std::vector<pugi::xml_node>& all = d.elements;
        for (std::size_t i = 0; i < all.size(); ++i) {
            index[all[i].internal_object()] = static_cast<int>(i);
            // Ids of all elements are collected, not just those of regions, since a fresh id must
            // differ from each of them.
            if (pugi::xml_attribute id = all[i].attribute("id")) d.ids.insert(id.value());
        }
        d.pageIndex = index.at(page.internal_object());
        d.pageLine = Line(page);
        long long v = 0;
        // A size that is missing, unreadable, not positive or above INT_MAX is stored as 0 and
        // does not stop the load.
        d.pageWidth = ParseInt(page.attribute("imageWidth").value(), v) && v > 0 && v <= INT_MAX ? static_cast<int>(v) : 0;
        d.pageHeight = ParseInt(page.attribute("imageHeight").value(), v) && v > 0 && v <= INT_MAX ? static_cast<int>(v) : 0;
        d.imageFilename = page.attribute("imageFilename").value();

        std::vector<OwnedRegion*> inDocument;
        std::unordered_map<std::string, OwnedRegion*> byId;
        // Direct children of the page become records. Regions nested deeper do not, apart from the
        // cells ReadTable takes.
        for (const pugi::xml_node& c : ChildElements(page)) {
            const std::string local = LocalName(c);
            if (!IsRegionName(local)) continue;
            Polygon poly;
            Box box;
            std::string why;
            if (!ReadPolygon(c, poly, why) || !BoxOfPolygon(poly, box, why))
                return Fail(c, "region " + Describe(c) + " " + why);
            OwnedRegion* o = d.NewRegion();
            o->regn.x = static_cast<short>(box.x);
            o->regn.y = static_cast<short>(box.y);
            o->regn.cx = static_cast<short>(box.cx);
            o->regn.cy = static_cast<short>(box.cy);
            o->regn.attr.kind = KindOfElement(local);
            const std::uint32_t key = d.nextKey++;
            // The key ties the record to its entry, whatever happens to the record's kind, place
            // or rectangle.
            o->regn.hostData0 = key;
            RegionEntry entry;
            entry.id = c.attribute("id").value();
            entry.element = local;
            entry.elementIndex = index.at(c.internal_object());
            entry.line = Line(c);
            entry.polygon = poly;
            entry.box = box;
            d.regions[key] = std::move(entry);
            // Runs after the rectangle is set, because ReadTable subtracts it from each cell's
            // position.
            if (o->regn.attr.kind == kKindTable && !ReadTable(c, *o)) return false;
            inDocument.push_back(o);
            // emplace keeps the first region when an id occurs twice, so a reference means that
            // one. A region without an id cannot be referenced and falls in behind the reading
            // order.
            if (!d.regions[key].id.empty()) byId.emplace(d.regions[key].id, o);
        }

        // List order: the reading order first, then the rest in document order.
        std::vector<std::string> ordered;
        if (pugi::xml_node ro = ChildByLocal(page, "ReadingOrder")) {
            for (const pugi::xml_node& g : ChildElements(ro)) {
                // Other children of ReadingOrder are passed over, and the first group found is the
                // one that counts.
                if (!IsGroupName(LocalName(g))) continue;
                if (!Flatten(g, ordered, 0)) return false;
                break;
            }
        }
        std::set<OwnedRegion*> linked;
        for (const std::string& id : ordered) {
            auto it = byId.find(id);
            // A region is linked at its first mention; later mentions and ids that name no region
            // record are skipped.
            if (it == byId.end() || !linked.insert(it->second).second) continue;
            d.Link(it->second);
            d.readingOrder.push_back(it->second->regn.hostData0);
        }
        // Adds what the reading order left out: with r1, r2, r3 in the document and a reading
        // order of r3, r1, the list becomes r3, r1, r2. documentOrder takes all of them, because
        // Render has to repeat this calculation.
        for (OwnedRegion* o : inDocument) {
            d.documentOrder.push_back(o->regn.hostData0);
            if (linked.insert(o).second) d.Link(o);
        }
        return true;
    }
};

// Edits the copy in out and leaves the loaded XML in d alone. Render sets up out, nodes and page
// before calling any of the methods.
struct Writer {
    Document::Impl& d;
    pugi::xml_document out;
    // Elements of out as they stood before any change, so that an elementIndex from loading picks
    // the same element here.
    std::vector<pugi::xml_node> nodes;
    pugi::xml_node page;

    // An id used nowhere in the file; reserved ones stay taken for later saves.
    std::string FreshId(const char* stem, bool reserve) {
        // Counts up from 1 until an id is free: with kr1 and kr2 in use the result is kr3.
        for (int n = 1;; ++n) {
            std::string id = stem + std::to_string(n);
            if (d.ids.count(id) != 0 || taken.count(id) != 0) continue;
            // A region's id is reserved because its entry keeps it for later saves. The id of a
            // reading order group belongs to this copy alone, so the next save may hand it out
            // again.
            if (reserve) d.ids.insert(id);
            taken.insert(id);
            return id;
        }
    }
    // Ids handed out by this Writer, so that one given without reservation is not given twice
    // within a save.
    std::set<std::string> taken;

    // The element must have a Coords child; loaded regions and cells do, since ReadPolygon refuses
    // them without one.
    void SetPoints(const pugi::xml_node& element, const Polygon& poly) {
        pugi::xml_node coords = ChildByLocal(element, "Coords");
        pugi::xml_attribute points = coords.attribute("points");
        if (!points) points = coords.append_attribute("points");
        points.set_value(PointsText(poly).c_str());
    }

    bool HasMember(const pugi::xml_node& g) {
        for (const pugi::xml_node& c : ChildElements(g)) {
            const std::string n = LocalName(c);
            if (IsRefName(n) || IsGroupName(n)) return true;
        }
        return false;
    }

    // Removes the containers a removed reference left empty.
    void Prune(pugi::xml_node p) {
        while (p && p.type() == pugi::node_element) {
            const std::string n = LocalName(p);
            // The parent is fetched first, because p can no longer be asked once it is removed.
            // The loop then climbs, so an emptied group may take its enclosing group and finally
            // the ReadingOrder with it.
            pugi::xml_node parent = p.parent();
            if (IsGroupName(n) || n == "Layer") {
                // For a group or Layer, references and groups count as content; other children do
                // not keep it.
                if (HasMember(p)) return;
            } else if (n == "ReadingOrder" || n == "Relations" || n == "Layers") {
                if (!ChildElements(p).empty()) return;
            } else {
                return;
            }
            RemoveIndented(p);
            p = parent;
        }
    }

    // Collects first and removes afterwards, as removing during the walk would leave handles to
    // removed nodes in the list being walked.
    void RemoveReferences(const std::set<std::string>& gone) {
        std::vector<pugi::xml_node> doomed;
        std::set<pugi::xml_node_struct*> seen;
        for (pugi::xml_node e : AllElements(out)) {
            const std::string n = LocalName(e);
            const std::string ref = e.attribute("regionRef").value();
            if (ref.empty() || gone.count(ref) == 0) continue;
            if (IsRefName(n)) {
                // A relation without one of its ends has no meaning, so the whole Relation goes.
                // seen keeps it from being removed twice when both ends were deleted.
                pugi::xml_node target = LocalName(e.parent()) == "Relation" ? e.parent() : e;
                if (seen.insert(target.internal_object()).second) doomed.push_back(target);
            } else if (IsGroupName(n)) {
                // The group loses its link to the deleted region, but its members stay.
                e.remove_attribute("regionRef");
            }
        }
        // A container that still holds another doomed reference is not yet empty, so Prune leaves
        // it and the later handles stay valid.
        for (pugi::xml_node n : doomed) {
            pugi::xml_node parent = n.parent();
            RemoveIndented(n);
            Prune(parent);
        }
    }

    // Writes the given ids as one flat group; nesting from the loaded reading order is not kept.
    // With no ids the ReadingOrder element goes altogether.
    void RewriteReadingOrder(const std::vector<std::string>& ids) {
        pugi::xml_node ro = ChildByLocal(page, "ReadingOrder");
        if (ids.empty()) {
            if (ro) RemoveIndented(ro);
            return;
        }
        if (!ro) {
            // The PAGE schema puts these three elements ahead of ReadingOrder, so the new element
            // goes before the first child that is none of them.
            pugi::xml_node before;
            for (const pugi::xml_node& c : ChildElements(page)) {
                const std::string n = LocalName(c);
                if (n != "AlternativeImage" && n != "Border" && n != "PrintSpace") {
                    before = c;
                    break;
                }
            }
            ro = InsertIndentedBefore(page, before, NameWithPrefix(d.prefix, "ReadingOrder"));
        }
        pugi::xml_node group;
        for (const pugi::xml_node& c : ChildElements(ro))
            if (IsGroupName(LocalName(c))) {
                group = c;
                break;
            }
        // An ordered group is kept along with its attributes and other children; its members alone
        // are replaced.
        if (group && LocalName(group) == "OrderedGroup") {
            for (pugi::xml_node c : ChildElements(group)) {
                const std::string n = LocalName(c);
                if (n == "RegionRefIndexed" || n == "OrderedGroupIndexed" || n == "UnorderedGroupIndexed")
                    RemoveIndented(c);
            }
        } else {
            // Any other group gives way to an OrderedGroup in the same place. Its id and caption
            // are copied into strings before it is removed, and it has to stay until then to mark
            // the place.
            std::string id = group ? group.attribute("id").value() : "";
            std::string caption = group ? group.attribute("caption").value() : "";
            pugi::xml_node fresh =
                group ? InsertIndentedBefore(ro, group, NameWithPrefix(d.prefix, "OrderedGroup"))
                      : AppendIndented(ro, NameWithPrefix(d.prefix, "OrderedGroup"));
            if (group) RemoveIndented(group);
            if (id.empty()) id = FreshId("ro", false);
            fresh.append_attribute("id").set_value(id.c_str());
            fresh.append_attribute("caption").set_value(
                caption.empty() ? "Regions reading order" : caption.c_str());
            group = fresh;
        }
        // Indexes are numbered afresh from 0, which Flatten sorts back into this same order.
        for (std::size_t i = 0; i < ids.size(); ++i) {
            pugi::xml_node ref = AppendIndented(group, NameWithPrefix(d.prefix, "RegionRefIndexed"));
            ref.append_attribute("index").set_value(static_cast<unsigned long long>(i));
            ref.append_attribute("regionRef").set_value(ids[i].c_str());
        }
    }

    void SetLastChange(const std::string& when) {
        pugi::xml_node md = ChildByLocal(out.document_element(), "Metadata");
        // A file without Metadata is left without a change date.
        if (!md) return;
        pugi::xml_node lc = ChildByLocal(md, "LastChange");
        if (!lc) {
            pugi::xml_node after = ChildByLocal(md, "Created");
            // LastChange goes right behind Created, or to the front without one. Text nodes are
            // skipped to reach the element it is placed before.
            pugi::xml_node next = after ? after.next_sibling() : md.first_child();
            while (next && next.type() != pugi::node_element) next = next.next_sibling();
            lc = InsertIndentedBefore(md, next, PrefixOf(md) + "LastChange");
        }
        SetText(lc, when);
    }

    // The text lines of the regions a merge replaced, from the loaded XML.
    void MergedLines(std::uint32_t key, const std::set<std::uint32_t>& live,
                     std::vector<pugi::xml_node>& lines, int depth) {
        auto it = d.regions.find(key);
        // The limit stops the recursion even if merges should refer to each other in a circle.
        if (it == d.regions.end() || depth > 64) return;
        for (std::uint32_t src : it->second.mergedFrom) {
            // A source region that is back in the list writes its own lines, so copying them here
            // would double them.
            if (live.count(src) != 0) continue;
            auto s = d.regions.find(src);
            if (s == d.regions.end()) continue;
            if (s->second.elementIndex >= 0) {
                // Taken from the loaded tree, because Render has already removed the source's
                // element from the copy.
                const pugi::xml_node& source = d.elements[static_cast<std::size_t>(s->second.elementIndex)];
                for (const pugi::xml_node& c : ChildElements(source))
                    if (LocalName(c) == "TextLine") lines.push_back(c);
            } else {
                // The source was itself made in the editor and has no element, so its lines come
                // from the regions it replaced in turn.
                MergedLines(src, live, lines, depth + 1);
            }
        }
    }
};

}  // namespace

// Expects the name without its prefix.
short KindOfElement(const std::string& localName) {
    for (const KindRow& row : kKinds)
        if (localName == row.element) return row.kind;
    return kKindOther;
}

const char* ElementOfKind(short kind) {
    for (const KindRow& row : kKinds)
        if (row.forNew && row.kind == kind) return row.element;
    return "UnknownRegion";
}

const char* KindLabel(short kind) {
    switch (kind) {
        case kKindText: return "text";
        case kKindTable: return "table";
        case kKindImage: return "figure";
        case kKindSeparator: return "separator";
        default: return "other";
    }
}

bool Document::LoadXml(const std::string& path, std::string& error) {
    std::string text;
    if (!ReadFileLimited(path, kMaxXmlBytes, text, error)) return false;
    // Everything is built in a separate Impl, so a file that fails to parse or load leaves the
    // open document unchanged.
    auto fresh = std::make_unique<Impl>();
    const pugi::xml_parse_result parsed =
        fresh->xml.load_buffer(text.data(), text.size(), kParseFlags, pugi::encoding_auto);
    if (!parsed) {
        error = path + ":" + std::to_string(LineOfOffset(text, parsed.offset)) +
                ": malformed XML: " + parsed.description();
        return false;
    }
    fresh->bom = text.rfind("\xEF\xBB\xBF", 0) == 0;
    // One CRLF anywhere in the file is enough to choose CRLF.
    fresh->newline = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    Loader loader{*fresh, path, text, {}, {}};
    if (!loader.Run()) {
        error = loader.error;
        return false;
    }
    if (parsed.encoding != pugi::encoding_utf8) {
        // Written back as UTF-8: say so in the declaration.
        pugi::xml_node decl = fresh->xml.first_child();
        // A file that declares no encoding needs no change, as XML without one is read as UTF-8.
        // The change is made in the loaded tree, from which each save is copied.
        if (decl.type() == pugi::node_declaration && decl.attribute("encoding"))
            decl.attribute("encoding").set_value("UTF-8");
    }
    fresh->fromFile = true;
    fresh->xmlPath = path;
    m = std::move(fresh);
    return true;
}

// The skeleton is parsed like a file, so Render can treat a new page as a loaded one without
// regions. fromFile stays false, which makes ImagePath and Render use imagePath.
void Document::NewPage(const std::string& imagePath, int width, int height) {
    auto fresh = std::make_unique<Impl>();
    // Taken once, so that Created and LastChange agree.
    const std::string now = NowText();
    const std::string skeleton =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") +
        "<PcGts xmlns=\"" + kNamespace2019 +
        "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"" +
        kNamespace2019 + " " + kNamespace2019 + "/pagecontent.xsd\">\n" +
        "  <Metadata>\n    <Creator>KelLayout</Creator>\n    <Created>" + now +
        "</Created>\n    <LastChange>" + now + "</LastChange>\n  </Metadata>\n" +
        "  <Page imageFilename=\"\" imageWidth=\"" + std::to_string(width) + "\" imageHeight=\"" +
        std::to_string(height) + "\">\n  </Page>\n</PcGts>\n";
    fresh->xml.load_buffer(skeleton.data(), skeleton.size(), kParseFlags, pugi::encoding_utf8);
    fresh->elements = AllElements(fresh->xml);
    for (std::size_t i = 0; i < fresh->elements.size(); ++i)
        if (LocalName(fresh->elements[i]) == "Page") fresh->pageIndex = static_cast<int>(i);
    fresh->ns = kNamespace2019;
    fresh->pageWidth = width;
    fresh->pageHeight = height;
    fresh->imagePath = imagePath;
    // Render falls back on this bare name when it cannot work out a relative path. The skeleton's
    // imageFilename stays empty until then, since the right value depends on where the page is
    // saved.
    fresh->imageFilename = std::filesystem::path(imagePath).filename().string();
    m = std::move(fresh);
}

std::string Document::ImagePath() const {
    namespace fs = std::filesystem;
    if (!m->fromFile) return m->imagePath;
    if (m->imageFilename.empty()) return std::string();
    std::string name = m->imageFilename;
    if (name.rfind("file://", 0) == 0) name = name.substr(7);
    const fs::path p(name);
    if (p.is_absolute()) return p.string();
    // A relative name counts from the folder of the XML file, not from the current folder.
    return (fs::path(m->xmlPath).parent_path() / p).string();
}

// Starts from the loaded XML on each call, so nothing from an earlier save is carried over except
// the ids given to regions. savePath is not written to; it decides how the image is named.
bool Document::Render(const std::string& savePath, const SaveOptions& options, std::string& text,
                      std::string& error) {
    Writer w{*m, {}, {}, {}, {}};
    w.out.reset(m->xml);
    // Must come before the first change: a removed or added element would shift the places that
    // pageIndex and elementIndex refer to.
    w.nodes = AllElements(w.out);
    if (m->pageIndex < 0 || static_cast<std::size_t>(m->pageIndex) >= w.nodes.size()) {
        error = "the document has no Page to write";
        return false;
    }
    w.page = w.nodes[static_cast<std::size_t>(m->pageIndex)];
    auto node = [&](int i) { return w.nodes[static_cast<std::size_t>(i)]; };

    const std::vector<_APL_REGN*> live = Regions();
    std::set<std::uint32_t> liveKeys;
    for (_APL_REGN* r : live) liveKeys.insert(r->hostData0);
    bool changed = false;

    // Deleted regions go, and every reference to them.
    std::set<std::string> gone;
    for (auto& [key, e] : m->regions) {
        // A region that was made in the editor and deleted again has no element to remove.
        if (e.elementIndex < 0 || liveKeys.count(key) != 0) continue;
        if (!e.id.empty()) gone.insert(e.id);
        RemoveIndented(node(e.elementIndex));
        changed = true;
    }
    // Waits until all deleted regions are known, so that one walk over the copy clears the
    // references to all of them.
    if (!gone.empty()) w.RemoveReferences(gone);

    for (_APL_REGN* r : live) {
        RegionEntry& e = m->regions[r->hostData0];
        const std::string element = ElementFor(e, r->attr.kind);
        if (e.elementIndex >= 0) {
            // A new kind renames the element; its prefix, attributes and
            // children (a table's cells, text lines) stay.
            if (element != e.element) {
                pugi::xml_node n = node(e.elementIndex);
                n.set_name((PrefixOf(n) + element).c_str());
                changed = true;
            }
            // Moved or resized: the polygon follows its rectangle.
            const Box box = BoxOf(*r);
            // Compared with the box as loaded, and the polygon is transformed from its loaded form
            // too. Rounding therefore does not add up over several saves, and a region moved back
            // to its old place keeps its exact outline.
            if (box != e.box) {
                w.SetPoints(node(e.elementIndex), Transform(e.polygon, e.box, box));
                changed = true;
            }
            if (r->pTable == nullptr || r->pTable->pCells == nullptr) continue;
            const int n = std::max(0, static_cast<int>(r->pTable->rows)) *
                          std::max(0, static_cast<int>(r->pTable->cols));
            for (int i = 0; i < n; ++i) {
                const _CELL_REGN& c = r->pTable->pCells[i];
                // Placeholders have no entry, and without an element there is nothing to write for
                // them.
                auto ce = m->cells.find(CellKey(c));
                if (ce == m->cells.end()) continue;
                // Cell records are relative to the table, so moving the table by 10 moves each
                // cell's absolute box by 10 and rewrites its polygon, although no cell record
                // changed.
                const Box cellBox{r->x + c.x, r->y + c.y, c.cx, c.cy};
                if (cellBox == ce->second.box) continue;
                w.SetPoints(node(ce->second.elementIndex),
                            Transform(ce->second.polygon, ce->second.box, cellBox));
                changed = true;
            }
            continue;
        }
        // A new region: a rectangle and a fresh id.
        if (e.id.empty()) e.id = w.FreshId("kr", true);
        // Appended at the end of the page in list order, which the calculation of the implied
        // order below relies on.
        pugi::xml_node el = AppendIndented(w.page, m->prefix + element);
        el.append_attribute("id").set_value(e.id.c_str());
        pugi::xml_node coords = AppendIndented(el, m->prefix + "Coords");
        coords.append_attribute("points").set_value(PointsText(RectPolygon(BoxOf(*r))).c_str());
        if (element == "TextRegion") {
            std::vector<pugi::xml_node> lines;
            w.MergedLines(r->hostData0, liveKeys, lines, 0);
            for (const pugi::xml_node& line : lines) AppendCopyIndented(el, line);
        }
        changed = true;
    }

    // The reading order is rewritten only when the file would no longer give
    // the list order: the regions it names first, the others in document
    // order, new ones last as they are written.
    std::vector<std::uint32_t> implied;
    std::set<std::uint32_t> named;
    for (std::uint32_t key : m->readingOrder) {
        named.insert(key);
        if (liveKeys.count(key) != 0) implied.push_back(key);
    }
    // Repeats what Loader::Run did with the regions that are left.
    for (std::uint32_t key : m->documentOrder)
        if (liveKeys.count(key) != 0 && named.count(key) == 0) implied.push_back(key);
    std::vector<std::uint32_t> now;
    for (_APL_REGN* r : live) {
        now.push_back(r->hostData0);
        if (m->regions[r->hostData0].elementIndex < 0) implied.push_back(r->hostData0);
    }
    // With r3, r1 in the reading order and r2 unnamed, the implied order is r3, r1, r2. Deleting
    // r1 leaves r3, r2 on both sides and no rewrite; moving r2 to the front makes them differ.
    if (now != implied) {
        std::vector<std::string> ids;
        for (_APL_REGN* r : live) {
            RegionEntry& e = m->regions[r->hostData0];
            // A region the file left without an id needs one to be referenced.
            if (e.id.empty()) e.id = w.FreshId("kr", true);
            if (e.elementIndex >= 0 && !node(e.elementIndex).attribute("id"))
                node(e.elementIndex).prepend_attribute("id").set_value(e.id.c_str());
            ids.push_back(e.id);
        }
        // The new order names every region in the list, also those the file had left out.
        w.RewriteReadingOrder(ids);
        changed = true;
    }

    if (!m->fromFile) {
        namespace fs = std::filesystem;
        fs::path dir = fs::path(savePath).parent_path();
        std::error_code ec;
        // An image in /a/img for a page saved into /a/xml is named "../img/" and its file name. A
        // save path without a folder counts as the current one.
        fs::path rel = fs::relative(fs::absolute(m->imagePath, ec), fs::absolute(dir.empty() ? "." : dir, ec), ec);
        const std::string name = ec || rel.empty() ? m->imageFilename : rel.generic_string();
        w.page.attribute("imageFilename").set_value(name.c_str());
    } else if (const std::string moved = MovedImageName(*m, savePath); !moved.empty()) {
        // Not an edit of the page: LastChange stays.
        w.page.attribute("imageFilename").set_value(moved.c_str());
    }
    // The caller can give the time itself; an empty string means now. Without an edit the old date
    // stays.
    if (changed) w.SetLastChange(options.lastChange.empty() ? NowText() : options.lastChange);
    text = Serialize(w.out, m->newline, m->bom);
    return true;
}

bool Document::Save(const std::string& path, const SaveOptions& options, std::string& error) {
    std::string text;
    // The whole text is made in memory first, so a page that cannot be rendered leaves the file at
    // path untouched.
    if (!Render(path, options, text, error)) return false;
    return WriteFileSafely(path, text, error);
}

}  // namespace kelhost
