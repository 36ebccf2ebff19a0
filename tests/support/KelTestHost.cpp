/*
 * Drives a CKelLayoutDraw object through a message window: Handle answers the layout messages by
 * editing a linked list of records. The chain from m_head is what the object is given, while
 * m_live decides what gets freed, so the two must be kept in step. After records are added,
 * deleted or restored, GiveHead passes the current head on again. SetupView is independent of the
 * host and prepares colours and view.
 */
#include "KelTestHost.h"

#include <algorithm>

void SetupView(CKelLayoutDraw& o, int width, int height, float zoom) {
    COLORREF colours[7];
    // CreatePenColor takes a non-const pointer, so it gets a writable copy of the constant
    // colours.
    std::copy(std::begin(kTestClassColours), std::end(kTestClassColours), colours);
    o.CreatePenColor(reinterpret_cast<long*>(colours));
    o.SetImageAttr(0, 0, width, height, zoom, 0, 0, 0, 0);
    o.SetClientRect(CRect(0, 0, width, height));
    o.SetDibShowSize(CSize(width, height));
    o.SetLayoutMode(0);
}

RecordingHost::RecordingHost(CKelLayoutDraw& object) : m_object(object) {
    m_hWnd = KelCreateMessageWindow(
        [this](UINT m, WPARAM w, LPARAM l) { return Handle(m, w, l); });
    m_object.SetDrawViewHandle(m_hWnd);
    GiveHead();
}

RecordingHost::~RecordingHost() {
    // The window goes first, so a message arriving during its destruction still finds the records
    // alive.
    KelDestroyMessageWindow(m_hWnd);
    for (_APL_REGN* r : m_live) delete r;
}

_APL_REGN* RecordingHost::NewRecord() {
    auto* r = new _APL_REGN{};
    m_live.push_back(r);
    return r;
}

// Does not unlink the record from the chain; the caller does that or resets m_head.
void RecordingHost::FreeRecord(_APL_REGN* r) {
    m_live.erase(std::remove(m_live.begin(), m_live.end(), r), m_live.end());
    delete r;  // freed for real, so a stale pointer in the library shows
}

void RecordingHost::GiveHead() {
    // The address passed is that of a local, so it is good only during the call, and a write
    // through it does not reach m_head.
    _APL_REGN* head = m_head;
    m_object.SetRegnPtr(reinterpret_cast<long**>(&head));
}

_APL_REGN* RecordingHost::Add(int x, int y, int cx, int cy, short kind) {
    _APL_REGN* r = NewRecord();
    r->x = static_cast<short>(x);
    r->y = static_cast<short>(y);
    r->cx = static_cast<short>(cx);
    r->cy = static_cast<short>(cy);
    r->attr.kind = kind;
    if (m_head == nullptr) {
        m_head = r;
    } else {
        _APL_REGN* p = m_head;
        while (p->next != nullptr) p = p->next;
        p->next = r;
    }
    GiveHead();
    return r;
}

_TABLE_INFO* RecordingHost::AddTable(_APL_REGN* region, int rows, int cols,
                                     std::vector<std::array<int, 4>> cells) {
    auto table = std::make_unique<_TABLE_INFO>();
    auto store = std::make_unique<std::vector<_CELL_REGN>>();
    table->rows = static_cast<short>(rows);
    table->cols = static_cast<short>(cols);
    if (cells.empty() && rows > 0 && cols > 0) {
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j) {
                // Taking both edges by integer division leaves no gaps: cx 100 in 3 columns gives
                // edges 0, 33, 66, 100, so widths 33, 33, 34.
                const int x0 = region->cx * j / cols, x1 = region->cx * (j + 1) / cols;
                const int y0 = region->cy * i / rows, y1 = region->cy * (i + 1) / rows;
                cells.push_back({x0, y0, x1 - x0, y1 - y0});
            }
    }
    for (const auto& c : cells) {
        _CELL_REGN cell{};
        cell.x = static_cast<short>(c[0]);
        cell.y = static_cast<short>(c[1]);
        cell.cx = static_cast<short>(c[2]);
        cell.cy = static_cast<short>(c[3]);
        store->push_back(cell);
    }
    // Taken only after the last push_back, which could have moved the cells. Moving the owning
    // unique_ptr later leaves them in place.
    table->pCells = store->empty() ? nullptr : store->data();
    region->pTable = table.get();
    m_cells.push_back(std::move(store));
    m_tables.push_back(std::move(table));
    return region->pTable;
}

std::vector<_APL_REGN*> RecordingHost::Regions() const {
    std::vector<_APL_REGN*> out;
    // The size limit ends the walk on a looped chain: with 3 live records it stops at 4 entries.
    for (_APL_REGN* p = m_head; p != nullptr && out.size() <= m_live.size(); p = p->next)
        out.push_back(p);
    return out;
}

std::vector<UINT> RecordingHost::Messages() const {
    std::vector<UINT> out;
    for (const auto& m : log) out.push_back(m.message);
    return out;
}

LRESULT RecordingHost::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    LoggedMessage entry;
    entry.message = message;
    entry.wParam = wParam;
    entry.lParam = lParam;
    // Taken before the switch, because the answers below may free or replace these records.
    for (_APL_REGN* r : Regions()) entry.selectDel.emplace_back(r->select, r->del);

    switch (message) {
        case WM_LAYOUT_APPEND: {
            entry.append = *reinterpret_cast<const _APPEND_INFO*>(wParam);
            if (answerAppend) Add(entry.append.x, entry.append.y, entry.append.cx, entry.append.cy,
                                  appendKind);
            break;
        }
        case WM_LAYOUT_DELETE:
            if (answerDelete) {
                // link addresses the pointer that leads to the current record, so removing the
                // head needs no special case. It stays put after a removal, so adjacent marked
                // records are all caught.
                _APL_REGN** link = &m_head;
                while (*link != nullptr) {
                    _APL_REGN* r = *link;
                    if (r->del == 1) {
                        *link = r->next;
                        FreeRecord(r);
                    } else {
                        link = &r->next;
                    }
                }
                GiveHead();
            }
            break;
        case WM_LAYOUT_UNDO_CREATE:
            m_undo.clear();
            for (_APL_REGN* r : Regions()) m_undo.push_back(*r);
            // A separate flag, since an empty list is also a valid undo point.
            m_hasUndo = true;
            break;
        case WM_LAYOUT_UNDO_CLEAR:
            m_undo.clear();
            m_hasUndo = false;
            break;
        case WM_LAYOUT_UNDO:
            if (answerUndo && m_hasUndo) {
                // Iterates over a copy because FreeRecord erases from m_live.
                for (_APL_REGN* r : std::vector<_APL_REGN*>(m_live)) FreeRecord(r);
                m_head = nullptr;
                _APL_REGN** link = &m_head;
                for (const _APL_REGN& saved : m_undo) {
                    _APL_REGN* r = NewRecord();
                    *r = saved;
                    // The saved next refers to a record that was just freed, so the chain is
                    // rebuilt in saved order.
                    r->next = nullptr;
                    *link = r;
                    link = &r->next;
                }
                GiveHead();
            }
            break;
        case WM_LAYOUT_NUMBER_END:
            // Only the head changes here; ownership stays with m_live, so the new chain must
            // consist of records already held there.
            if (answerNumberEnd) m_head = reinterpret_cast<_APL_REGN*>(wParam);
            break;
        case WM_HSCROLL:
            // The low word of wParam is the scroll code; the position in the high word is dropped.
            if (scrollDC != nullptr) m_object.ScrollHLayout(scrollDC, static_cast<UINT>(wParam & 0xFFFF), 0);
            break;
        case WM_VSCROLL:
            if (scrollDC != nullptr) m_object.ScrollVLayout(scrollDC, static_cast<UINT>(wParam & 0xFFFF), 0);
            break;
        default:
            break;
    }
    // Logged after the answer, so a message handled during that answer appears earlier in the log.
    // onMessage gets a reference into log, which clearing or growing the log invalidates.
    log.push_back(entry);
    if (onMessage) onMessage(log.back());
    return 0;
}
