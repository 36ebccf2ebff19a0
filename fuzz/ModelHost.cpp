/*
 * Plays the host application for a layout object under fuzzing: it owns the records, tables and
 * cells the object works on, and answers the messages the object sends to a message window. Each
 * message enters through Handle, which first syncs the head, then checks the parameters, changes
 * the list or not as the fuzz input decides, and may call back into the object. The list has two
 * holders, m_head here and m_pRegnTop in the object; Sync copies one way and GiveHead the other.
 * Attach must come before the first message, and BeginCall resets the per-call state that the
 * message checks read.
 */
#include "ModelHost.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

#include "FuzzCheck.h"
#include "model/KelGeometry.h"

namespace {

// The host keeps its list small, so that a long input stays fast; beyond
// this it stops answering appends.
constexpr std::size_t kMaxRecords = 48;
// The most cells a table gets; a larger count gets no cell array.
constexpr long long kMaxCells = 64;
// Handlers that call back into the object nest at most this deep.
constexpr int kMaxDepth = 3;

// Known patterns written into the host-owned bytes of tables and cells, which CheckHostBytes later
// expects to find unchanged.
constexpr std::uint8_t kTableByte0 = 0xA0;
constexpr std::uint8_t kTableByte1 = 0xB0;
constexpr std::uint8_t kCellFirst = 0xC5;
constexpr std::uint8_t kCellLast = 0x5C;

void MarkCell(_CELL_REGN& c) {
    c.hostData[0] = kCellFirst;
    c.hostData[sizeof(c.hostData) - 1] = kCellLast;
}

}  // namespace

// The window callback captures this, so the host must stay at one address for as long as a window
// exists.
ModelHost::ModelHost(FuzzInput& in, CDC* mainDC, CDC* otherDC)
    : m_in(in), m_mainDC(mainDC), m_otherDC(otherDC) {
    m_hWnd = KelCreateMessageWindow([this](UINT m, WPARAM w, LPARAM l) { return Handle(m, w, l); });
}

// m_live holds records whether or not they are linked, so records left out of the list are
// released too.
ModelHost::~ModelHost() {
    KelDestroyMessageWindow(m_hWnd);
    for (_APL_REGN* r : m_live) delete r;
}

// m_object is set before the handle is passed on, since Handle checks for an object as soon as a
// message arrives. A null object just detaches.
void ModelHost::Attach(CKelLayoutDraw* object) {
    m_object = object;
    if (m_object == nullptr) return;
    m_object->SetDrawViewHandle(m_hWnd);
    GiveHead();
}

// The object is not told, so it goes on with the handle of a window that is gone. m_hWnd keeps the
// old value too.
void ModelHost::DestroyWindow() {
    KelDestroyMessageWindow(m_hWnd);
    m_deadWnd = m_hWnd;
}

// Unlike DestroyWindow, this hands the object a replacement handle; the old one is remembered in
// m_deadWnd.
void ModelHost::NewWindow() {
    KelDestroyMessageWindow(m_hWnd);
    m_deadWnd = m_hWnd;
    m_hWnd = KelCreateMessageWindow([this](UINT m, WPARAM w, LPARAM l) { return Handle(m, w, l); });
    if (m_object != nullptr) m_object->SetDrawViewHandle(m_hWnd);
}

// ---- the list ----------------------------------------------------------------

bool ModelHost::IsLive(const _APL_REGN* r) const {
    return std::find(m_live.begin(), m_live.end(), r) != m_live.end();
}

// Walks the list and checks it on the way, so some callers use it for the checks alone. IsLive
// compares the pointer with m_live before anything reads through it, so a freed record is caught
// before its next field is used. A record met twice fails the insert, which also ends a cycle.
std::vector<_APL_REGN*> ModelHost::ListFrom(_APL_REGN* head) const {
    std::vector<_APL_REGN*> out;
    std::unordered_set<const _APL_REGN*> seen;
    for (_APL_REGN* p = head; p != nullptr; p = p->next) {
        FUZZ_CHECK(IsLive(p), "the list reaches a record the host does not own (freed or foreign)");
        FUZZ_CHECK(seen.insert(p).second, "the list has a cycle or holds a record twice");
        out.push_back(p);
    }
    return out;
}

// While detached the object was given a null head, and copying that back would lose the host's
// list; m_head is then the only copy.
void ModelHost::Sync() {
    if (!m_detached && m_object != nullptr) m_head = m_object->m_pRegnTop;
}

// Ends the detached state, so callers that merely changed the list test m_detached first. The
// object gets the address of a local copy, so a write through that pointer cannot change m_head.
void ModelHost::GiveHead() {
    m_detached = false;
    if (m_object == nullptr) return;
    _APL_REGN* head = m_head;
    m_object->SetRegnPtr(reinterpret_cast<long**>(&head));
}

void ModelHost::GiveNullHead() {
    if (m_object == nullptr) return;
    // Must run before m_detached is set, because afterwards Sync does nothing and the last head
    // the object held would be missed.
    Sync();
    m_detached = true;
    if (gestureRunning) m_gestureBreak = true;
    _APL_REGN* none = nullptr;
    m_object->SetRegnPtr(reinterpret_cast<long**>(&none));
}

// The record comes back zeroed, owned and unlinked; the caller links it. The guard value depends
// on the serial, so a change to just one of the two fields breaks the match in CheckHostBytes.
_APL_REGN* ModelHost::NewRecord() {
    auto* r = new _APL_REGN{};
    r->hostData0 = m_nextSerial++;
    r->hostData1 = kHostGuard ^ r->hostData0;
    m_live.push_back(r);
    ++m_generation;
    return r;
}

// The caller must unlink the record first or drop the whole list. Its table stays in m_tables, so
// an undo copy that names the table remains usable.
void ModelHost::FreeRecord(_APL_REGN* r) {
    m_live.erase(std::remove(m_live.begin(), m_live.end(), r), m_live.end());
    delete r;  // for real, so a pointer the library kept shows up under ASan
    ++m_generation;
}

void ModelHost::LinkAtEnd(_APL_REGN* r) {
    // Walking the address of the link makes an empty list no special case: the loop stops at
    // m_head itself. The next field of r must already be null, or the list would run on past it.
    _APL_REGN** link = &m_head;
    while (*link != nullptr) link = &(*link)->next;
    *link = r;
}

// Returns null once the host holds kMaxRecords. A record made while detached joins the host's list
// only, and the object does not hear of it.
_APL_REGN* ModelHost::AddOwnRecord(bool atHead) {
    Sync();
    if (m_live.size() >= kMaxRecords) return nullptr;
    _APL_REGN* r = NewRecord();
    // Mostly sane records inside a small image; sometimes anything a host
    // might hold (negative or zero extents, far outside the image).
    if (m_in.U8() < 200) {
        r->x = static_cast<short>(m_in.Below(80));
        r->y = static_cast<short>(m_in.Below(60));
        r->cx = static_cast<short>(1 + m_in.Below(40));
        r->cy = static_cast<short>(1 + m_in.Below(30));
    } else {
        r->x = m_in.Short();
        r->y = m_in.Short();
        r->cx = m_in.Short();
        r->cy = m_in.Short();
    }
    const std::uint8_t k = m_in.U8();
    // Kinds are mostly 0 to 6; the rest take another byte as signed, so negative and unknown kinds
    // occur. With k = 230 and a next byte of 0xFF the kind is -1.
    r->attr.kind = static_cast<short>(k < 224 ? k % 7 : static_cast<std::int8_t>(m_in.U8()));
    r->attr.subKind = static_cast<short>(m_in.U8() % 3);
    r->attr.colourFlag = static_cast<int>(m_in.U8() % 3);
    r->select = (m_in.U8() % 4 == 0) ? 1 : 0;
    r->mark = static_cast<int>(m_in.U8() % 3 == 0);
    if (r->attr.kind == 2 || m_in.U8() % 8 == 0) GiveTable(r);
    if (atHead) {
        r->next = m_head;
        m_head = r;
    } else {
        LinkAtEnd(r);
    }
    if (!m_detached) GiveHead();
    return r;
}

// pick wraps around the list length, so any value works: 200 with 48 records takes index 8. An
// empty list is left alone.
void ModelHost::RemoveOwnRecord(unsigned pick) {
    Sync();
    std::vector<_APL_REGN*> list = ListFrom(m_head);
    if (list.empty()) return;
    _APL_REGN* victim = list[pick % list.size()];
    _APL_REGN** link = &m_head;
    while (*link != victim) link = &(*link)->next;
    *link = victim->next;
    FreeRecord(victim);
    // If the victim was the head, the object still points at freed memory until this call gives it
    // the new one.
    if (!m_detached) GiveHead();
}

// Gives the record a new table whose counts may be zero, negative or large. The cell array is made
// only for positive counts with a product of at most kMaxCells; otherwise the table goes without
// one.
void ModelHost::GiveTable(_APL_REGN* r) {
    auto t = std::make_unique<HostTable>();
    for (std::size_t i = 0; i < sizeof(t->info.hostData0); ++i)
        t->info.hostData0[i] = static_cast<std::uint8_t>(kTableByte0 + i);
    for (std::size_t i = 0; i < sizeof(t->info.hostData1); ++i)
        t->info.hostData1[i] = static_cast<std::uint8_t>(kTableByte1 + i);
    static const short kCounts[] = {1, 2, 3, 1, 2, 5, 0, -1, 7, 4};
    const std::uint8_t rk = m_in.U8();
    const std::uint8_t ck = m_in.U8();
    t->info.rows = rk < 240 ? kCounts[rk % 10] : m_in.Short();
    t->info.cols = ck < 240 ? kCounts[ck % 10] : m_in.Short();
    const long long cells = static_cast<long long>(t->info.rows) * t->info.cols;
    const bool noArray = m_in.U8() % 8 == 0;
    if (!noArray && t->info.rows > 0 && t->info.cols > 0 && cells <= kMaxCells) {
        t->cells.resize(static_cast<std::size_t>(cells));
        const bool grid = m_in.U8() < 192;
        // Widening to int first keeps abs defined for -32768. A cx of -250 gives 50, and a cx of
        // 200 gives 0, which becomes 1.
        const int w = std::max(1, std::abs(static_cast<int>(r->cx)) % 200);
        const int h = std::max(1, std::abs(static_cast<int>(r->cy)) % 200);
        for (int i = 0; i < t->info.rows; ++i) {
            for (int j = 0; j < t->info.cols; ++j) {
                _CELL_REGN& c = t->cells[static_cast<std::size_t>(i * t->info.cols + j)];
                if (grid) {
                    // Both edges are computed from the full width, so the cells meet without gaps
                    // and the rounding is spread. A width of 10 in 3 columns gives x of 0, 3, 6
                    // and widths 3, 3, 4; a width of 1 gives widths 0, 0, 1.
                    c.x = static_cast<short>(w * j / t->info.cols);
                    c.y = static_cast<short>(h * i / t->info.rows);
                    c.cx = static_cast<short>(w * (j + 1) / t->info.cols - c.x);
                    c.cy = static_cast<short>(h * (i + 1) / t->info.rows - c.y);
                } else {
                    // Anything: placeholders, negative extents, far away.
                    c.x = m_in.Short();
                    c.y = m_in.Short();
                    c.cx = m_in.Short();
                    c.cy = m_in.Short();
                }
                MarkCell(c);
            }
        }
        t->info.pCells = t->cells.data();
    }
    r->pTable = &t->info;
    // Moving the unique_ptr leaves the table where it is, so the pTable set above stays valid,
    // also when m_tables grows.
    m_tables.push_back(std::move(t));
}

// Makes the cell array fit counts that have changed since the table was made. A table of 2 by 3
// turned into 3 by 4 needs 12 cells but has 6, so it gets a new array of 10 by 8 cells. An array
// that is large enough is kept, unless pCells is null.
void ModelHost::FixTable(_TABLE_INFO* table) {
    if (table == nullptr) return;
    for (auto& t : m_tables) {
        if (&t->info != table) continue;
        const long long need = static_cast<long long>(table->rows) * table->cols;
        if (table->rows <= 0 || table->cols <= 0) return;  // no cells needed
        if (need <= static_cast<long long>(t->cells.size()) && table->pCells != nullptr) return;
        if (need > kMaxCells) {
            table->pCells = nullptr;  // the host has no cells for so many
            return;
        }
        // A new array; the old one stays alive in a table of its own, since
        // the cell selection may still name its cells.
        auto keep = std::make_unique<HostTable>();
        // Moving a vector hands over its buffer, so pointers to the old cells stay valid and
        // OwnsCell still finds them.
        keep->cells = std::move(t->cells);
        t->cells.assign(static_cast<std::size_t>(need), _CELL_REGN{});
        for (int i = 0; i < table->rows; ++i)
            for (int j = 0; j < table->cols; ++j) {
                _CELL_REGN& c = t->cells[static_cast<std::size_t>(i * table->cols + j)];
                c.x = static_cast<short>(10 * j);
                c.y = static_cast<short>(8 * i);
                c.cx = 10;
                c.cy = 8;
                MarkCell(c);
            }
        table->pCells = t->cells.data();
        // CheckHostBytes walks this table as well, so it needs the same pattern although no record
        // points to it.
        for (std::size_t i = 0; i < sizeof(keep->info.hostData0); ++i)
            keep->info.hostData0[i] = static_cast<std::uint8_t>(kTableByte0 + i);
        for (std::size_t i = 0; i < sizeof(keep->info.hostData1); ++i)
            keep->info.hostData1[i] = static_cast<std::uint8_t>(kTableByte1 + i);
        // Growing m_tables can invalidate the loop's iterators and the reference t, so the
        // function must return right after this.
        m_tables.push_back(std::move(keep));
        return;
    }
    FUZZ_CHECK(false, "a region's table is not one the host made");
}

// Arrays that FixTable has replaced count as owned, since they live on in tables of their own.
bool ModelHost::OwnsCell(const _CELL_REGN* cell) const {
    for (const auto& t : m_tables) {
        if (t->cells.empty()) continue;
        const _CELL_REGN* first = t->cells.data();
        if (cell >= first && cell < first + t->cells.size()) return true;
    }
    return false;
}

bool ModelHost::OwnsTable(const _TABLE_INFO* table) const {
    for (const auto& t : m_tables)
        if (&t->info == table) return true;
    return false;
}

// Goes through m_live and m_tables rather than the list, so unlinked records and replaced cell
// arrays are covered.
void ModelHost::CheckHostBytes() const {
    for (const _APL_REGN* r : m_live) {
        FUZZ_CHECK(r->hostData1 == (kHostGuard ^ r->hostData0), "the library wrote a record's host data");
        FUZZ_CHECK(r->pTable == nullptr || OwnsTable(r->pTable), "a record's table pointer changed");
    }
    for (const auto& t : m_tables) {
        // The expected value is an int that does not wrap, while the stored byte would; the
        // comparison holds for up to 96 bytes here and 80 in the second array.
        for (std::size_t i = 0; i < sizeof(t->info.hostData0); ++i)
            FUZZ_CHECK(t->info.hostData0[i] == kTableByte0 + i, "the library wrote a table's host data");
        for (std::size_t i = 0; i < sizeof(t->info.hostData1); ++i)
            FUZZ_CHECK(t->info.hostData1[i] == kTableByte1 + i, "the library wrote a table's host data");
        for (const _CELL_REGN& c : t->cells)
            FUZZ_CHECK(c.hostData[0] == kCellFirst && c.hostData[sizeof(c.hostData) - 1] == kCellLast,
                       "the library wrote a cell's host data");
    }
}

// ---- per call ------------------------------------------------------------------

void ModelHost::BeginCall(bool isMerge) {
    m_undoInCall = 0;
    m_isMerge = isMerge;
    // Serials only rise, so a record with this serial or a later one was made during the call.
    m_callFirstSerial = m_nextSerial;
    m_reentered = false;
}

// Of eight values, five pick the main context, two the other one and one null.
CDC* ModelHost::PickDC() {
    const std::uint8_t k = m_in.U8() % 8;
    if (k < 5) return m_mainDC;
    if (k < 7) return m_otherDC;
    return nullptr;
}

// Runs call on dc and checks that the context's state is the same afterwards. With a null context
// there is no state to compare.
template <class Call>
void ModelHost::OnDC(CDC* dc, Call call) {
    if (dc == nullptr) {
        call(nullptr);
        return;
    }
    const DcState before = StateOf(*dc);
    call(dc);
    FUZZ_CHECK(Same(before, StateOf(*dc)), "a call from a handler did not give the device context back");
}

void ModelHost::CheckAppend(const _APPEND_INFO& info) const {
    // Every region the library asks for has a positive size; one made from
    // the band also starts on the image.
    FUZZ_CHECK(info.cx >= 1 && info.cy >= 1, "the library asked for a region without a positive size");
    // The round trip through short changes values outside 16 bits: 40000 comes back as -25536 and
    // fails.
    FUZZ_CHECK(info.x == static_cast<short>(info.x) && info.y == static_cast<short>(info.y) &&
                   info.cx == static_cast<short>(info.cx) && info.cy == static_cast<short>(info.cy),
               "an append block field is not a widened 16-bit value");
    if (!m_isMerge) FUZZ_CHECK(info.x >= 0 && info.y >= 0, "a band region starts off the image");
}

void ModelHost::CheckChanged(WPARAM index, LPARAM record) const {
    auto* r = reinterpret_cast<_APL_REGN*>(record);
    FUZZ_CHECK(r != nullptr, "WM_LAYOUT_CHANGED without a record");
    // Starts from the object's own head rather than m_head, because the reported index refers to
    // the list the object holds.
    const std::vector<_APL_REGN*> list = ListFrom(m_object->m_pRegnTop);
    const auto it = std::find(list.begin(), list.end(), r);
    FUZZ_CHECK(it != list.end(), "WM_LAYOUT_CHANGED names a record that is not in the list");
    if (std::getenv("KEL_FUZZ_TRACE") != nullptr)
        std::fprintf(stderr, "  changed #%u (%d,%d,%d,%d)\n", Serial(r), r->x, r->y, r->cx, r->cy);
    FUZZ_CHECK(r->cx >= 1 && r->cy >= 1, "WM_LAYOUT_CHANGED reports a record that is not normalised");
    // Once records were added or freed, positions may have shifted, so the index is compared only
    // for an unchanged list.
    if (!ListChangedSince(m_gestureGeneration))
        FUZZ_CHECK(static_cast<WPARAM>(it - list.begin()) == index,
                   "WM_LAYOUT_CHANGED carries the wrong list index");
}

LRESULT ModelHost::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    FUZZ_CHECK(m_object != nullptr, "a message reached a host without an object");
    ++m_depth;
    Sync();
    // One byte steers the whole reply: the low two bits decide whether the host acts, bit 2 places
    // an appended record, and the top five bits choose the call in Misbehave. For example 211
    // gives 3 in the low bits, so no action, and 211 >> 3 = 26, which removes a record.
    const std::uint8_t how = m_in.U8();
    if (std::getenv("KEL_FUZZ_TRACE") != nullptr)
        std::fprintf(stderr, "  message %u (%#zx, %#zx) how %u depth %d\n", message, static_cast<size_t>(wParam),
                     static_cast<size_t>(lParam), how, m_depth);
    const bool answer = (how & 3) != 3;

    switch (message) {
        case WM_LAYOUT_NUMBER_END:
            FUZZ_CHECK(reinterpret_cast<_APL_REGN*>(wParam) == m_object->m_pRegnTop,
                       "WM_LAYOUT_NUMBER_END does not carry the object's head");
            FUZZ_CHECK(lParam == 0 || lParam == 1, "WM_LAYOUT_NUMBER_END with an unknown lParam");
            FUZZ_CHECK(m_object->m_YomiJyunMode == 0, "numbering mode still on at its end");
            if (!m_detached) m_head = reinterpret_cast<_APL_REGN*>(wParam);
            // The result is dropped; the walk is made for its checks on the renumbered list.
            ListFrom(m_head);
            break;
        case WM_LAYOUT_DELETE: {
            FUZZ_CHECK(wParam == 0 && lParam == 0, "WM_LAYOUT_DELETE with parameters");
            FUZZ_CHECK(m_undoInCall > 0, "a deletion without an undo point before it");
            // Records the host made during this call are its own business, and
            // a command it ran from a handler may have selected others.
            for (const _APL_REGN* r : ListFrom(m_object->m_pRegnTop))
                FUZZ_CHECK(r->select == 0 || Serial(r) >= m_callFirstSerial || m_reentered,
                           "a selected record at WM_LAYOUT_DELETE");
            if (!answer) break;
            _APL_REGN** link = &m_head;
            while (*link != nullptr) {
                _APL_REGN* r = *link;
                // After an unlink, link stays put and now names the following record, so
                // neighbours marked for deletion are all found.
                if (r->del == 1) {
                    *link = r->next;
                    FreeRecord(r);
                } else {
                    link = &r->next;
                }
            }
            if (!m_detached) GiveHead();
            break;
        }
        case WM_LAYOUT_APPEND: {
            FUZZ_CHECK(wParam != 0 && lParam == 0, "WM_LAYOUT_APPEND without its block");
            FUZZ_CHECK(m_undoInCall > 0, "an append without an undo point before it");
            // Copied before anything else happens, so the values used below are the ones that were
            // checked.
            const _APPEND_INFO info = *reinterpret_cast<const _APPEND_INFO*>(wParam);
            if (std::getenv("KEL_FUZZ_TRACE") != nullptr)
                std::fprintf(stderr, "  append (%d,%d,%d,%d)\n", info.x, info.y, info.cx, info.cy);
            CheckAppend(info);
            if (!answer || m_live.size() >= kMaxRecords) break;
            _APL_REGN* r = NewRecord();
            r->x = kel::Low16(info.x);
            r->y = kel::Low16(info.y);
            r->cx = kel::Low16(info.cx);
            r->cy = kel::Low16(info.cy);
            r->attr.kind = static_cast<short>(m_in.U8() % 7);
            if (r->attr.kind == 2 && m_in.Bool()) GiveTable(r);
            if (how & 4) {
                r->next = m_head;
                m_head = r;
            } else {
                LinkAtEnd(r);
            }
            // While detached, the new record stays in the host's list and the object keeps its
            // null head.
            if (!m_detached) GiveHead();
            break;
        }
        case WM_LAYOUT_UNDO_CREATE:
            FUZZ_CHECK(wParam == 0 && lParam == 0, "WM_LAYOUT_UNDO_CREATE with parameters");
            ++m_undoInCall;
            m_undo.clear();
            // The copies keep list order, but their next pointers go stale once records are freed;
            // the undo therefore rebuilds the links itself.
            for (const _APL_REGN* r : ListFrom(m_head)) m_undo.push_back(*r);
            // A flag of its own is needed because an empty m_undo is also a valid undo point, one
            // that restores an empty list.
            m_hasUndo = true;
            break;
        case WM_LAYOUT_UNDO_CLEAR:
            FUZZ_CHECK(wParam == 0 && lParam == 0, "WM_LAYOUT_UNDO_CLEAR with parameters");
            m_undo.clear();
            m_hasUndo = false;
            break;
        case WM_LAYOUT_UNDO:
            FUZZ_CHECK(wParam == 0 && lParam == 0, "WM_LAYOUT_UNDO with parameters");
            if (!answer || !m_hasUndo) break;
            if (gestureRunning) m_gestureBreak = true;
            // FreeRecord erases from m_live, so the loop runs over a copy of it.
            for (_APL_REGN* r : std::vector<_APL_REGN*>(m_live)) FreeRecord(r);
            m_head = nullptr;
            for (const _APL_REGN& saved : m_undo) {
                _APL_REGN* r = NewRecord();
                // Assigning the saved record overwrites both host fields, so the new serial is
                // kept aside and the guard is built again from it.
                const std::uint32_t serial = r->hostData0;
                *r = saved;
                r->hostData0 = serial;
                r->hostData1 = kHostGuard ^ serial;
                r->next = nullptr;
                LinkAtEnd(r);
            }
            // Unconditional, unlike in the other cases: an undo attaches the list again even if
            // the object had been given a null head.
            GiveHead();
            break;
        case WM_LAYOUT_AUTOSCROLL:
            FUZZ_CHECK(wParam <= 1 && lParam == 0, "WM_LAYOUT_AUTOSCROLL with unknown parameters");
            break;
        case WM_LAYOUT_CHANGED:
            CheckChanged(wParam, lParam);
            break;
        case WM_LAYOUT_CELLSEL:
            FUZZ_CHECK(wParam == 0 && lParam == 0, "WM_LAYOUT_CELLSEL with parameters");
            break;
        case WM_HSCROLL:
        case WM_VSCROLL: {
            FUZZ_CHECK(lParam == 0 && (wParam >> 16) == 0 && (wParam & 0xFFFF) <= 1,
                       "a scroll message that is not a line step");
            if (!answer) break;
            const UINT code = static_cast<UINT>(wParam & 0xFFFF);
            const bool horizontal = message == WM_HSCROLL;
            OnDC(PickDC(), [&](CDC* dc) {
                if (horizontal)
                    m_object->ScrollHLayout(dc, code, 0);
                else
                    m_object->ScrollVLayout(dc, code, 0);
            });
            break;
        }
        default:
            FUZZ_CHECK(false, "the library sent a message outside the protocol");
    }

    // The depth already counts this message, so messages nested four deep or more get no further
    // callback from here.
    if (m_depth <= kMaxDepth) Misbehave(static_cast<std::uint8_t>(how >> 3));
    --m_depth;
    return static_cast<LRESULT>(m_in.U8() % 3) - 1;  // the library never reads it
}

// Takes values 0 to 31; those below 16 do nothing. The rest call into the object or change the
// list while the object is still inside its own message.
void ModelHost::Misbehave(std::uint8_t how) {
    switch (how) {
        case 16: OnDC(PickDC(), [&](CDC* dc) { m_object->DrawLayout(dc); }); break;
        case 17: Sync(); if (!m_detached) GiveHead(); break;
        case 18: GiveNullHead(); break;
        // Passes no pointer at all, whereas case 18 passes a valid pointer to a null head.
        // m_detached stays as it was.
        case 19: m_object->SetRegnPtr(nullptr); break;
        case 20: {
            // The host scrolled its view itself and passes the new offsets.
            const CKelLayoutDraw& o = *m_object;
            // Only the two offsets are new; the other attributes are the object's current ones
            // passed back.
            m_object->SetImageAttr(m_in.Int(200), m_in.Int(200), o.m_ImageWidth, o.m_ImageHeight, o.m_Zoom,
                                   o.m_HScrollBar, o.m_VScrollBar, o.m_HScrollPercent, o.m_VScrollPercent);
            break;
        }
        case 21: OnDC(PickDC(), [&](CDC* dc) { m_object->DeleteLayoutDrag(dc); }); break;
        case 22: m_object->UndoLayout(); break;
        case 23: DestroyWindow(); break;
        case 24: {
            const UINT code = m_in.U8() % 10;
            const int pos = m_in.Int(100);
            OnDC(PickDC(), [&](CDC* dc) { m_object->ScrollHLayout(dc, code, pos); });
            break;
        }
        case 25: {
            const UINT code = m_in.U8() % 10;
            const int pos = m_in.Int(100);
            OnDC(PickDC(), [&](CDC* dc) { m_object->ScrollVLayout(dc, code, pos); });
            break;
        }
        case 26: RemoveOwnRecord(m_in.U8()); break;
        case 27: AddOwnRecord(m_in.Bool()); break;
        case 28: m_object->SetDragFlag(m_in.U8() % 2); break;
        // Rarer still: a command from inside a message.
        case 29:
            // Set before the call, because the nested command can itself send WM_LAYOUT_DELETE,
            // whose check on selected records reads this flag.
            m_reentered = true;
            (void)m_object->DeleteLayoutAll();
            break;
        case 30:
            m_reentered = true;
            OnDC(PickDC(), [&](CDC* dc) { (void)m_object->DeleteSelLayout(dc); });
            break;
        case 31:
            m_reentered = true;
            OnDC(PickDC(), [&](CDC* dc) {
                if (m_in.Bool())
                    m_object->SelectLayoutAll(dc);
                else
                    m_object->CancelSelLayoutAll(dc);
            });
            break;
        default: break;  // most answers are plain
    }
}
