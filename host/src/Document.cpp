// The document's records: allocation, the linked list, deletion, undo points.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "DocumentImpl.h"
#include "model/KelGeometry.h"

namespace kelhost {

// Keeps the page's regions as a singly linked list threaded through the records, while a separate
// owner map, looked up by record address, controls their lifetime. Side entries are found through
// the key in hostData0, and neither deletion nor clearing removes them, so a record brought back
// by an undo finds its entry again. Appending and deleting move the revision on through Touch,
// whereas restoring a snapshot puts its old revision back. Restoring also frees the current
// records, so pointers taken earlier must be fetched again.
std::uint32_t CellKey(const _CELL_REGN& c) {
    std::uint32_t key = 0;
    std::memcpy(&key, c.hostData, sizeof key);
    return key;
}

void SetCellKey(_CELL_REGN& c, std::uint32_t key) { std::memcpy(c.hostData, &key, sizeof key); }

Box BoxOf(const _APL_REGN& r) { return Box{r.x, r.y, r.cx, r.cy}; }

namespace {

// Leaves out next, pTable, select and del: links and table addresses differ between equal states,
// and selection is not content.
bool SameRecord(const _APL_REGN& a, const _APL_REGN& b) {
    return a.x == b.x && a.y == b.y && a.cx == b.cx && a.cy == b.cy &&
           std::memcmp(&a.attr, &b.attr, sizeof a.attr) == 0 && a.hostData0 == b.hostData0 &&
           a.mark == b.mark && a.hostData1 == b.hostData1 &&
           std::memcmp(&a.dispAttr, &b.dispAttr, sizeof a.dispAttr) == 0;
}

bool SameRegion(const SavedRegion& a, const SavedRegion& b) {
    if (!SameRecord(a.record, b.record) || a.hasTable != b.hasTable) return false;
    if (!a.hasTable) return true;
    // The empty test comes first because data() of an empty vector may be null, which memcmp must
    // not be given even for zero bytes.
    return a.rows == b.rows && a.cols == b.cols && a.cells.size() == b.cells.size() &&
           (a.cells.empty() ||
            std::memcmp(a.cells.data(), b.cells.data(), a.cells.size() * sizeof(_CELL_REGN)) == 0);
}

}  // namespace

bool SameContent(const Snapshot& a, const Snapshot& b) {
    if (a.regions.size() != b.regions.size()) return false;
    for (std::size_t i = 0; i < a.regions.size(); ++i)
        if (!SameRegion(a.regions[i], b.regions[i])) return false;
    return true;
}

// ---- Impl -------------------------------------------------------------------

OwnedRegion* Document::Impl::NewRegion() {
    // The raw pointer is taken before ownership moves into the map. Moving a unique_ptr leaves the
    // object where it is, so the address used as key stays valid.
    auto owner = std::make_unique<OwnedRegion>();
    OwnedRegion* o = owner.get();
    owned.emplace(&o->regn, std::move(owner));
    return o;
}

void Document::Impl::Link(OwnedRegion* o) {
    o->regn.next = nullptr;
    if (head == nullptr) {
        head = &o->regn;
        return;
    }
    // Walk at most as many records as we own, whatever the links say.
    _APL_REGN* p = head;
    // The count makes the walk end even if the links form a cycle.
    for (std::size_t n = 0; p->next != nullptr && n < owned.size(); ++n) p = p->next;
    p->next = &o->regn;
}

void Document::Impl::Clear() {
    head = nullptr;
    owned.clear();
}

// ---- Document ---------------------------------------------------------------

Document::Document() : m(std::make_unique<Impl>()) {}
Document::~Document() = default;

_APL_REGN* Document::Head() const { return m->head; }

// Stops after as many records as are owned, so a cyclic list still gives a finite result.
std::vector<_APL_REGN*> Document::Regions() const {
    std::vector<_APL_REGN*> out;
    for (_APL_REGN* p = m->head; p != nullptr && out.size() < m->owned.size(); p = p->next)
        out.push_back(p);
    return out;
}

int Document::Count() const { return static_cast<int>(Regions().size()); }

bool Document::Owns(const _APL_REGN* r) const { return r != nullptr && m->owned.count(r) != 0; }

// Moves only the head pointer and takes the links as the caller left them. A null head is accepted
// only when no record is owned; otherwise it would lose the whole list.
void Document::SetHead(_APL_REGN* head) {
    if (head == nullptr && m->owned.empty()) {
        m->head = nullptr;
        return;
    }
    if (Owns(head)) m->head = head;
}

_APL_REGN* Document::Append(int x, int y, int cx, int cy, const _REGN_ATTR& attr) {
    OwnedRegion* o = m->NewRegion();
    o->regn.x = kel::Low16(x);
    o->regn.y = kel::Low16(y);
    o->regn.cx = kel::Low16(cx);
    o->regn.cy = kel::Low16(cy);
    o->regn.attr = attr;
    // The same key goes into the record and the side map; this is what ties them together.
    const std::uint32_t key = m->nextKey++;
    o->regn.hostData0 = key;
    RegionEntry entry;
    entry.element = ElementOfKind(attr.kind);
    m->regions[key] = std::move(entry);
    m->Link(o);
    Touch();
    return &o->regn;
}

std::vector<std::uint32_t> Document::DeleteMarked() {
    std::vector<std::uint32_t> gone;
    // Points at the link leading to the current record, so unlinking the head needs no special
    // case. After a removal it stays put, because it already leads to the successor.
    _APL_REGN** link = &m->head;
    std::size_t walked = 0;
    while (*link != nullptr && walked++ <= m->owned.size()) {
        _APL_REGN* r = *link;
        if (r->del == 1) {
            *link = r->next;
            // The key must be read before the erase, which frees the record.
            gone.push_back(r->hostData0);
            m->owned.erase(r);
        } else {
            link = &r->next;
        }
    }
    if (!gone.empty()) Touch();
    return gone;
}

void Document::FitCells(_APL_REGN* r, const Box& oldBox) {
    if (!Owns(r) || r->pTable == nullptr || r->pTable->pCells == nullptr) return;
    // A zero old side would divide by zero below, and an unchanged size needs no scaling.
    if (oldBox.cx <= 0 || oldBox.cy <= 0 || (oldBox.cx == r->cx && oldBox.cy == r->cy)) return;
    const int n = std::max(0, static_cast<int>(r->pTable->rows)) *
                  std::max(0, static_cast<int>(r->pTable->cols));
    auto scale = [](int v, int from, int to) {
        return kel::Low16(std::llround(static_cast<double>(v) * to / from));
    };
    for (int i = 0; i < n; ++i) {
        _CELL_REGN& c = r->pTable->pCells[i];
        if (c.cx == 0 && c.cy == 0) continue;  // placeholders stay placeholders
        // Both edges are scaled and the size is their difference, so cells sharing an edge still
        // meet. Going from width 100 to 50, a cell at 33 with width 33 gets edges 17 and 33, hence
        // width 16; scaling the width alone would give 17 and overlap the neighbour at 33.
        const int x0 = c.x, y0 = c.y, x1 = c.x + c.cx, y1 = c.y + c.cy;
        c.x = scale(x0, oldBox.cx, r->cx);
        c.y = scale(y0, oldBox.cy, r->cy);
        c.cx = kel::Low16(scale(x1, oldBox.cx, r->cx) - c.x);
        c.cy = kel::Low16(scale(y1, oldBox.cy, r->cy) - c.y);
    }
}

void Document::SetMergedFrom(std::uint32_t key, std::vector<std::uint32_t> sources) {
    auto it = m->regions.find(key);
    if (it != m->regions.end()) it->second.mergedFrom = std::move(sources);
}

Snapshot Document::TakeSnapshot() const {
    Snapshot s;
    s.serial = m->serial;
    for (_APL_REGN* r : Regions()) {
        SavedRegion saved;
        saved.record = *r;
        // These addresses would dangle once Restore frees the records.
        saved.record.next = nullptr;
        saved.record.pTable = nullptr;
        // A record marked for deletion was selected: it comes back selected
        // and no longer marked.
        if (saved.record.del != 0) saved.record.select = 1;
        saved.record.del = 0;
        if (r->pTable != nullptr) {
            saved.hasTable = true;
            saved.rows = r->pTable->rows;
            saved.cols = r->pTable->cols;
            // Negative counts give no cells, though rows and cols are saved as they stand.
            const int n = std::max(0, static_cast<int>(saved.rows)) *
                          std::max(0, static_cast<int>(saved.cols));
            if (r->pTable->pCells != nullptr && n > 0)
                saved.cells.assign(r->pTable->pCells, r->pTable->pCells + n);
        }
        s.regions.push_back(std::move(saved));
    }
    return s;
}

void Document::Restore(const Snapshot& s) {
    m->Clear();
    for (const SavedRegion& saved : s.regions) {
        OwnedRegion* o = m->NewRegion();
        o->regn = saved.record;
        o->regn.next = nullptr;
        o->regn.pTable = nullptr;
        if (saved.hasTable) {
            o->cells = saved.cells;
            o->table.rows = saved.rows;
            o->table.cols = saved.cols;
            // Set after the copy, since it points into this record's own vector; resizing that
            // vector later would invalidate it.
            o->table.pCells = o->cells.empty() ? nullptr : o->cells.data();
            o->regn.pTable = &o->table;
        }
        m->Link(o);
    }
    // Returning to the old revision lets a comparison with a remembered serial recognise the
    // state.
    m->serial = s.serial;
}

// Matches records by key. With saved keys 1, 2, 3 and a current list 3, 1, 4, the result is 1, 3,
// 4: missing records are skipped and unknown ones follow in their current order.
void Document::RestoreOrder(const Snapshot& s) {
    std::vector<_APL_REGN*> now = Regions();
    std::vector<_APL_REGN*> order;
    std::unordered_set<_APL_REGN*> placed;
    for (const SavedRegion& saved : s.regions) {
        for (_APL_REGN* r : now) {
            // The insert succeeds once per record, so a repeated key cannot place one record
            // twice.
            if (r->hostData0 == saved.record.hostData0 && placed.insert(r).second) {
                order.push_back(r);
                break;
            }
        }
    }
    for (_APL_REGN* r : now)
        if (placed.insert(r).second) order.push_back(r);
    m->head = order.empty() ? nullptr : order.front();
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i]->next = i + 1 < order.size() ? order[i + 1] : nullptr;
        order[i]->select = 0;
    }
}

std::uint64_t Document::Serial() const { return m->serial; }
void Document::SetSerial(std::uint64_t serial) { m->serial = serial; }
// nextSerial is not wound back by Restore, so a change made after an undo gets a new number
// instead of repeating that of the undone state.
void Document::Touch() { m->serial = m->nextSerial++; }

// Gives an empty string when the key has no side entry.
std::string Document::RegionId(const _APL_REGN& r) const {
    auto it = m->regions.find(r.hostData0);
    return it != m->regions.end() ? it->second.id : std::string();
}

std::string Document::ElementName(const _APL_REGN& r) const {
    auto it = m->regions.find(r.hostData0);
    return it != m->regions.end() ? it->second.element : std::string();
}

int Document::SourceLine(const _APL_REGN& r) const {
    auto it = m->regions.find(r.hostData0);
    return it != m->regions.end() ? it->second.line : 0;
}

const std::string& Document::XmlPath() const { return m->xmlPath; }
const std::string& Document::Namespace() const { return m->ns; }
int Document::PageWidth() const { return m->pageWidth; }
int Document::PageHeight() const { return m->pageHeight; }
int Document::PageLine() const { return m->pageLine; }

}  // namespace kelhost
