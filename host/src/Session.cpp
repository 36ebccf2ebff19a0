// The editor core: answers the layout object's messages, keeps the history,
// paints the view and dispatches keys and gestures.
#include "kelhost/Session.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <filesystem>

#include "model/KelGeometry.h"

namespace kelhost {

namespace {

// One colour per colour class: text, text (subKind 2), text (colourFlag),
// table, image, other, separator.
constexpr COLORREF kClassColours[7] = {
    RGB(0, 0, 220),   RGB(0, 140, 220), RGB(0, 150, 130), RGB(0, 150, 0),
    RGB(200, 0, 200), RGB(230, 120, 0), RGB(200, 0, 0),
};
constexpr COLORREF kBackground = RGB(150, 150, 150);
constexpr int kLine = 30;   // view pixels per line step, as the object scrolls
constexpr int kPage = 100;  // view pixels per page step

// Wide arguments let callers do sums that would overflow an int before narrowing them. The upper
// bound is applied last, so it wins if the bounds cross; callers pass max(0, range) as the upper
// bound to keep them in order.
int ClampInt(long long v, long long lo, long long hi) {
    return static_cast<int>(std::min(std::max(v, lo), hi));
}

// Scroll-bar position in percent: 0 only at the start, 100 only at the end.
int Percent(int offset, int range) {
    if (range <= 0 || offset <= 0) return 0;
    if (offset >= range) return 100;
    // Rounding up and then limiting to 1..99 keeps both ends exact: offset 1 of 1000 gives 1, and
    // offset 995 of 1000 gives ceil(99.5) = 100, which is cut to 99 because the end is not
    // reached.
    const int p = static_cast<int>(std::ceil(100.0 * offset / range));
    return std::min(99, std::max(1, p));
}

std::string Plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The error_code overload does not throw; a path that cannot be examined counts as not existing.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// Compares the files themselves rather than the spelling of the paths, so a relative path and a
// link to the same file match. An error, such as a missing file, gives false.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

// Keeps a device context as it was around a call.
struct BandState {
    CDC& dc;
    CBrush hollow;
    CPen* pen;
    CBrush* brush;
    int rop;
    // Selects the dotted pen, an empty brush and the NOT-XOR mode, in which drawing the same
    // outline a second time restores the pixels below it. The values that were selected before are
    // kept for the destructor.
    BandState(CDC& d, CPen& dotPen) : dc(d) {
        hollow.CreateStockObject(NULL_BRUSH);
        pen = dc.SelectObject(&dotPen);
        brush = dc.SelectObject(&hollow);
        rop = dc.SetROP2(R2_NOTXORPEN);
    }
    // Puts the old pen, brush and mode back. This body runs before the member hollow is destroyed,
    // so the brush is out of the context by then.
    ~BandState() {
        dc.SetROP2(rop);
        if (brush != nullptr) dc.SelectObject(brush);
        if (pen != nullptr) dc.SelectObject(pen);
    }
};

}  // namespace

// Turns the spellings a caller may use into the one spelling that Session::Key compares against.
// An empty result means the key is unknown.
std::string NormaliseKeyName(const std::string& raw) {
    static const char* const kNamed[] = {"Delete", "Backspace", "Enter", "Escape",
                                         "Left",   "Right",     "Up",    "Down"};
    std::string name = raw;
    // The bare sign must be caught before the split at '+' below, which would read it as an empty
    // modifier and reject it.
    if (name == "+" || name == "-" || name == "=") return name == "=" ? "+" : name;
    std::string lower = Lower(name);
    if (lower == "plus") return "+";
    if (lower == "minus") return "-";
    if (lower == "return") lower = "enter";
    if (lower == "esc") lower = "escape";
    if (lower == "del") lower = "delete";
    // Named keys match in any case and come back in the table's spelling, so "ESC" becomes
    // "Escape". They match without modifiers only: "ctrl+delete" goes on to the table below and is
    // rejected there.
    for (const char* n : kNamed)
        if (lower == Lower(n)) return n;
    // Modifiers before the key: ctrl+shift+z, shift+ctrl+z.
    bool ctrl = false, shift = false;
    std::size_t start = 0;
    std::string key;
    while (true) {
        const std::size_t plus = lower.find('+', start);
        if (plus == std::string::npos) {
            key = lower.substr(start);
            break;
        }
        const std::string mod = lower.substr(start, plus - start);
        if (mod == "ctrl" || mod == "control") {
            ctrl = true;
        } else if (mod == "shift") {
            shift = true;
        } else {
            return std::string();
        }
        start = plus + 1;
    }
    // The modifiers are written in a fixed order whatever order they came in: "Shift+Ctrl+Z"
    // becomes "ctrl+shift+z". Combinations outside the table, such as "shift+m", give an empty
    // string.
    std::string canonical = std::string(ctrl ? "ctrl+" : "") + (shift ? "shift+" : "") + key;
    static const char* const kKeys[] = {"m", "n", "t", "l", "0", "1", "2", "3", "4", "5",
                                        "ctrl+a", "ctrl+z", "ctrl+shift+z", "ctrl+y", "ctrl+s"};
    for (const char* k : kKeys)
        if (canonical == k) return canonical;
    return std::string();
}

// The order matters: Attach hands over the window and the document's head, and the device context
// draws on the surface, so all of these exist before Attach and the first Paint.
Session::Session() {
    m_hView = KelCreateMessageWindow(
        [this](UINT message, WPARAM wParam, LPARAM lParam) { return OnMessage(message, wParam, lParam); });
    m_doc = std::make_unique<Document>();
    m_surface = std::make_unique<KelSurface>(m_clientW, m_clientH, kBackground);
    m_dc = std::make_unique<CDC>(m_surface.get());
    Attach();
    Paint();
}

Session::~Session() {
    // The window's callback captures this session, so the window goes first, before any member the
    // callback would use.
    KelDestroyMessageWindow(m_hView);
    // The object's own records go with it; the regions go with the document.
    m_layout.CancelCellSelect();
    m_layout.DelEditInfo();
}

// Loads everything into local variables and touches the session only through Adopt, so a failed
// load leaves the open page as it was. The extension decides the path: ".xml" is read as a page,
// anything else as an image for which a new page is made.
bool Session::Open(const std::string& path, const std::string& imageOverride,
                   const std::string& target, std::string& error) {
    namespace fs = std::filesystem;
    auto doc = std::make_unique<Document>();
    PageImage image;
    std::string saveTo = target;
    const bool isXml = Lower(fs::path(path).extension().string()) == ".xml";
    if (isXml) {
        if (!doc->LoadXml(path, error)) return false;
        // An image given by the caller wins over the one the page names.
        const std::string imagePath = imageOverride.empty() ? doc->ImagePath() : imageOverride;
        const std::string where = path + ":" + std::to_string(doc->PageLine()) + ": ";
        if (imagePath.empty()) {
            error = where + "the Page names no imageFilename; give the image on the command line";
            return false;
        }
        std::string why;
        if (!LoadPageImage(imagePath, image, why)) {
            error = where + why;
            return false;
        }
        if (saveTo.empty()) saveTo = path;
    } else {
        const std::string imagePath = imageOverride.empty() ? path : imageOverride;
        if (!LoadPageImage(imagePath, image, error)) return false;
        doc->NewPage(imagePath, image.width, image.height);
        // A new page is saved beside its image by default: "scan.png" gives "scan.xml".
        if (saveTo.empty()) saveTo = fs::path(path).replace_extension(".xml").string();
    }
    // A target named on purpose, or the file opened, is ours to replace; the
    // name a new page is given is not, while someone else's file has it.
    const bool owns = !target.empty() || isXml;
    Adopt(std::move(doc), std::move(image), saveTo, owns);
    // Adopt sets its own "opened" text, so the messages here have to come after it. For a page
    // whose size agrees with the image, that text stays.
    if (!isXml) {
        SetAction(!owns && FileExists(saveTo) ? saveTo + " exists; open it or save elsewhere with --out"
                                              : "new page of " + FileName(path));
    } else if (m_doc->PageWidth() > 0 && m_doc->PageHeight() > 0 &&
               (m_doc->PageWidth() != m_image.width || m_doc->PageHeight() != m_image.height)) {
        // The regions are in the page's pixels: on another image they do not
        // lie where they belong.
        SetAction("the image is " + std::to_string(m_image.width) + " x " + std::to_string(m_image.height) +
                  " pixels, the page says " + std::to_string(m_doc->PageWidth()) + " x " +
                  std::to_string(m_doc->PageHeight()));
    }
    return true;
}

// Swaps in a new document and resets all that depended on the old one. Numbering and cell
// selection are cancelled first, while m_doc and m_undo still belong to the old page, because
// OnMessage answers the object from them.
void Session::Adopt(std::unique_ptr<Document> doc, PageImage image, const std::string& target,
                    bool ownsTarget) {
    // Whatever the object was doing belongs to the page that goes.
    if (m_layout.m_YomiJyunMode != 0) m_layout.CancelChangeNumber();
    m_pressed = false;
    m_layout.m_ButtonDown = 0;
    m_layout.CancelCellSelect();
    m_layout.m_CellSelMode = 0;
    m_layout.SetDragFlag(0);
    m_layout.SetDragNoRegnFlag(0);
    // The old regions go here while the object still holds the old head. Nothing between this line
    // and Attach may make the object walk its list.
    m_doc = std::move(doc);
    m_image = std::move(image);
    m_target = target;
    m_ownsTarget = ownsTarget;
    m_saveError.clear();
    m_undo.clear();
    m_redo.clear();
    // The baseline for Modified: a page just opened counts as unmodified.
    m_savedSerial = m_doc->Serial();
    // The largest zoom step that shows the page's whole width.
    m_zoom = kMinZoom;
    // The last step that fits wins, which relies on kZoomSteps rising; ZoomIn and ZoomOut rely on
    // the same order. If no step fits, kMinZoom stays and the page is scrolled sideways.
    for (double z : kZoomSteps)
        if (kel::ScaleNear(m_image.width, static_cast<float>(z)) <= m_clientW) m_zoom = z;
    m_scrollX = m_scrollY = 0;
    m_lastAction = "opened " + FileName(target);
    Attach();
    Paint();
}

// Gives the object all it needs from the session: the window for its messages, the colours, the
// label mode, the region list and the view. It runs once at the start and again for each adopted
// document.
void Session::Attach() {
    m_layout.SetDrawViewHandle(m_hView);
    COLORREF colours[7];
    // The table is constant and the call takes a writable array of long, so it gets a copy.
    std::copy(std::begin(kClassColours), std::end(kClassColours), colours);
    m_layout.CreatePenColor(reinterpret_cast<long*>(colours));
    m_layout.SetLayoutMode(m_labels);
    GiveHead();
    PushView();
}

// Tells the object where the list starts. Any change that can replace the first region or rebuild
// the list has to be followed by this call, as append, delete, undo, redo and the end of numbering
// do.
void Session::GiveHead() {
    _APL_REGN* head = m_doc->Head();
    m_layout.SetRegnPtr(reinterpret_cast<long**>(&head));
}

// ---- view -------------------------------------------------------------------

int Session::RangeX() const {
    // Negative when the scaled image is narrower than the view: 600 pixels in a view of 800 gives
    // -200. PushView uses the sign to switch the scroll bar, and code that clamps an offset uses
    // max(0, range).
    return ClampInt(kel::ScaleNear(m_image.width, static_cast<float>(m_zoom)) - m_clientW, INT_MIN, INT_MAX);
}

int Session::RangeY() const {
    return ClampInt(kel::ScaleNear(m_image.height, static_cast<float>(m_zoom)) - m_clientH, INT_MIN, INT_MAX);
}

// The object keeps its own copy of the scroll offset, zoom and sizes. Each change to m_scrollX,
// m_scrollY, m_zoom or the client size must end here, or the regions would be drawn and hit in the
// wrong place.
void Session::PushView() {
    const float zoom = static_cast<float>(m_zoom);
    const int rx = RangeX(), ry = RangeY();
    m_layout.SetImageAttr(m_scrollX, m_scrollY, m_image.width, m_image.height, zoom, rx > 0 ? 1 : 0,
                          ry > 0 ? 1 : 0, Percent(m_scrollX, rx), Percent(m_scrollY, ry));
    m_layout.SetClientRect(CRect(0, 0, m_clientW, m_clientH));
    m_layout.SetDibShowSize(CSize(ClampInt(kel::ScaleFar(m_image.width, zoom), 0, INT_MAX),
                                  ClampInt(kel::ScaleFar(m_image.height, zoom), 0, INT_MAX)));
}

// Limits the offset to the image; on an axis where the image fits the view, the offset becomes 0.
void Session::SetScroll(int x, int y) {
    const int nx = ClampInt(x, 0, std::max(0, RangeX()));
    const int ny = ClampInt(y, 0, std::max(0, RangeY()));
    // A band on screen keeps its place on the image.
    if (m_layout.GetDragFlag() != 0 || m_layout.GetDragNoRegnFlag() != 0) {
        // The band is in view coordinates, so it moves against the scroll: going from 100 to 130
        // shifts it by -30.
        if (nx != m_scrollX) m_layout.OffsetLayoutDrag(m_scrollX - nx, 0);
        if (ny != m_scrollY) m_layout.OffsetLayoutDrag(0, m_scrollY - ny);
    }
    m_scrollX = nx;
    m_scrollY = ny;
    PushView();
}

// Refused while the button is held, since the gesture's points belong to the old view. The limits
// also bound the size of the surface that is allocated.
bool Session::SetClientSize(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxClientSide || height > kMaxClientSide) return false;
    if (m_pressed) return false;
    BeginEvent();
    m_clientW = width;
    m_clientH = height;
    // The context was built on the old surface, so it is released before that surface is replaced.
    m_dc.reset();
    m_surface = std::make_unique<KelSurface>(width, height, kBackground);
    m_dc = std::make_unique<CDC>(m_surface.get());
    // The offsets are passed unchanged in order to be clamped again: a larger view has a smaller
    // scroll range.
    SetScroll(m_scrollX, m_scrollY);
    EndEvent();
    return true;
}

bool Session::SetZoom(double zoom) {
    // Written as a negated range test so that NaN is refused too, since every comparison with NaN
    // is false.
    if (!(zoom >= kMinZoom && zoom <= kMaxZoom)) return false;
    if (m_pressed) return false;
    BeginEvent();
    const double old = m_zoom;
    // The image point at the middle of the view stays there.
    const double cx = (m_scrollX + m_clientW / 2.0) / old, cy = (m_scrollY + m_clientH / 2.0) / old;
    const RECT band = m_layout.m_DragRect;
    const int oldX = m_scrollX, oldY = m_scrollY;
    m_zoom = zoom;
    // With a view 800 wide, scroll 100 and zoom 1, the middle is image point 500; at zoom 2 the
    // offset becomes 500 * 2 - 400 = 600. RangeX and RangeY read m_zoom, which is why it is set
    // first.
    m_scrollX = ClampInt(std::llround(cx * zoom - m_clientW / 2.0), 0, std::max(0, RangeX()));
    m_scrollY = ClampInt(std::llround(cy * zoom - m_clientH / 2.0), 0, std::max(0, RangeY()));
    if (m_layout.GetDragFlag() != 0 || m_layout.GetDragNoRegnFlag() != 0) {
        // Takes a band edge from the old view to the image and on to the new view. With scroll 100
        // to 600 and zoom 1 to 2, edge 50 becomes (50 + 100) * 2 - 600 = -300. The limits of 2^29
        // leave room to subtract two edges within an int.
        auto map = [&](int v, int oldScroll, int newScroll) {
            return ClampInt(std::llround((v + oldScroll) / old * zoom) - newScroll, -(1 << 29), 1 << 29);
        };
        m_layout.m_DragRect = RECT{map(band.left, oldX, m_scrollX), map(band.top, oldY, m_scrollY),
                                   map(band.right, oldX, m_scrollX), map(band.bottom, oldY, m_scrollY)};
    }
    PushView();
    EndEvent();
    return true;
}

// Goes to the first step above the present zoom, which may itself lie between two steps. The small
// margin keeps a step equal to the present zoom from matching through rounding; at the top step
// nothing happens.
void Session::ZoomIn() {
    for (double z : kZoomSteps)
        if (z > m_zoom + 1e-9) {
            SetZoom(z);
            return;
        }
}

// Walks the steps from the largest down, so the first match is the nearest smaller one.
void Session::ZoomOut() {
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
        if (*it < m_zoom - 1e-9) {
            SetZoom(*it);
            return;
        }
}

// The sum is made in long long, so a huge dx cannot overflow; SetScroll then applies the real
// range.
void Session::ScrollBy(int dx, int dy) {
    BeginEvent();
    SetScroll(ClampInt(static_cast<long long>(m_scrollX) + dx, 0, INT_MAX),
              ClampInt(static_cast<long long>(m_scrollY) + dy, 0, INT_MAX));
    EndEvent();
}

// Redraws the whole view: first the image by nearest pixel, then the object's layout on top. The
// column table is worked out once because each row uses the same horizontal mapping; -1 marks a
// column outside the image.
void Session::Paint() {
    KelSurface& s = *m_surface;
    const float zoom = static_cast<float>(m_zoom);
    std::vector<int> column(static_cast<std::size_t>(s.Width()));
    for (int x = 0; x < s.Width(); ++x) {
        const int ix = kel::ViewToImage(x, m_scrollX, zoom);
        column[static_cast<std::size_t>(x)] = ix >= 0 && ix < m_image.width ? ix : -1;
    }
    for (int y = 0; y < s.Height(); ++y) {
        COLORREF* row = s.Row(y);
        const int iy = kel::ViewToImage(y, m_scrollY, zoom);
        // Rows outside the image are filled and skipped before src is formed, since that pointer
        // would lie outside the pixel array.
        if (iy < 0 || iy >= m_image.height) {
            std::fill(row, row + s.Width(), kBackground);
            continue;
        }
        const COLORREF* src = m_image.pixels.data() + static_cast<std::size_t>(iy) * m_image.width;
        for (int x = 0; x < s.Width(); ++x) {
            const int ix = column[static_cast<std::size_t>(x)];
            row[x] = ix >= 0 ? src[ix] : kBackground;
        }
    }
    m_layout.DrawLayout(m_dc.get());
}

// ---- events -----------------------------------------------------------------

void Session::BeginEvent() {
    // Events nest: Key opens one and SetZoom opens another inside it. Only the outermost resets
    // the count of undo points, so points taken before a nested call still belong to the same
    // event.
    if (m_eventDepth++ == 0) m_pushedInEvent = 0;
}

// Settles what the event did once the outermost level closes: drops undo points without effect,
// restores the label mode and repaints. An unmatched call returns at depth 0 and does not go below
// it.
void Session::EndEvent() {
    if (m_eventDepth == 0 || --m_eventDepth != 0) return;
    // Numbering re-links the list from the object's own head.
    if (m_layout.m_YomiJyunMode != 0) m_doc->SetHead(m_layout.m_pRegnTop);
    // An undo point for a change that did not happen is no step at all.
    if (m_pushedInEvent > 0) {
        // Only points pushed during this event are compared with the present content, so older
        // history is not touched. Dropping a point also puts its serial back, so that a click
        // which changed nothing does not mark the page as modified.
        const Snapshot now = m_doc->TakeSnapshot();
        while (m_pushedInEvent > 0 && !m_undo.empty() && SameContent(m_undo.back(), now)) {
            m_doc->SetSerial(m_undo.back().serial);
            m_undo.pop_back();
            --m_pushedInEvent;
        }
        // A point that survived means a real change, and the redo steps no longer lead on from the
        // present state.
        if (m_pushedInEvent > 0) m_redo.clear();
        m_pushedInEvent = 0;
    }
    // The numbering's position labels go with it, unless they were on.
    if (m_layout.m_YomiJyunMode == 0 && m_layout.GetLayoutMode() != m_labels) m_layout.SetLayoutMode(m_labels);
    Paint();
}

// The caller passes the state from before its change. Beyond kHistoryDepth the oldest step is
// lost. The count tells EndEvent how many points it may examine.
void Session::PushUndo(Snapshot s) {
    m_undo.push_back(std::move(s));
    while (m_undo.size() > kHistoryDepth) m_undo.pop_front();
    ++m_pushedInEvent;
}

// ---- messages ---------------------------------------------------------------

LRESULT Session::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // While numbering, the object's head is the list's head.
    if (m_layout.m_YomiJyunMode != 0) m_doc->SetHead(m_layout.m_pRegnTop);
    // These messages arrive while one of the object's own methods is still running, as the merge
    // in Key relies on. A handler that changes the list therefore gives the object the new head
    // before it returns.
    switch (message) {
        case WM_LAYOUT_APPEND:
            if (wParam != 0) OnAppend(*reinterpret_cast<const _APPEND_INFO*>(wParam));
            break;
        case WM_LAYOUT_DELETE:
            OnDelete();
            break;
        case WM_LAYOUT_UNDO_CREATE:
            PushUndo(m_doc->TakeSnapshot());
            break;
        case WM_LAYOUT_UNDO_CLEAR:
            // The object withdraws the point it asked for last. The count goes down with it, so
            // EndEvent does not take an older point for one of this event.
            if (!m_undo.empty()) {
                m_undo.pop_back();
                if (m_pushedInEvent > 0) --m_pushedInEvent;
            }
            break;
        case WM_LAYOUT_UNDO:
            OnUndo();
            break;
        case WM_LAYOUT_NUMBER_END:
            OnNumberEnd(reinterpret_cast<_APL_REGN*>(wParam), lParam == 1);
            break;
        case WM_LAYOUT_CHANGED:
            OnChanged(wParam, reinterpret_cast<_APL_REGN*>(lParam));
            break;
        case WM_LAYOUT_CELLSEL:  // the status line counts the cells
            break;
        case WM_HSCROLL:
        case WM_VSCROLL:
            // The low word of wParam is the scroll code and the high word the position, as in the
            // Windows scroll messages.
            OnScroll(message == WM_HSCROLL, static_cast<UINT>(wParam & 0xFFFF),
                     static_cast<int>((wParam >> 16) & 0xFFFF));
            break;
        default:  // WM_LAYOUT_AUTOSCROLL needs no answer
            break;
    }
    // The listener is called after the handler, so it sees the state that results from the
    // message.
    if (onMessage) onMessage(message, wParam, lParam);
    return 0;
}

// The object supplies only the rectangle. The kind comes from the running merge or from the user's
// choice for new regions, and the other attributes are the object's defaults.
void Session::OnAppend(const _APPEND_INFO& info) {
    _REGN_ATTR attr = m_layout.GetDefaultRegnAttr();
    attr.kind = m_merge.active ? m_merge.kind : m_newKind;
    _APL_REGN* r = m_doc->Append(info.x, info.y, info.cx, info.cy, attr);
    if (m_merge.active) {
        m_doc->SetMergedFrom(r->hostData0, m_merge.sources);
    } else {
        SetAction(std::string(KindLabel(attr.kind)) + " region added");
    }
    GiveHead();
}

void Session::OnDelete() {
    // Selected cells may point into a table that goes.
    if (m_layout.m_SelCellArray.GetSize() > 0) m_layout.CancelCellSelect();
    if (m_merge.active) {
        m_merge.sources.clear();
        // The ids of the marked regions are collected before DeleteMarked removes the records;
        // OnAppend reads them to note what the merged region was made from.
        for (_APL_REGN* r : m_doc->Regions())
            if (r->del == 1) m_merge.sources.push_back(r->hostData0);
    }
    const std::size_t gone = m_doc->DeleteMarked().size();
    GiveHead();
    // During a merge Key writes the status text, so the deletion of the parts is not reported.
    if (!m_merge.active) SetAction(Plural(gone, "region", "regions") + " deleted");
}

// Does the restoring when the object sends WM_LAYOUT_UNDO. The present state goes to the redo list
// first, and the cell selection is cancelled before Restore because it may point into the regions
// being replaced.
void Session::OnUndo() {
    if (m_undo.empty()) return;
    Snapshot back = std::move(m_undo.back());
    m_undo.pop_back();
    if (m_pushedInEvent > 0) --m_pushedInEvent;
    m_redo.push_back(m_doc->TakeSnapshot());
    while (m_redo.size() > kHistoryDepth) m_redo.pop_front();
    m_layout.CancelCellSelect();
    m_doc->Restore(back);
    GiveHead();
    SetAction("undone");
}

// Goes through the object instead of restoring here; its WM_LAYOUT_UNDO message leads to OnUndo.
void Session::Undo() {
    if (m_undo.empty()) {
        SetAction("nothing to undo");
        return;
    }
    m_layout.UndoLayout();
}

void Session::Redo() {
    if (m_redo.empty()) {
        SetAction("nothing to redo");
        return;
    }
    Snapshot next = std::move(m_redo.back());
    m_redo.pop_back();
    // Pushed directly and not through PushUndo: that would count the point as a new edit, and
    // EndEvent would then clear the remaining redo steps.
    m_undo.push_back(m_doc->TakeSnapshot());
    while (m_undo.size() > kHistoryDepth) m_undo.pop_front();
    m_layout.CancelCellSelect();
    m_doc->Restore(next);
    GiveHead();
    m_layout.SetDragFlag(0);
    m_layout.SetDragNoRegnFlag(0);
    SetAction("redone");
}

void Session::OnNumberEnd(_APL_REGN* head, bool cancelled) {
    m_doc->SetHead(head);
    // The state from before the numbering is on top only if the history has the depth Key noted.
    // With 3 points before, Key notes 4, and a size of 4 now means the last one is the start. A
    // noted depth of 0 means there is none.
    const bool haveStart = !m_undo.empty() && m_undo.size() == m_numberingDepth;
    if (cancelled) {
        // Back to the order from before the numbering.
        if (haveStart) {
            m_doc->RestoreOrder(m_undo.back());
            // With the old order the old serial comes back too, so a cancelled numbering does not
            // count as a modification.
            m_doc->SetSerial(m_undo.back().serial);
            m_undo.pop_back();
        }
        SetAction("numbering cancelled");
    } else if (haveStart && SameContent(m_undo.back(), m_doc->TakeSnapshot())) {
        m_doc->SetSerial(m_undo.back().serial);
        m_undo.pop_back();
        SetAction("reading order unchanged");
    } else {
        m_doc->Touch();
        // Key cleared the event's count when the numbering began, so EndEvent would not drop the
        // redo steps for it.
        m_redo.clear();
        SetAction("reading order changed");
    }
    m_numberingDepth = 0;
    GiveHead();
}

// Called after the object has already moved or resized the region. The pointer is used only if the
// document owns it; otherwise the region is looked up by its index.
void Session::OnChanged(WPARAM index, _APL_REGN* region) {
    if (!m_doc->Owns(region)) region = kel::RegionAt(m_doc->Head(), static_cast<int>(index));
    if (region == nullptr) return;
    // The object took no undo point before the move: build it from the
    // rectangle the region had at the press.
    const CRect old = m_layout.GetSelLayoutRect();
    const Box before{old.left, old.top, old.right - old.left, old.bottom - old.top};
    // Takes the present state and writes the old rectangle into the one record whose hostData0
    // matches. It has to come before FitCells and Touch, so that the undo point keeps the old
    // cells and the old serial.
    Snapshot s = m_doc->TakeSnapshot();
    for (SavedRegion& saved : s.regions) {
        if (saved.record.hostData0 != region->hostData0) continue;
        saved.record.x = kel::Low16(before.x);
        saved.record.y = kel::Low16(before.y);
        saved.record.cx = kel::Low16(before.cx);
        saved.record.cy = kel::Low16(before.cy);
    }
    PushUndo(std::move(s));
    m_doc->FitCells(region, before);
    m_doc->Touch();
    // A changed size counts as a resize even if the position changed as well, as when the left
    // edge is dragged.
    const bool sameSize = before.cx == region->cx && before.cy == region->cy;
    SetAction(sameSize ? "region moved" : "region resized");
}

// Works out the new offset for a scroll message or an arrow key, lets the object make the same
// step, and then records it. The session's value is the one that counts, since PushView sends it
// to the object at the end.
void Session::OnScroll(bool horizontal, UINT code, int pos) {
    const int offset = horizontal ? m_scrollX : m_scrollY;
    const int range = horizontal ? RangeX() : RangeY();
    int next = offset;
    pos = std::min(100, std::max(0, pos));
    switch (code) {
        case SB_LINEUP: next = offset - std::min(kLine, offset); break;
        // The last step is shortened to end at the range: offset 100 of 110 moves by 10. With a
        // negative range the inner value is negative, and max keeps the offset from moving back.
        case SB_LINEDOWN: next = offset + std::max(0, std::min(kLine, range - offset)); break;
        case SB_PAGEUP: next = offset - std::min(kPage, offset); break;
        case SB_PAGEDOWN: next = offset + std::max(0, std::min(kPage, range - offset)); break;
        // Here pos is a percentage: 40 with a range of 1500 gives 600. The product is made in long
        // long because range * pos could overflow an int.
        case SB_THUMBTRACK: next = range > 0 ? static_cast<int>(static_cast<long long>(range) * pos / 100) : offset; break;
        default: return;
    }
    next = ClampInt(next, 0, std::max(0, range));
    if (next == offset) return;
    {
        // The object moves its own offset and the band by the same step.
        BandState state(*m_dc, m_layout.m_DotPen);
        if (horizontal) {
            m_layout.ScrollHLayout(m_dc.get(), code, pos);
        } else {
            m_layout.ScrollVLayout(m_dc.get(), code, pos);
        }
    }
    (horizontal ? m_scrollX : m_scrollY) = next;
    PushView();
}

// ---- input ------------------------------------------------------------------

namespace {
UINT Flags(bool shift, bool ctrl) { return (shift ? MK_SHIFT : 0u) | (ctrl ? MK_CONTROL : 0u); }
}  // namespace

// From here until Release, m_pressed blocks zooming, resizing and all keys except the arrows.
void Session::Press(int x, int y, bool shift, bool ctrl) {
    BeginEvent();
    m_pressed = true;
    // While numbering only the release counts (it places a region); a press
    // there would grab a placed region's handle and move it under the order.
    m_pressForwarded = m_layout.m_YomiJyunMode == 0;
    if (m_pressForwarded) m_layout.LButtonDownLayout(m_dc.get(), MK_LBUTTON | Flags(shift, ctrl), CPoint(x, y));
    EndEvent();
}

void Session::Move(int x, int y, bool shift, bool ctrl) {
    if (!m_pressed || !m_pressForwarded) return;  // moves only with the button held
    BeginEvent();
    m_layout.MouseMoveLayout(m_dc.get(), MK_LBUTTON | Flags(shift, ctrl), CPoint(x, y));
    EndEvent();
}

void Session::Release(int x, int y, bool shift, bool ctrl) {
    if (!m_pressed) return;
    m_pressed = false;
    // The press was withheld because of a numbering that has ended since, so the object has
    // nothing to finish.
    if (!m_pressForwarded && m_layout.m_YomiJyunMode == 0) return;
    BeginEvent();
    // No press of this gesture reached the object: nothing is grabbed, so the
    // release is the numbering click alone.
    if (!m_pressForwarded) m_layout.m_HitCode = -1;
    // No MK_LBUTTON here, unlike in Press and Move: the button is already up.
    m_layout.LButtonUpLayout(m_dc.get(), Flags(shift, ctrl), CPoint(x, y));
    EndEvent();
}

// Numbering is tested first, so it wins if both of the object's modes are set.
Session::Mode Session::CurrentMode() const {
    if (m_layout.m_YomiJyunMode != 0) return Mode::Numbering;
    if (m_layout.m_CellSelMode != 0) return Mode::Cells;
    return Mode::Edit;
}

// Returns false only for a name NormaliseKeyName does not know. A key that is known but cannot act
// now returns true, often with a reason in the status line. The mode is read once, so each branch
// judges the state from before the key.
bool Session::Key(const std::string& name) {
    const std::string key = NormaliseKeyName(name);
    if (key.empty()) return false;
    const Mode mode = CurrentMode();
    CDC* dc = m_dc.get();
    // A save refused under a held button is no failed save.
    if (key == "ctrl+s") m_saveError.clear();
    BeginEvent();
    const bool arrow = key == "Left" || key == "Right" || key == "Up" || key == "Down";
    auto refuse = [&]() {
        SetAction(mode == Mode::Numbering ? "press Enter or Escape to end the numbering"
                                          : "press t to leave the cell selection");
    };
    // Scrolling is allowed during a gesture because OnScroll moves the band along; other keys
    // could change the regions or the view under it.
    if (m_pressed && !arrow) {
        SetAction("finish the gesture first");
    } else if (arrow) {
        OnScroll(key == "Left" || key == "Right", key == "Left" || key == "Up" ? SB_LINEUP : SB_LINEDOWN, 0);
    } else if (key == "+") {
        ZoomIn();
    } else if (key == "-") {
        ZoomOut();
    } else if (key == "0") {
        SetZoom(1.0);
    } else if (key.size() == 1 && key[0] >= '1' && key[0] <= '5') {
        // Key "1" is index 0 of kKindKeys, key "3" index 2.
        ChooseKind(kKindKeys[key[0] - '1'], mode);
    } else if (key == "ctrl+s") {
        std::string error;
        Save(std::string(), error);
    } else if (key == "Enter") {
        if (mode == Mode::Numbering) {
            m_layout.OKChangeNumber(dc);
        } else if (mode == Mode::Edit && m_layout.GetDragNoRegnFlag() != 0) {
            m_layout.SetRectLayout(dc);
        }
    } else if (key == "Escape") {
        if (mode == Mode::Numbering) {
            m_layout.CancelChangeNumber();
        } else if (mode == Mode::Cells) {
            m_layout.CancelCellSelect();
            SetAction("cell selection cleared");
        } else {
            m_layout.DeleteLayoutDrag(dc);
            m_layout.SetDragNoRegnFlag(0);
            m_layout.CancelSelLayoutAll(dc);
            SetAction("selection cleared");
        }
    } else if (key == "l") {
        // While numbering, only the wish is stored; EndEvent applies it once the numbering is
        // over.
        m_labels = m_labels != 0 ? 0 : 1;
        if (mode != Mode::Numbering) m_layout.SetLayoutMode(m_labels);
        SetAction(m_labels != 0 ? "position labels on" : "position labels off");
    } else if (key == "t") {
        if (mode == Mode::Numbering) {
            refuse();
        } else if (mode == Mode::Cells) {
            m_layout.CancelCellSelect();
            m_layout.m_CellSelMode = 0;
            SetAction("cell selection off");
        } else if (m_layout.CheckSelectTable() == 0) {
            SetAction("no table on the page");
        } else {
            // The pending band and the region selection are dropped first, so cell selection
            // starts with neither.
            m_layout.DeleteLayoutDrag(dc);
            m_layout.SetDragNoRegnFlag(0);
            m_layout.CancelSelLayoutAll(dc);
            m_layout.m_CellSelMode = 1;
            SetAction("cell selection on");
        }
    } else if (mode != Mode::Edit) {
        // The keys above handle the modes themselves. Those below change regions, selection or
        // history and are let through in edit mode only.
        refuse();
    } else if (key == "Delete" || key == "Backspace") {
        // Counted before the call, since the deleted regions cannot be counted afterwards.
        const int n = m_layout.GetSelectLayoutCount();
        if (n == 0) {
            SetAction("nothing selected");
        } else {
            m_layout.DeleteSelLayout(dc);
            SetAction(Plural(static_cast<std::size_t>(n), "region", "regions") + " deleted");
        }
    } else if (key == "m") {
        const int n = m_layout.GetSelectLayoutCount();
        if (n < 2) {
            SetAction("select two or more regions to merge");
        } else {
            // The merged region keeps the kind its parts share.
            short kind = 0;
            for (_APL_REGN* r : m_doc->Regions()) {
                if (r->select == 0) continue;
                // 0 means nothing seen yet and -1 means mixed: kinds 1, 1 stay 1, while 1, 2
                // become -1 and stay so, because no later kind equals it. A mixed selection gets
                // m_newKind below.
                kind = kind == 0 || kind == r->attr.kind ? r->attr.kind : -1;
            }
            // Active only for the length of the call, in which OnDelete and OnAppend treat the
            // object's messages as parts of one merge. Left on, it would turn the next drawn
            // region into a merge result.
            m_merge = Merge{true, kind > 0 ? kind : m_newKind, {}};
            const int merged = m_layout.MargeSelectLayout(dc);
            m_merge.active = false;
            if (merged != 0) SetAction(Plural(static_cast<std::size_t>(n), "region", "regions") + " merged");
        }
    } else if (key == "ctrl+a") {
        // On an empty page the band around the image would stay pending and
        // become a page-sized region at the next click.
        // The status line counts the selection.
        if (m_doc->Count() > 0) {
            m_layout.SelectLayoutAll(dc);
        } else {
            SetAction("no regions to select");
        }
    } else if (key == "ctrl+z") {
        Undo();
    } else if (key == "ctrl+shift+z" || key == "ctrl+y") {
        Redo();
    } else if (key == "n") {
        if (m_doc->Count() == 0) {
            SetAction("no regions to number");
        } else {
            // A band left on screen would become a region at the next click.
            m_layout.DeleteLayoutDrag(dc);
            m_layout.SetDragNoRegnFlag(0);
            // The depth the history will have with the numbering's own undo point on top. It is
            // checked after the call, and 0 tells OnNumberEnd that there is no such point.
            m_numberingDepth = m_undo.size() + 1;
            m_layout.ChangeDispNumberLayout(dc, m_hView);
            // The undo point of the numbering stays until it ends.
            m_pushedInEvent = 0;
            if (m_undo.size() != m_numberingDepth) m_numberingDepth = 0;
            SetAction("click the regions in reading order");
        }
    }
    EndEvent();
    return true;
}

void Session::ChooseKind(short kind, Mode mode) {
    // The same key chooses the kind of the regions drawn next; the status
    // line shows it.
    m_newKind = kind;
    // While numbering the marked regions are the placed ones, not a
    // selection to edit; in cell selection no region is selected.
    const int n = mode == Mode::Edit ? m_layout.GetSelectLayoutCount() : 0;
    if (n <= 0) return;
    // The other fields are what new regions get.
    _REGN_ATTR attr = m_layout.GetDefaultRegnAttr();
    attr.kind = kind;
    // The undo point must be taken before the attributes change. Its request comes back as
    // WM_LAYOUT_UNDO_CREATE, which takes the snapshot.
    m_layout.CreateUndoRegn();
    m_layout.SetSelLayoutAttrAll(attr);
    // Regions that had the kind already leave the undo point unused; the
    // end of the event drops it and the revision with it.
    m_doc->Touch();
    SetAction(Plural(static_cast<std::size_t>(n), "region", "regions") + ": " + KindLabel(kind));
}

// ---- files and what a front end shows ---------------------------------------

bool Session::Save(const std::string& path, std::string& error) {
    // An empty path means a plain save to the current target; a given path is a save under a
    // chosen name.
    const std::string to = path.empty() ? m_target : path;
    // Puts one reason in three places: the caller's error, m_saveError and the status line. The
    // text is taken by value, so error itself can be passed in.
    auto fail = [&](std::string why) {
        error = std::move(why);
        m_saveError = error;
        SetAction("save failed: " + error);
        return false;
    };
    if (to.empty()) return fail("no file to save to");
    // Half placed, the list is in neither the old order nor the new one, and
    // a cancel would leave the file saved in it.
    if (CurrentMode() == Mode::Numbering) return fail("end the numbering first: Enter accepts it, Escape cancels it");
    // A plain save never replaces a file the session did not open or write.
    if (path.empty() && !m_ownsTarget && FileExists(to) && !SameFile(to, m_doc->XmlPath()))
        return fail(to + " exists; open it or save elsewhere with --out");
    if (!m_doc->Save(to, saveOptions, error)) return fail(error);
    // Reached only after a successful write. A save under another name makes that file the target
    // of later plain saves, and the present serial becomes the new baseline for Modified.
    m_target = to;
    m_ownsTarget = true;
    m_saveError.clear();
    m_savedSerial = m_doc->Serial();
    SetAction("saved " + FileName(to));
    return true;
}

// Paints first, so the picture shows the state of this moment.
bool Session::WriteSnapshot(const std::string& path, std::string& error) {
    Paint();
    return WriteSurfacePng(*m_surface, path, error);
}

// Compares revision numbers, not contents, so it is cheap to ask. It relies on Touch after an edit
// and on the old serial being put back when an edit is dropped.
bool Session::Modified() const { return m_doc->Serial() != m_savedSerial; }

std::string Session::Title() const {
    const std::string name = m_target.empty() ? std::string("untitled") : FileName(m_target);
    return name + (Modified() ? "*" : "");
}

std::string Session::StatusLine() const {
    std::string s;
    const std::size_t total = static_cast<std::size_t>(m_doc->Count());
    // The method is const, while the object's members are reached through a non-const reference;
    // they are used for reading only.
    auto& layout = const_cast<CKelLayoutDraw&>(m_layout);
    switch (CurrentMode()) {
        case Mode::Numbering:
            s = "numbering " + std::to_string(layout.m_YomiJyunCount) + " of " + std::to_string(total) +
                " placed";
            break;
        case Mode::Cells:
            s = "cells | " + Plural(static_cast<std::size_t>(layout.m_SelCellArray.GetSize()), "cell", "cells") +
                " selected";
            break;
        case Mode::Edit:
            s = "edit | " + std::to_string(layout.GetSelectLayoutCount()) + " of " +
                Plural(total, "region", "regions") + " selected";
            break;
    }
    // Rounded, not cut: 0.29 * 100 is slightly below 29 in binary and would otherwise show as 28%.
    s += " | zoom " + std::to_string(static_cast<int>(std::lround(m_zoom * 100))) + "%";
    s += std::string(" | new: ") + KindLabel(m_newKind);
    if (!m_lastAction.empty()) s += " | " + m_lastAction;
    return s;
}

}  // namespace kelhost
