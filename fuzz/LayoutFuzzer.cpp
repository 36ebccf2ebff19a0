// libFuzzer harness: the input bytes become a sequence of public calls on one
// layout object, answered by the model host; after every call the harness
// checks what must hold whatever the host passed:
//  * the list has every record the host owns exactly once, and no cycle;
//  * every record the library edited has cx >= 1 and cy >= 1 once no
//    gesture is running (a gesture the host cut short is exempt);
//  * every device context has its raster mode, pen and brush back;
//  * the host's bytes in records, tables and cells are untouched;
//  * the cell selection names host cells, each once; the edit-line list has
//    its shape; the error code is one of the five;
//  * nothing is drawn outside the surface (the pixels live on the heap, which
//    AddressSanitizer guards) and no sanitizer reports anything.
// A failed check traps, so libFuzzer keeps the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "KelLayout.h"
#include "ModelHost.h"
#include "model/KelGeometry.h"

namespace {

// Decodes the input into steps on a layout object, with a snapshot of the host's records and both
// device contexts before each step and a set of checks after it. The harness and the model host
// share one byte stream, so the order of reads decides what an input means. Gesture state spans
// steps: a press or a stray move opens it, a release closes it, and in between an edited record
// may have a size below 1. Records of a gesture that was cut short leave that size check. The cap
// bounds the time a long input can take.
constexpr int kMaxOps = 1200;

// KEL_FUZZ_TRACE=1 prints each step, for reading a crash input.
bool Tracing() {
    // The environment is read once per process, since this runs on every step of every input.
    static const bool on = std::getenv("KEL_FUZZ_TRACE") != nullptr;
    return on;
}

// A record's rectangle by value, so that comparing it after a call shows whether the call moved or
// resized the record.
struct Geometry {
    short x, y, cx, cy;
    bool operator==(const Geometry& o) const { return x == o.x && y == o.y && cx == o.cx && cy == o.cy; }
};
Geometry GeometryOf(const _APL_REGN& r) { return {r.x, r.y, r.cx, r.cy}; }

// What a record holds before a call: its rectangle, and the fields that the
// library only reads.
struct Before {
    Geometry geometry;
    int mark;
    const _TABLE_INFO* table;
    // Compared only after a paint step, because many other calls may change the selection.
    int select;
};

// Below(range) ends at range - 1, so (16, 80) gives widths of 16..95 and (12, 60) heights of
// 12..71.
int SurfaceSide(FuzzInput& in, int base, int range) { return base + static_cast<int>(in.Below(range)); }

// Owns everything one input needs and keeps the books on gestures and edited records. Members are
// built in the order of their declaration, not of the initializer list, and that order matters:
// the width and height read their bytes first, and the surface, the contexts and the host then
// depend on them in turn.
class Harness {
public:
    explicit Harness(FuzzInput& in)
        : m_in(in),
          m_width(SurfaceSide(in, 16, 80)),
          m_height(SurfaceSide(in, 12, 60)),
          m_surface(m_width, m_height),
          m_dc(&m_surface),
          m_other(&m_surface),
          m_host(in, &m_dc, &m_other) {
        // These pens and brushes are what ChangeDcState selects. With them in a context, the check
        // after a call can tell a real restore of the host's objects from a reset to the defaults.
        m_hostPens[0].CreatePen(PS_SOLID, 1, RGB(10, 20, 30));
        m_hostPens[1].CreatePen(PS_DOT, 1, RGB(200, 0, 0));
        m_hostPens[2].CreatePen(PS_INSIDEFRAME, 3, RGB(0, 0, 200));
        m_hostPens[3].CreatePen(PS_NULL, 1, 0);
        m_hostBrushes[0].CreateStockObject(WHITE_BRUSH);
        m_hostBrushes[1].CreateStockObject(BLACK_BRUSH);
        m_hostBrushes[2].CreateStockObject(NULL_BRUSH);
        m_hostBrushes[3].CreateSolidBrush(RGB(0, 255, 0));
    }

    ~Harness() {
        // The view goes first, as in an application: the object is
        // destroyed while the host still holds its records.
        m_object.reset();
        m_host.Attach(nullptr);
    }

    // Each step reads at least its opcode byte, so the loop ends with the input even without the
    // cap. The snapshot has to be fresh for each step, or a change made by one call would be
    // charged to the next.
    void Run() {
        NewObject();
        // Below(7) gives 0..6 records, so an empty list is a starting point too.
        const int initial = static_cast<int>(m_in.Below(7));
        for (int i = 0; i < initial; ++i) m_host.AddOwnRecord(false);
        Snapshot();
        for (int ops = 0; ops < kMaxOps && !m_in.Empty(); ++ops) {
            Snapshot();
            const bool dcStateOp = Step();
            Check(dcStateOp);
        }
        // Whatever is still held goes with the object (and the leak check).
    }

private:
    // ---- the object and its setup ----------------------------------------------
    void NewObject() {
        // The gesture dies with the old object and will get no release to settle its records, so
        // they leave the size check before the flags are cleared.
        if (m_gestureRunning) BreakGesture();
        m_gestureRunning = false;
        m_host.gestureRunning = false;
        // A numbering still running has re-linked the list: the host takes
        // the head from the object before it goes.
        m_host.Sync();
        // The reset comes first so that the old object is gone before the new one is built;
        // assigning alone would construct the new object while the old one still lives.
        m_object.reset();
        m_object = std::make_unique<CKelLayoutDraw>();
        m_host.Attach(m_object.get());
        CKelLayoutDraw& o = *m_object;
        static const COLORREF kColours[7] = {0x0000FF, 0x00C000, 0xFF0000, 0x00C0C0,
                                             0xC000C0, 0x808080, 0x004080};
        o.CreatePenColor(reinterpret_cast<long*>(const_cast<COLORREF*>(kColours)));
        // The image is 0..7 pixels smaller than the surface each way. The smallest surface, 16 x
        // 12, still leaves an image of at least 9 x 5.
        const int imageW = m_width - static_cast<int>(m_in.Below(8));
        const int imageH = m_height - static_cast<int>(m_in.Below(8));
        // Bytes below 192, three quarters of them, keep zoom 1; the rest take a value from Zoom(),
        // which includes negative, infinite and NaN ones.
        const float zoom = m_in.U8() < 192 ? 1.0f : m_in.Zoom();
        o.SetImageAttr(0, 0, imageW, imageH, zoom, 0, 0, 0, 0);
        o.SetClientRect(CRect(0, 0, m_width, m_height));
        o.SetDibShowSize(CSize(imageW, imageH));
        o.SetLayoutMode(0);
    }

    // ---- values ------------------------------------------------------------------
    CDC* Dc() {
        // Of 16 values, 13 give the main context, 2 the second one on the same surface, and 1 none
        // at all.
        const std::uint8_t k = m_in.U8() % 16;
        if (k < 13) return &m_dc;
        if (k < 15) return &m_other;
        return nullptr;
    }

    // Walks from the object's own head, while m_host.Live() is the host's account of what exists.
    // Checks compare the two.
    std::vector<_APL_REGN*> ObjectList() const { return m_host.ListFrom(m_object->m_pRegnTop); }

    _APL_REGN* PickRegion() {
        // A null pick takes one byte and a real pick two. The emptiness test also keeps the modulo
        // below from dividing by zero.
        const std::uint8_t k = m_in.U8();
        const std::vector<_APL_REGN*>& live = m_host.Live();
        if (k < 16 || live.empty()) return nullptr;
        return live[m_in.U8() % live.size()];
    }

    int Index() {
        // Mostly -1..8, which covers short lists and the places just outside them; bytes from 224
        // up ask for an arbitrary int.
        const std::uint8_t k = m_in.U8();
        if (k < 224) return static_cast<int>(k % 10) - 1;
        return m_in.Int();
    }

    // A point in the view's logical coordinates: mostly on or near a
    // region's handles and frame, where the gestures happen.
    CPoint ViewPoint() {
        const std::uint8_t k = m_in.U8();
        const std::vector<_APL_REGN*>& live = m_host.Live();
        if (k < 150 && !live.empty()) {
            const _APL_REGN& r = *live[m_in.U8() % live.size()];
            // The frame comes from the current scroll, zoom and image settings of the object, so
            // the point follows the region wherever the view now shows it.
            const CRect f = kel::ViewFrame(*m_object, r);
            // Spots 0..8 form a 3 x 3 grid over the frame, column first: spot 5 is xs[2], ys[1],
            // the middle of the right edge. Spot 9 is replaced below.
            const int spot = m_in.U8() % 10;
            // Frames can reach the limits of int under extreme settings, so the sums for the
            // middles are made in 64 bits.
            const long long xs[3] = {f.left, (static_cast<long long>(f.left) + f.right) / 2, f.right};
            const long long ys[3] = {f.top, (static_cast<long long>(f.top) + f.bottom) / 2, f.bottom};
            long long x = xs[spot % 3];
            long long y = ys[(spot / 3) % 3];
            if (spot == 9) {  // inside, a little off the corner
                x = f.left + 8;
                y = f.top + 8;
            }
            // Shifts the point by -7..7 pixels each way, so it falls on both sides of a hit
            // tolerance around the spot.
            x += static_cast<int>(m_in.Below(15)) - 7;
            y += static_cast<int>(m_in.Below(15)) - 7;
            // A frame edge at INT_MAX plus an offset of 7 no longer fits an int; it is clamped
            // rather than wrapped to the far side.
            return CPoint(kel::SaturateInt(x), kel::SaturateInt(y));
        }
        if (k < 230) {
            // Runs from 20 pixels outside the near edge to 19 past the size: a width of 16 gives x
            // in -20..35.
            return CPoint(static_cast<int>(m_in.Below(static_cast<unsigned>(m_width) + 40)) - 20,
                          static_cast<int>(m_in.Below(static_cast<unsigned>(m_height) + 40)) - 20);
        }
        // x is read in a statement of its own, because C++ leaves the order in which arguments are
        // evaluated open.
        const int x = m_in.Int(m_width);
        return CPoint(x, m_in.Int(m_height));
    }

    // The same as the host's mouse handler receives it: device coordinates.
    CPoint DevicePoint(CDC* dc) {
        // ViewPoint is in logical coordinates and the mouse handlers take device ones. Converting
        // with the same context keeps the point on its target after ChangeDcState has moved an
        // origin. With no context the point passes through as it is.
        CPoint p = ViewPoint();
        if (dc != nullptr) dc->LPtoDP(&p);
        return p;
    }

    UINT KeyFlags() {
        // Masking gives some combination of the three flags, including none: k = 5 is MK_LBUTTON
        // with MK_SHIFT. Bytes from 240 up send arbitrary bits.
        const std::uint8_t k = m_in.U8();
        if (k < 240) return k & (MK_LBUTTON | MK_SHIFT | MK_CONTROL);
        return m_in.U32();
    }

    CRect AnyRect(int spanX, int spanY) {
        // One read per statement fixes which bytes go to which edge. Nothing sorts the edges, so
        // the rectangle may be empty or inverted.
        const int l = m_in.Int(spanX);
        const int t = m_in.Int(spanY);
        const int r = m_in.Int(spanX);
        return CRect(l, t, r, m_in.Int(spanY));
    }

    _REGN_ATTR Attr() {
        // Zeroed first, since only some fields and two of the exData bytes are filled from the
        // input.
        _REGN_ATTR a{};
        const std::uint8_t k = m_in.U8();
        // Usually a kind of 0..6; the remaining bytes try an arbitrary short, negative ones
        // included.
        a.kind = static_cast<short>(k < 224 ? k % 7 : m_in.Short());
        a.subKind = static_cast<short>(m_in.U8() % 4);
        a.option = static_cast<short>(m_in.U16());
        a.param = static_cast<int>(m_in.U32());
        a.exData[0] = m_in.U8();
        a.exData[31] = m_in.U8();
        a.exValue = static_cast<short>(m_in.U16());
        a.colourFlag = static_cast<int>(m_in.U8() % 3);
        a.hostAttr[0] = m_in.U8();
        a.align0 = static_cast<short>(m_in.U8());
        return a;
    }

    // ---- one call ----------------------------------------------------------------
    // Returns true for a step that changes a device context's state itself.
    bool Step() {
        CKelLayoutDraw& o = *m_object;
        // Taken modulo 64, so every case label owns four byte values: byte 130 leaves 2 and runs
        // the client-rectangle step. Only 63 reaches the default branch.
        const std::uint8_t op = m_in.U8();
        // Cleared at each step, so that only the painting cases put Check into its stricter form.
        m_paintOnly = false;
        if (Tracing()) {
            // Printed before the call, so when a call crashes the last step in the trace is the
            // one that did it.
            std::fprintf(stderr, "step %d (remaining %zu) hit %d button %d drag %d/%d cell %d num %d zoom %g scroll %d,%d image %dx%d\n",
                         op % 64, m_in.Remaining(), o.m_HitCode, o.m_ButtonDown, o.m_DragFlag, o.m_DragNoRegn,
                         o.m_CellSelMode, o.m_YomiJyunMode, static_cast<double>(o.m_Zoom), o.m_ScrollX,
                         o.m_ScrollY, o.m_ImageWidth, o.m_ImageHeight);
            for (const _APL_REGN* r : m_host.ListFrom(o.m_pRegnTop))
                std::fprintf(stderr, "    #%u (%d,%d,%d,%d) sel %d del %d kind %d\n", ModelHost::Serial(r), r->x, r->y,
                             r->cx, r->cy, r->select, r->del, r->attr.kind);
        }
        // The host is told before each call, with a flag that singles out step 31, the merge.
        m_host.BeginCall(op % 64 == 31);
        switch (op % 64) {
            case 0: {
                const std::uint8_t k = m_in.U8() % 4;
                if (k == 0) {
                    m_host.GiveNullHead();
                    // Taking the head away can cut a running gesture short, so the host is asked
                    // at once.
                    BreakIfHostCut();
                } else if (k == 1) {
                    // Here the address itself is null, unlike the case above, where the host gives
                    // a null head.
                    o.SetRegnPtr(nullptr);
                } else {
                    // The object may have re-linked the list, so the host first takes over the
                    // current head and then hands it back.
                    m_host.Sync();
                    m_host.GiveHead();
                }
                break;
            }
            case 1: {
                const int sx = m_in.Int(200), sy = m_in.Int(200);
                const int iw = m_in.Int(m_width), ih = m_in.Int(m_height);
                const float zoom = m_in.Zoom();
                // hb and vb are 0 or 1 for about two thirds of the bytes and arbitrary otherwise;
                // hp and vp are mostly 0, 50 or 100.
                const int hb = m_in.U8() % 3 == 0 ? m_in.Int() : m_in.U8() % 2;
                const int vb = m_in.U8() % 3 == 0 ? m_in.Int() : m_in.U8() % 2;
                const int hp = m_in.U8() < 200 ? static_cast<int>(m_in.U8() % 3) * 50 : m_in.Int(100);
                const int vp = m_in.U8() < 200 ? static_cast<int>(m_in.U8() % 3) * 50 : m_in.Int(100);
                o.SetImageAttr(sx, sy, iw, ih, zoom, hb, vb, hp, vp);
                break;
            }
            case 2: {
                const std::uint8_t k = m_in.U8();
                if (k < 128)
                    o.SetClientRect(CRect(0, 0, m_width, m_height));
                else
                    o.SetClientRect(AnyRect(m_width, m_height));  // empty and inverted ones too
                break;
            }
            case 3: o.SetDibShowSize(CSize(m_in.Int(m_width), m_in.Int(m_height))); break;
            case 4: {
                const std::uint8_t k = m_in.U8() % 5;
                // Covers no window, a dead one, a replaced one, one destroyed under the object,
                // and the host's current one.
                if (k == 0) o.SetDrawViewHandle(nullptr);
                else if (k == 1) o.SetDrawViewHandle(m_host.DeadWindow());
                else if (k == 2) m_host.NewWindow();
                else if (k == 3) m_host.DestroyWindow();
                else o.SetDrawViewHandle(m_host.Window());
                break;
            }
            case 5: {
                const std::uint8_t k = m_in.U8();
                o.SetLayoutMode(k < 200 ? static_cast<short>(k % 3) : m_in.Short());
                FUZZ_CHECK(o.GetLayoutMode() == o.m_LayoutMode, "GetLayoutMode");
                break;
            }
            case 6: {
                const int i = Index();
                _APL_REGN* r = o.GetLayoutRegn(i);
                const std::vector<_APL_REGN*> list = ObjectList();
                // With three records in the list, indexes 0..2 must give the record at that place,
                // and -1 or 3 must give null.
                _APL_REGN* expect = (i >= 0 && static_cast<std::size_t>(i) < list.size()) ? list[i] : nullptr;
                FUZZ_CHECK(r == expect, "GetLayoutRegn gave another record than the list holds there");
                (void)o.GetErrorLayout();
                break;
            }
            case 7: {
                COLORREF colours[7];
                for (COLORREF& c : colours) c = m_in.U32();
                o.CreatePenColor(reinterpret_cast<long*>(colours));
                break;
            }
            case 8: case 9: {
                // Painting changes no member but the error code, and no record.
                m_paintOnly = true;
                // The band and these counters are copied around the paint and compared. Check
                // covers the records themselves, through m_paintOnly.
                const RECT band = o.m_DragRect;
                const int flags[] = {o.m_DragFlag, o.m_DragNoRegn, o.m_HitCode, o.m_ScrollX, o.m_ScrollY,
                                     o.m_CellRedraw, o.m_SelCellArray.GetSize(), o.m_YomiJyunCount};
                o.DrawLayout(Dc());
                const int after[] = {o.m_DragFlag, o.m_DragNoRegn, o.m_HitCode, o.m_ScrollX, o.m_ScrollY,
                                     o.m_CellRedraw, o.m_SelCellArray.GetSize(), o.m_YomiJyunCount};
                FUZZ_CHECK(std::memcmp(flags, after, sizeof flags) == 0 && CRect(band) == o.m_DragRect,
                           "painting changed the object's state");
                break;
            }
            case 10: {
                CDC* dc = Dc();
                o.KelClearSelectRegion(PickRegion(), dc);
                break;
            }
            case 11: {
                const int i = Index();
                o.SelectLayoutRectOne(i, Dc());
                break;
            }
            case 12: o.CancelSelLayoutAll(Dc()); break;
            case 13: {
                CDC* dc = Dc();
                const CRect a = AnyRect(m_width, m_height);
                const CRect b = AnyRect(m_width, m_height);
                const std::uint8_t k = m_in.U8();
                o.DrawOneLine(dc, a, b, k < 240 ? k % 8 : m_in.Int());
                break;
            }
            case 14: {
                _APL_REGN* const grabbed = o.m_pEditRegn;
                const int code = o.CheckNearLayoutPoint(ViewPoint());
                // It replaces the record a running drag moves: the old one
                // stays as the drag left it.
                if (m_gestureRunning && o.m_pEditRegn != grabbed) m_gestureCut = true;
                FUZZ_CHECK(code >= -1 && code <= 8, "a hit code outside -1..8");
                // A miss must clear the pointer, and a hit must leave it on a record that still
                // exists, because later calls may go through it.
                FUZZ_CHECK(code == -1 ? o.m_pEditRegn == nullptr : m_host.IsLive(o.m_pEditRegn),
                           "CheckNearLayoutPoint left m_pEditRegn on no region");
                break;
            }
            case 15: {
                const long index = o.GetRegnNoFromPoint(ViewPoint());
                FUZZ_CHECK(index >= -1 && index < static_cast<long>(ObjectList().size()),
                           "GetRegnNoFromPoint gave an index outside the list");
                (void)o.GetReSizeRegionNo();
                (void)o.GetSelLayoutRect();
                break;
            }
            case 16: case 17: {
                CDC* dc = Dc();
                const UINT flags = KeyFlags();
                const CPoint p = DevicePoint(dc);
                // This has to come before StartGesture, which clears the very set of records that
                // BreakGesture works from.
                if (m_gestureRunning) BreakGesture();  // a second press without a release
                // Opened before the call, because the host's handlers run inside the call and may
                // already ask whether a gesture is running. The argument is true only when the
                // press runs the hit test.
                StartGesture(dc != nullptr && o.m_CellSelMode == 0);
                o.LButtonDownLayout(dc, flags, p);
                BreakIfHostCut();
                break;
            }
            case 18: case 19: case 20: {
                CDC* dc = Dc();
                const UINT flags = KeyFlags();
                const CPoint p = DevicePoint(dc);
                if (!m_gestureRunning) StartGesture(false);  // a move without a press reopens the last gesture
                // The gesture was opened in one mode and goes on in another, so the handler may
                // not finish what the press began. The mark lasts until the release.
                if (o.m_CellSelMode != m_pressCellMode) m_gestureCut = true;
                o.MouseMoveLayout(dc, flags, p);
                BreakIfHostCut();
                break;
            }
            case 21: case 22: {
                CDC* dc = Dc();
                const UINT flags = KeyFlags();
                const CPoint p = DevicePoint(dc);
                // A release that cannot end the gesture it belongs to: the
                // host switched cell-selection mode since the press.
                if (o.m_CellSelMode != m_pressCellMode) m_gestureCut = true;
                if (o.m_YomiJyunMode != 0) m_host.Bump();  // the click may re-link the list
                o.LButtonUpLayout(dc, flags, p);
                BreakIfHostCut();
                // Check runs next with the gesture closed and demands positive sizes of every
                // edited record. After a cut, those noted in earlier steps are taken out first;
                // after a normal release they stay in and must pass.
                if (m_gestureCut) BreakGesture();
                m_gestureRunning = false;
                m_host.gestureRunning = false;
                break;
            }
            case 23: {
                CDC* dc = Dc();
                o.LClickLayout(ViewPoint(), dc);
                break;
            }
            case 24: o.SetRectLayout(Dc()); break;
            case 25: o.DeleteLayoutDrag(Dc()); break;
            case 26: {
                const int dx = m_in.Int(), dy = m_in.Int();
                o.OffsetLayoutDrag(dx, dy);
                break;
            }
            case 27: (void)o.GetDrawRect(); break;
            case 28: o.SelectLayoutAll(Dc()); break;
            case 29: {
                // Values 2 and 3 set nothing and only compare the getters with the members.
                const std::uint8_t k = m_in.U8() % 4;
                const int v = m_in.U8() < 200 ? m_in.U8() % 2 : m_in.Int();
                if (k == 0) o.SetDragFlag(v);
                else if (k == 1) o.SetDragNoRegnFlag(v);
                FUZZ_CHECK(o.GetDragFlag() == o.m_DragFlag && o.GetDragNoRegnFlag() == o.m_DragNoRegn,
                           "the drag flag getters");
                break;
            }
            case 30: case 32: {
                CDC* dc = Dc();
                const std::uint8_t k = m_in.U8();
                // Scroll codes are mostly 0..9 and positions mostly 0..100; the rest are
                // arbitrary.
                const UINT code = k < 240 ? k % 10 : m_in.U32();
                const int pos = m_in.U8() < 200 ? static_cast<int>(m_in.Below(101)) : m_in.Int();
                if (op % 64 == 30)
                    o.ScrollVLayout(dc, code, pos);
                else
                    o.ScrollHLayout(dc, code, pos);
                break;
            }
            case 31: {
                const int made = o.MargeSelectLayout(Dc());
                FUZZ_CHECK(made == 0 || made == 1, "MargeSelectLayout result");
                break;
            }
            case 33: {
                const std::uint8_t k = m_in.U8() % 3;
                // The three calls come in any order, so UndoLayout also runs with nothing saved.
                // It must clear both drag flags either way.
                if (k == 0) o.CreateUndoRegn();
                else if (k == 1) o.ClearUndoRegn();
                else {
                    o.UndoLayout();
                    FUZZ_CHECK(o.m_DragFlag == 0 && o.m_DragNoRegn == 0, "UndoLayout left a band");
                }
                break;
            }
            case 34: {
                const int r = o.DeleteSelLayout(Dc());
                FUZZ_CHECK(r == 0 || r == 1, "DeleteSelLayout result");
                break;
            }
            case 35: FUZZ_CHECK(o.DeleteLayoutAll() == 1, "DeleteLayoutAll result"); break;
            case 36: {
                int count = 0;
                // Counted afresh from the list, so a stale count kept elsewhere would show.
                for (const _APL_REGN* r : ObjectList()) count += r->select != 0 ? 1 : 0;
                FUZZ_CHECK(o.GetSelectLayoutCount() == count, "GetSelectLayoutCount");
                break;
            }
            case 37: {
                const _REGN_ATTR a = Attr();
                o.SetDefaultRegnAttr(a);
                // The structure is read back and compared byte for byte, which also covers the
                // fields this host never interprets.
                const _REGN_ATTR b = o.GetDefaultRegnAttr();
                FUZZ_CHECK(std::memcmp(&a, &b, sizeof a) == 0, "the default attributes");
                break;
            }
            case 38: {
                if (m_in.Bool()) {
                    _REGN_ATTR a = Attr();
                    o.GetSelLayoutAttr(a, m_in.Int());
                } else {
                    o.SetSelLayoutAttrAll(Attr());
                }
                break;
            }
            case 39: {
                const int i = Index();
                if (m_in.Bool()) o.SetLayoutAttrInfo(i, Attr());
                else (void)o.GetLayoutAttrInfo(i);
                break;
            }
            case 40: {
                const int i = Index();
                _REGN_EXATTR ex{};
                ex.exData[0] = m_in.U8();
                ex.exValue = static_cast<short>(m_in.U16());
                if (m_in.Bool()) o.SetLayoutExAttr(i, ex);
                else (void)o.GetLayoutExAttr(i);
                break;
            }
            case 41: {
                const int i = Index();
                _DISP_ATTR d{};
                d.words[0] = m_in.U32();
                d.words[30] = m_in.U32();
                if (m_in.Bool()) o.SetLayoutDispAttr(i, d);
                else (void)o.GetLayoutDispAttr(i);
                break;
            }
            case 42: case 43: {
                const int i = Index();
                const bool rows = op % 64 == 42;
                const std::uint8_t k = m_in.U8();
                // Mostly -1..7, so zero and negative counts are tried as well as ordinary ones.
                const int n = k < 200 ? static_cast<int>(k % 9) - 1 : m_in.Int();
                if (m_in.Bool()) {
                    if (rows) o.SetLayoutTableRow(i, n);
                    else o.SetLayoutTableCol(i, n);
                    // The host keeps its cells in step with the counts.
                    _APL_REGN* r = kel::RegionAt(o.m_pRegnTop, i);
                    // The record is looked up again by index, as the setter does not return it. An
                    // index outside the list gives null and there is no table to adjust.
                    if (r != nullptr) m_host.FixTable(r->pTable);
                } else {
                    (void)(rows ? o.GetLayoutTableRow(i) : o.GetLayoutTableCol(i));
                }
                break;
            }
            case 44: {
                CDC* dc = Dc();
                const std::uint8_t k = m_in.U8() % 4;
                HWND w = k == 0 ? nullptr : (k == 1 ? m_host.DeadWindow() : m_host.Window());
                o.ChangeDispNumberLayout(dc, w);
                break;
            }
            case 45: o.OKChangeNumber(Dc()); break;
            case 46: o.CancelChangeNumber(); break;
            case 47: {
                const int mode = o.GetYomiJyunMode();
                // Cell-selection mode 1 makes the getter answer 1 whatever m_YomiJyunMode holds;
                // in any other mode the member itself is the answer.
                FUZZ_CHECK(mode == (o.m_CellSelMode == 1 ? 1 : o.m_YomiJyunMode), "GetYomiJyunMode");
                break;
            }
            case 48: {
                const int found = o.CheckSelectTable();
                // Result, count and array must agree: two tables mean result 1 and two array
                // entries, none means 0 and an empty array.
                FUZZ_CHECK(found == (o.m_TableCount > 0 ? 1 : 0) &&
                               o.m_TableRegnNoArray.GetSize() == o.m_TableCount,
                           "CheckSelectTable");
                break;
            }
            case 49: {
                _APL_REGN* r = PickRegion();
                if (r == nullptr) break;  // a valid region is required
                CPoint p(m_in.Int(m_width), m_in.Int(m_height));
                const _CELL_INFO* info = o.GetCellRegn(r, p);
                FUZZ_CHECK(info == &o.m_CellInfo, "GetCellRegn answers in m_CellInfo");
                // A null cell is a valid answer for a point outside the cells; a non-null one has
                // to lie in the host's own arrays.
                FUZZ_CHECK(info->pCell == nullptr || m_host.OwnsCell(info->pCell), "GetCellRegn's cell");
                break;
            }
            case 50: {
                CPoint p = ViewPoint();
                const int r = o.CheckCell(p);
                FUZZ_CHECK(r == 0 || r == 1, "CheckCell result");
                break;
            }
            case 51: {
                _APL_REGN* r = PickRegion();
                if (r == nullptr) break;
                CRect rect = AnyRect(m_width, m_height);
                o.GetCheckCell(r, rect);
                break;
            }
            case 52: {
                const int n = o.m_SelCellArray.GetSize();
                if (n > 0 && m_in.Bool()) {
                    // An entry taken from the selection must be found in that same selection.
                    FUZZ_CHECK(o.CheckCommonData(static_cast<_CELL_INFO*>(o.m_SelCellArray.GetAt(
                                   static_cast<int>(m_in.U8() % n)))) == 1,
                               "a selected cell is not found among the selected");
                } else {
                    _CELL_INFO info{};
                    // The blank record must not match while nothing is selected. With entries
                    // present either answer passes.
                    FUZZ_CHECK(o.CheckCommonData(&info) == 0 || n > 0, "CheckCommonData on an empty selection");
                    (void)o.CheckCommonData(nullptr);
                }
                break;
            }
            case 53: o.CancelCellSelect(); break;
            case 54: o.SelectCell(Dc()); break;
            case 55: {
                CDC* dc = Dc();
                o.ReverseCell(dc, AnyRect(m_width, m_height));
                break;
            }
            case 56: {
                const CRect line = AnyRect(m_width, m_height);
                o.SaveEditLine(line, m_in.Int());
                break;
            }
            case 57: o.DelEditInfo(); break;
            case 58: {
                const std::uint8_t k = m_in.U8();
                const int mode = k < 200 ? k % 2 : m_in.Int();
                // The host writes this member directly, with no call that could tell the object.
                // Doing so between press and release counts as cutting the gesture.
                if (m_gestureRunning && mode != o.m_CellSelMode) m_gestureCut = true;
                o.m_CellSelMode = mode;
                break;
            }
            case 59: {
                const std::uint8_t k = m_in.U8() % 3;
                if (k == 0) m_host.AddOwnRecord(m_in.Bool());
                else if (k == 1) m_host.RemoveOwnRecord(m_in.U8());
                else {
                    _APL_REGN* r = PickRegion();
                    if (r != nullptr && r->pTable == nullptr) m_host.GiveTable(r);
                    // GiveTable changes the record's pTable, which Check otherwise reads as a
                    // write by the library.
                    Snapshot();  // the host's own change
                }
                BreakIfHostCut();
                break;
            }
            case 60: case 61: return ChangeDcState();
            case 62: {
                // The host switches the display mode or reads the state
                // members it may read.
                (void)o.m_ButtonDownPoint;
                (void)o.m_pFirstTableRegn;
                // One byte value in sixteen swaps the object while the host keeps its records, as
                // when a view is closed and reopened.
                if (m_in.U8() % 16 == 0) NewObject();
                break;
            }
            default: {
                // A whole gesture in one go, the common case of a host.
                CDC* dc = Dc();
                if (m_gestureRunning) BreakGesture();
                // Press, moves and release run inside one step, so Check sees only the end state.
                // A size of zero halfway through a drag passes if the release puts it right.
                StartGesture(dc != nullptr && o.m_CellSelMode == 0);
                const UINT flags = KeyFlags();
                o.LButtonDownLayout(dc, flags, DevicePoint(dc));
                // 0..3 moves; with none, the release follows the press directly, as in a click.
                const int moves = static_cast<int>(m_in.U8() % 4);
                for (int i = 0; i < moves; ++i) o.MouseMoveLayout(dc, flags, DevicePoint(dc));
                if (o.m_CellSelMode != m_pressCellMode) m_gestureCut = true;
                if (o.m_YomiJyunMode != 0) m_host.Bump();
                o.LButtonUpLayout(dc, flags, DevicePoint(dc));
                BreakIfHostCut();
                if (m_gestureCut) BreakGesture();
                m_gestureRunning = false;
                m_host.gestureRunning = false;
                break;
            }
        }
        return false;
    }

    bool ChangeDcState() {
        CDC& dc = m_in.Bool() ? m_dc : m_other;
        switch (m_in.U8() % 5) {
            // The Win32 raster modes are 1..16, so 0 and 17 try a value just outside each end.
            case 0: dc.SetROP2(static_cast<int>(m_in.U8() % 18)); break;
            case 1: dc.SelectObject(&m_hostPens[m_in.U8() % 4]); break;
            case 2: dc.SelectObject(&m_hostBrushes[m_in.U8() % 4]); break;
            case 3: {
                // One byte value in eight asks for an arbitrary origin; the others stay within
                // -20..20, where drawing still meets the surface.
                const bool big = m_in.U8() % 8 == 0;
                const int x = big ? m_in.Int() : static_cast<int>(m_in.Below(41)) - 20;
                const int y = big ? m_in.Int() : static_cast<int>(m_in.Below(41)) - 20;
                if (m_in.Bool()) dc.SetViewportOrg(x, y);
                else dc.SetWindowOrg(x, y);
                break;
            }
            default: dc.SetTextColor(m_in.U32()); dc.SetBkColor(m_in.U32()); break;
        }
        // Tells Check to skip comparing the contexts, as this change was the host's own.
        return true;
    }

    // ---- gestures ----------------------------------------------------------------
    // A press starts a gesture; a move without one reopens the last. The
    // list index a release reports is that of the last press that ran the
    // hit test (one with a device context, outside cell-selection mode).
    void StartGesture(bool press) {
        m_gestureRunning = true;
        m_host.gestureRunning = true;
        m_gestureCut = false;
        // Edits noted for an earlier gesture no longer belong to a running one. They remain in
        // m_edited and so stay under the size check.
        m_gestureEdited.clear();
        m_pressCellMode = m_object->m_CellSelMode;
        // Other starts keep the older generation, to match the list index that their release will
        // report.
        if (press) m_host.SetGestureGeneration(m_host.Generation());
    }
    // A gesture the host cut short may leave its record as the last step
    // left it; the record is the host's to correct.
    void BreakGesture() {
        // A record that an earlier, finished step had put in m_edited leaves it too. It returns to
        // the size check when the library next changes its rectangle.
        for (std::uint32_t s : m_gestureEdited) m_edited.erase(s);
        m_gestureEdited.clear();
    }
    void BreakIfHostCut() {
        // The flag is only ever set here and holds until the next StartGesture, so a cut during
        // one move still counts at a release many steps later.
        if (m_host.TakeGestureBreak()) m_gestureCut = true;
    }

    // ---- checks --------------------------------------------------------------------
    void Snapshot() {
        // Keyed by serial rather than address, since a record created during a call may get the
        // address of one deleted in it.
        m_before.clear();
        for (const _APL_REGN* r : m_host.Live())
            m_before[ModelHost::Serial(r)] = Before{GeometryOf(*r), r->mark, r->pTable, r->select};
        m_dcBefore = ModelHost::StateOf(m_dc);
        m_otherBefore = ModelHost::StateOf(m_other);
    }

    void Check(bool dcStateOp) {
        CKelLayoutDraw& o = *m_object;
        if (!dcStateOp) {
            FUZZ_CHECK(ModelHost::Same(m_dcBefore, ModelHost::StateOf(m_dc)),
                       "a call did not give the device context its raster mode, pen and brush back");
            FUZZ_CHECK(ModelHost::Same(m_otherBefore, ModelHost::StateOf(m_other)),
                       "a call from a handler left the second device context changed");
        }

        // The list: every record the host owns exactly once, no cycle.
        if (m_host.Detached()) {
            // After a null head the object has to stay without one, while the host's own list
            // keeps its full length.
            FUZZ_CHECK(o.m_pRegnTop == nullptr, "the object found a head of its own after a null head");
            FUZZ_CHECK(m_host.ListFrom(m_host.Head()).size() == m_host.Live().size(),
                       "the host's list lost records while the object had none");
        } else {
            // Deletions must reach both sides within the call: five records less two leave three
            // in the list and three in Live.
            FUZZ_CHECK(ObjectList().size() == m_host.Live().size(),
                       "the list does not hold every record exactly once");
        }
        m_host.CheckHostBytes();

        // Records the library edited: positive sizes once no gesture runs.
        for (const _APL_REGN* r : m_host.Live()) {
            FUZZ_CHECK(r->del == 0 || r->del == 1, "del holds something other than 0 or 1");
            FUZZ_CHECK(r->select == 0 || r->select == 1, "select holds something other than 0 or 1");
            const auto it = m_before.find(ModelHost::Serial(r));
            // Such a record has no earlier state to compare with, as when a merge makes the host
            // supply one.
            if (it == m_before.end()) continue;  // the host made it during the call
            FUZZ_CHECK(it->second.mark == r->mark && it->second.table == r->pTable,
                       "the library wrote a record's mark or table pointer");
            if (!(it->second.geometry == GeometryOf(*r))) {
                FUZZ_CHECK(!m_paintOnly, "painting changed a record");
                // Membership outlasts the step, so the size stays checked until a gesture is cut.
                // Serials of records deleted since may linger without effect, because the size
                // loop walks live records only.
                m_edited.insert(ModelHost::Serial(r));
                if (m_gestureRunning) m_gestureEdited.insert(ModelHost::Serial(r));
            }
            FUZZ_CHECK(!m_paintOnly || it->second.select == r->select, "painting changed a selection");
        }
        BreakIfHostCut();
        // A width dragged from 20 to -3 passes while the button is down, but fails here if the
        // release leaves it so. Records that only the host has sized are not in the set and may
        // hold anything.
        if (!m_gestureRunning) {
            for (const _APL_REGN* r : m_host.Live())
                if (m_edited.count(ModelHost::Serial(r)) != 0)
                    FUZZ_CHECK(r->cx >= 1 && r->cy >= 1,
                               "a record the library edited has no positive size at rest");
        }

        // The cell selection: host cells, each once.
        std::unordered_set<const _CELL_REGN*> cells;
        for (int i = 0; i < o.m_SelCellArray.GetSize(); ++i) {
            const auto* info = static_cast<const _CELL_INFO*>(o.m_SelCellArray.GetAt(i));
            FUZZ_CHECK(info != nullptr, "a null record in the cell selection");
            FUZZ_CHECK(m_host.OwnsCell(info->pCell), "a selected cell that is not a host cell");
            // Compares the host cells, not the _CELL_INFO records, so two separate records naming
            // one cell fail as well.
            FUZZ_CHECK(cells.insert(info->pCell).second, "a cell selected twice");
        }

        // The edit lines: count lines, then the spare node.
        FUZZ_CHECK(o.m_EditLineCount >= 0, "a negative edit-line count");
        if (o.m_EditLineCount == 0) {
            // Only m_pEditLine must be null here; the top pointer is not looked at, so it may
            // still hold a node.
            FUZZ_CHECK(o.m_pEditLine == nullptr, "an empty edit-line list with a last node");
        } else {
            const _EDIT_LINE* node = o.m_pEditLineTop;
            for (int i = 0; i < o.m_EditLineCount; ++i) {
                FUZZ_CHECK(node != nullptr, "the edit-line list is shorter than its count");
                // With a count of 2 the walk visits the first line, then the second, which must be
                // m_pEditLine, and ends on the spare node tested below.
                if (i == o.m_EditLineCount - 1) FUZZ_CHECK(node == o.m_pEditLine, "m_pEditLine is not the last line");
                node = node->next;
            }
            // The spare node lies one past the count, so a missing one is caught as a null pointer
            // before its fields are read.
            FUZZ_CHECK(node != nullptr && node->x1 == 0 && node->y1 == 0 && node->x2 == 0 && node->y2 == 0,
                       "no blank spare node behind the last edit line");
        }

        const long e = o.m_ErrorCode;
        // Zero means no error; the known codes form one unbroken range between these two
        // constants.
        FUZZ_CHECK(e == 0 || (e >= KEL_ERR_CLIENT_RECT && e <= KEL_ERR_REGION_NO), "an unknown error code");
        FUZZ_CHECK(o.m_ButtonDown == 0 || o.m_ButtonDown == 1, "m_ButtonDown");
        FUZZ_CHECK(o.m_YomiJyunMode == 0 || o.m_YomiJyunMode == 1, "m_YomiJyunMode");
        FUZZ_CHECK(o.m_HitCode >= -1 && o.m_HitCode <= 8, "m_HitCode");
    }

    // A reference shared with m_host, so the input has to outlive the harness.
    FuzzInput& m_in;
    int m_width;
    int m_height;
    KelSurface m_surface;
    // Declared before the contexts and therefore destroyed after them, because a context may still
    // have one of these pens or brushes selected.
    CPen m_hostPens[4];
    CBrush m_hostBrushes[4];
    CDC m_dc;
    CDC m_other;
    ModelHost m_host;
    std::unique_ptr<CKelLayoutDraw> m_object;

    std::unordered_map<std::uint32_t, Before> m_before;
    std::unordered_set<std::uint32_t> m_edited;
    // The records changed while the current gesture runs: what BreakGesture takes back out of
    // m_edited.
    std::unordered_set<std::uint32_t> m_gestureEdited;
    bool m_gestureRunning = false;
    bool m_gestureCut = false;
    bool m_paintOnly = false;  // the step was a paint
    // The cell-selection mode when the gesture opened; a different value at a move or release
    // marks the gesture as cut.
    int m_pressCellMode = 0;
    ModelHost::DcState m_dcBefore{};
    ModelHost::DcState m_otherBefore{};
};

}  // namespace

// The reader and the harness are locals, so no record, object or surface carries over and an input
// replays the same way alone. The reader is declared first because the harness keeps a reference
// to it and still runs its destructor at the end.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    Harness harness(in);
    harness.Run();
    return 0;
}
