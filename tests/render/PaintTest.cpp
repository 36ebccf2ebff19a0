// Layout painting: colour classes, class pens, selection marks and DrawLayout.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/KelTestHost.h"

namespace {

constexpr COLORREF kYellow = 0x00FFFF;

COLORREF ClassColour(int n) { return kTestClassColours[n]; }

// NOT(pixel XOR colour) over l <= x < r, t <= y < b: how a shape drawn under
// R2_NOTXORPEN changes the surface.
void NotXorFill(KelSurface& s, const RECT& r, COLORREF c) {
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (x >= 0 && y >= 0 && x < s.Width() && y < s.Height())
                s.SetPixel(x, y, ~(s.GetPixel(x, y) ^ c) & 0xFFFFFF);
}

// Pixels on the one-pixel outline along the inside of r.
bool OnOutline(const RECT& r, int x, int y) {
    const bool inX = x >= r.left && x < r.right;
    const bool inY = y >= r.top && y < r.bottom;
    return (inX && (y == r.top || y == r.bottom - 1)) || (inY && (x == r.left || x == r.right - 1));
}

// Every pixel on the outline of r has colour c, every other pixel of the
// surface is white.
void ExpectOnlyOutline(const KelSurface& s, const RECT& r, COLORREF c) {
    int wrong = 0;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) {
            const COLORREF want = OnOutline(r, x, y) ? c : kWhite;
            if (s.GetPixel(x, y) != want && wrong++ < 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex
                              << s.GetPixel(x, y) << ", want " << want;
        }
    EXPECT_EQ(wrong, 0);
}

int CountDifferences(const KelSurface& a, const KelSurface& b) {
    int n = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) n += a.GetPixel(x, y) != b.GetPixel(x, y);
    return n;
}

// The marks of the frame (100, 50, 200, 90): eight 5 x 5 handles and eight
// three-pixel bars, each covered wholly by the width-3 inside-frame pen.
const RECT kMarkRects[16] = {
    {98, 48, 103, 53},   {198, 48, 203, 53},  {98, 88, 103, 93},   {198, 88, 203, 93},
    {148, 48, 153, 53},  {148, 88, 153, 93},  {98, 68, 103, 73},   {198, 68, 203, 73},
    {102, 49, 148, 52},  {152, 49, 198, 52},  {102, 89, 148, 92},  {152, 89, 198, 92},
    {99, 52, 102, 68},   {99, 72, 102, 88},   {199, 52, 202, 68},  {199, 72, 202, 88},
};

KelSurface MarksModel(int w, int h, COLORREF c) {
    KelSurface s(w, h);
    for (const RECT& r : kMarkRects) NotXorFill(s, r, c);
    return s;
}

class PaintTest : public ::testing::Test {
protected:
    void Use(int w, int h) {
        surface = KelSurface(w, h);
        SetupView(o, w, h);
    }
    void Paint() { o.DrawLayout(&dc); }

    KelTestDraw o;
    RecordingHost host{o};
    KelSurface surface{64, 48};
    CDC dc{&surface};

    void SetUp() override { SetupView(o, 64, 48); }
};

}  // namespace

TEST_F(PaintTest, ColourClassesFromKindAndFlags) {
    struct Case {
        short kind, subKind;
        int colourFlag, colourClass;
    };
    const Case cases[] = {
        {1, 0, 0, 0}, {1, 2, 0, 1}, {1, 0, 1, 2}, {1, 2, 1, 2},  // the flag is tested first
        {1, 3, 2, 0}, {2, 0, 0, 3}, {2, 2, 1, 3}, {3, 0, 0, 4},
        {5, 0, 0, 6}, {0, 0, 0, 5}, {4, 0, 0, 5}, {6, 2, 1, 5},
        {-1, 0, 0, 5}, {32767, 0, 0, 5},
    };
    for (const Case& c : cases) {
        _APL_REGN r{};
        r.attr.kind = c.kind;
        r.attr.subKind = c.subKind;
        r.attr.colourFlag = c.colourFlag;
        EXPECT_EQ(o.KelGetNumberFromDlgAttr(&r), c.colourClass)
            << "kind " << c.kind << " subKind " << c.subKind << " flag " << c.colourFlag;
    }
    EXPECT_EQ(o.KelGetNumberFromDlgAttr(nullptr), -1);
}

TEST_F(PaintTest, CreatePenColorReadsSeven32BitColours) {
    KelTestDraw fresh;
    fresh.m_PenColor[7] = 0x123456;
    // Exactly seven COLORREFs, whatever width long has.
    const COLORREF colours[7] = {0x010203, 0x040506, 0x070809, 0x0A0B0C,
                                 0x0D0E0F, 0x101112, 0x131415};
    fresh.CreatePenColor(reinterpret_cast<long*>(const_cast<COLORREF*>(colours)));
    for (int n = 0; n < 7; ++n) {
        EXPECT_EQ(fresh.m_PenColor[n], colours[n]);
        ASSERT_NE(fresh.m_Pen[n].GetSafeHandle(), nullptr);
        EXPECT_EQ(fresh.m_Pen[n].Style(), PS_INSIDEFRAME);
        EXPECT_EQ(fresh.m_Pen[n].PenWidth(), 3);
        EXPECT_EQ(fresh.m_Pen[n].Color(), colours[n]);
    }
    EXPECT_EQ(fresh.m_PenColor[7], 0x123456u);
    EXPECT_EQ(fresh.m_Pen[7].GetSafeHandle(), nullptr);

    // Given again, the pens are replaced; a null pointer changes nothing.
    const COLORREF other[7] = {1, 2, 3, 4, 5, 6, 7};
    fresh.CreatePenColor(reinterpret_cast<long*>(const_cast<COLORREF*>(other)));
    fresh.CreatePenColor(nullptr);
    EXPECT_EQ(fresh.m_PenColor[6], 7u);
    EXPECT_EQ(fresh.m_Pen[6].Color(), 7u);
}

TEST_F(PaintTest, SelectionMarksOfOneFrame) {
    Use(240, 120);
    const int previous = dc.SetROP2(R2_NOTXORPEN);
    dc.SelectObject(&o.m_Pen[4]);
    o.KelDrawSelectedOneRegion(&dc, CRect(100, 50, 200, 90), 4);
    const COLORREF c = ClassColour(4);

    EXPECT_EQ(surface, MarksModel(240, 120, c));
    // Handle centres, and the top-left bar where no handle covers it.
    const POINT centres[8] = {{100, 50}, {200, 50}, {100, 90}, {200, 90},
                              {150, 50}, {150, 90}, {100, 70}, {200, 70}};
    for (const POINT& p : centres) EXPECT_EQ(surface.GetPixel(p.x, p.y), c) << p.x << "," << p.y;
    EXPECT_EQ(surface.GetPixel(103, 49), c);
    EXPECT_EQ(surface.GetPixel(147, 51), c);
    EXPECT_EQ(surface.GetPixel(120, 48), kWhite);  // above the bar
    EXPECT_EQ(surface.GetPixel(120, 52), kWhite);  // below it
    EXPECT_EQ(surface.GetPixel(102, 50), kWhite);  // bar over handle: inverted twice
    EXPECT_EQ(surface.GetPixel(150, 70), kWhite);  // the inside is untouched

    // The helpers leave the raster mode, pen and brush alone; drawn again
    // with the same frame, the marks vanish.
    EXPECT_EQ(dc.GetROP2(), R2_NOTXORPEN);
    EXPECT_EQ(dc.GetCurrentPen(), &o.m_Pen[4]);
    CBrush* brush = dc.GetCurrentBrush();
    o.KelDrawSelectedOneRegion(&dc, CRect(100, 50, 200, 90), 4);
    EXPECT_EQ(dc.GetCurrentBrush(), brush);
    EXPECT_EQ(surface, KelSurface(240, 120));
    dc.SetROP2(previous);

    o.KelDrawSelectedOneRegion(nullptr, CRect(100, 50, 200, 90), 4);  // no crash
    o.KelDrawOneRect(nullptr, 10, 10);
}

TEST_F(PaintTest, SelectedRegionIsPaintedAsItsMarks) {
    Use(240, 120);
    _APL_REGN* r = host.Add(101, 51, 98, 38, 3);  // view frame (100, 50, 200, 90)
    r->select = 1;
    Paint();
    EXPECT_EQ(surface, MarksModel(240, 120, ClassColour(4)));
}

TEST_F(PaintTest, UnselectedRegionsAreFramedOnePixelOutside) {
    struct Case {
        const char* what;
        int x, y, cx, cy;
        RECT frame;
    };
    const Case cases[] = {
        {"plain", 10, 10, 20, 15, {9, 9, 31, 26}},
        {"negative cx: framed over x + cx .. x", 30, 10, -20, 15, {9, 9, 31, 26}},
        {"negative cy", 10, 25, 20, -15, {9, 9, 31, 26}},
        {"at the image's corner: left and top pulled to 1", 0, 0, 10, 10, {1, 1, 11, 11}},
        {"past the image: right and bottom at the client edge - 1", 50, 40, 30, 30,
         {49, 39, 63, 47}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KelTestDraw obj;
        RecordingHost h(obj);
        SetupView(obj, 64, 48);
        h.Add(c.x, c.y, c.cx, c.cy, 5);  // class 6
        KelSurface s(64, 48);
        CDC d(&s);
        obj.DrawLayout(&d);
        ExpectOnlyOutline(s, c.frame, ClassColour(6));
    }
}

TEST_F(PaintTest, EmptyClientRectDrawsNothing) {
    host.Add(10, 10, 20, 15);
    o.m_ClientRect = RECT{5, 5, 5, 40};
    dc.SetROP2(R2_MASKPEN);
    Paint();
    EXPECT_EQ(o.GetErrorLayout(), KEL_ERR_CLIENT_RECT);
    EXPECT_EQ(dc.GetROP2(), R2_MASKPEN);
    EXPECT_EQ(surface, KelSurface(64, 48));

    o.m_ClientRect = RECT{0, 0, 64, 48};
    o.DrawLayout(nullptr);  // no crash
}

TEST_F(PaintTest, DeviceContextGivenBackAfterEveryStep) {
    _APL_REGN* a = host.Add(5, 5, 20, 15, 2);
    host.AddTable(a, 2, 2);
    a->select = 1;
    host.Add(30, 10, 20, 20, 2);
    host.AddTable(host.Regions()[1], 1, 2);
    o.m_DragFlag = 1;
    o.m_DragRect = RECT{2, 2, 40, 40};
    o.SetLayoutMode(1);

    CPen hostPen(PS_SOLID, 1, 0x00FF00);
    CBrush hostBrush(0x0000FF);
    dc.SelectObject(&hostPen);
    dc.SelectObject(&hostBrush);
    dc.SetROP2(R2_MASKPEN);
    Paint();
    EXPECT_EQ(dc.GetROP2(), R2_MASKPEN);
    EXPECT_EQ(dc.GetCurrentPen(), &hostPen);
    EXPECT_EQ(dc.GetCurrentBrush(), &hostBrush);
    EXPECT_NE(surface, KelSurface(64, 48));
}

namespace {

// Three regions whose frames cross: A (class 0), B (class 4), C (class 5).
struct Crossing {
    _APL_REGN* a;
    _APL_REGN* b;
    _APL_REGN* c;
};
Crossing AddCrossing(RecordingHost& host) {
    Crossing k;
    k.a = host.Add(5, 5, 30, 20, 1);   // frame (4, 4, 36, 26)
    k.b = host.Add(10, 8, 30, 25, 3);  // frame (9, 7, 41, 34)
    k.c = host.Add(2, 15, 50, 20, 4);  // frame (1, 14, 53, 36)
    return k;
}

}  // namespace

TEST_F(PaintTest, PlainOrderPaintsTheListHeadFirst) {
    AddCrossing(host);
    Paint();
    // A's right edge crosses B's top edge: B, drawn later, wins.
    EXPECT_EQ(surface.GetPixel(35, 7), ClassColour(4));
    // C's top edge crosses A's left and right edges and B's left edge.
    EXPECT_EQ(surface.GetPixel(4, 14), ClassColour(5));
    EXPECT_EQ(surface.GetPixel(9, 14), ClassColour(5));
    // No labels: the inside of A's corner stays white.
    EXPECT_EQ(surface.GetPixel(6, 6), kWhite);
}

TEST_F(PaintTest, NumberingDisplayPaintsLastPositionFirstWithLabels) {
    AddCrossing(host);
    o.SetLayoutMode(1);
    dc.SetBkColor(kYellow);
    dc.SetTextColor(kYellow);  // the label is a plain yellow box
    Paint();
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    ASSERT_GT(tm.tmAveCharWidth, 2);
    ASSERT_GT(tm.tmHeight, 2);

    // C, B, A: the head of the list is drawn last and wins every crossing.
    EXPECT_EQ(surface.GetPixel(35, 7), ClassColour(0));
    EXPECT_EQ(surface.GetPixel(4, 14), ClassColour(0));
    // A's label box (5, 5, 4 + 4w, 4 + h) is painted over B's frame lines.
    const int right = 4 + 4 * tm.tmAveCharWidth, bottom = 4 + tm.tmHeight;
    EXPECT_EQ(surface.GetPixel(9, 10), kYellow);
    EXPECT_EQ(surface.GetPixel(right - 1, 7), kYellow);
    EXPECT_EQ(surface.GetPixel(5, 5), kYellow);
    EXPECT_EQ(surface.GetPixel(right - 1, bottom - 1), kYellow);
    EXPECT_EQ(surface.GetPixel(right, 5), kWhite);    // right of the box
    EXPECT_EQ(surface.GetPixel(20, 4), ClassColour(0));  // the frame itself is not covered
    // C's label lies under A's left edge: the frame is drawn after the label.
    EXPECT_EQ(surface.GetPixel(4, 20), ClassColour(0));
    EXPECT_EQ(surface.GetPixel(3, 20), kYellow);

    // The numbering mode of the reading order shows the same picture.
    KelTestDraw other;
    RecordingHost otherHost(other);
    SetupView(other, 64, 48);
    AddCrossing(otherHost);
    other.m_YomiJyunMode = 1;
    KelSurface s(64, 48);
    CDC d(&s);
    d.SetBkColor(kYellow);
    d.SetTextColor(kYellow);
    other.DrawLayout(&d);
    EXPECT_EQ(s, surface);
}

namespace {

// What ExtTextOut shows for a text in the label box of a frame's corner.
KelSurface LabelAlone(int w, int h, const RECT& frame, const char* text) {
    KelSurface s(w, h);
    CDC d(&s);
    d.SetBkColor(kYellow);
    TEXTMETRIC tm{};
    d.GetTextMetrics(&tm);
    const CRect box(frame.left + 1, frame.top + 1, frame.left + 4 * tm.tmAveCharWidth,
                    frame.top + tm.tmHeight);
    d.ExtTextOut(box.left, box.top, ETO_OPAQUE | ETO_CLIPPED, &box, text,
                 static_cast<UINT>(std::strlen(text)), nullptr);
    return s;
}

// The pixels of the label box of frame in s.
std::vector<COLORREF> BoxPixels(const KelSurface& s, const RECT& frame) {
    TEXTMETRIC tm{};
    KelSurface probe(1, 1);
    CDC(&probe).GetTextMetrics(&tm);
    std::vector<COLORREF> out;
    for (int y = frame.top + 1; y < frame.top + tm.tmHeight; ++y)
        for (int x = frame.left + 1; x < frame.left + 4 * tm.tmAveCharWidth; ++x)
            out.push_back(s.GetPixel(x, y));
    return out;
}

}  // namespace

TEST_F(PaintTest, LabelsShowTheFirstFourCharactersOfThePosition) {
    // One lone region per label under test, at the list position that gives
    // the label; every other region sits far away in the bottom corner.
    Use(160, 48);
    o.SetLayoutMode(1);
    dc.SetBkColor(kYellow);
    const int lone[] = {0, 2, 9, 1233};
    const RECT frames[] = {{4, 4, 36, 26}, {44, 4, 76, 26}, {84, 4, 116, 26}, {124, 4, 156, 26}};
    const char* texts[] = {" 1  ", " 3  ", " 10 ", " 123"};
    int k = 0;
    for (int i = 0; i <= 1233; ++i) {
        if (k < 4 && i == lone[k]) {
            host.Add(frames[k].left + 1, 5, 30, 20, 1);
            ++k;
        } else {
            host.Add(140, 40, 2, 2, 1);
        }
    }
    Paint();
    for (int j = 0; j < 4; ++j) {
        SCOPED_TRACE(texts[j]);
        EXPECT_EQ(BoxPixels(surface, frames[j]), BoxPixels(LabelAlone(160, 48, frames[j], texts[j]), frames[j]));
    }
    // The position matters: label 1 does not look like label 3.
    EXPECT_NE(BoxPixels(LabelAlone(160, 48, frames[0], " 1  "), frames[0]),
              BoxPixels(LabelAlone(160, 48, frames[0], " 3  "), frames[0]));
}

TEST_F(PaintTest, LayoutModeTwoPaintsPlainOrderWithoutLabels) {
    AddCrossing(host);
    dc.SetBkColor(kYellow);
    Paint();
    const KelSurface plain = surface;

    surface.Fill(kWhite);
    o.SetLayoutMode(2);
    EXPECT_EQ(o.GetErrorLayout(), KEL_ERR_LAYOUT_MODE);
    Paint();
    EXPECT_EQ(surface, plain);
}

TEST_F(PaintTest, SecondPaintingRemovesMarksAndBandButKeepsFrames) {
    host.Add(5, 5, 20, 15, 1);                     // unselected, frame (4, 4, 26, 21)
    host.Add(35, 10, 20, 20, 3)->select = 1;       // marks
    o.m_DragFlag = 1;
    o.m_DragRect = RECT{2, 30, 30, 45};            // band
    Paint();
    const KelSurface once = surface;
    // The band's outline and the marks are there after one painting.
    int bandPixels = 0;
    for (int x = 2; x < 30; ++x) bandPixels += once.GetPixel(x, 44) != kWhite;
    EXPECT_GT(bandPixels, 0);
    EXPECT_EQ(once.GetPixel(34, 9), ClassColour(4));  // the top-left handle's centre

    Paint();
    KelTestDraw framesOnly;
    RecordingHost h(framesOnly);
    SetupView(framesOnly, 64, 48);
    h.Add(5, 5, 20, 15, 1);
    KelSurface expect(64, 48);
    CDC d(&expect);
    framesOnly.DrawLayout(&d);
    EXPECT_EQ(surface, expect);
}

TEST_F(PaintTest, EmptyListDrawsOnlyTheBand) {
    o.m_DragRect = RECT{10, 10, 30, 30};
    Paint();
    EXPECT_EQ(surface, KelSurface(64, 48));
    o.m_DragFlag = 1;
    Paint();
    EXPECT_GT(CountDifferences(surface, KelSurface(64, 48)), 0);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            if (!OnOutline(o.m_DragRect, x, y)) {
                ASSERT_EQ(surface.GetPixel(x, y), kWhite) << x << "," << y;
            }
}

namespace {

// A table region at (10, 10, 20, 10) with two cells side by side; its view
// frame is (9, 9, 31, 21) and the grid starts at the frame's corner.
_APL_REGN* AddTwoCellTable(RecordingHost& host, short kind) {
    _APL_REGN* r = host.Add(10, 10, 20, 10, kind);
    host.AddTable(r, 1, 2, {{0, 0, 10, 10}, {10, 0, 10, 10}});
    return r;
}

}  // namespace

TEST_F(PaintTest, TableRegionsGetTheirGrid) {
    const COLORREF table = ClassColour(3);
    {
        SCOPED_TRACE("unselected table: frame, then grid");
        AddTwoCellTable(host, 2);
        Paint();
        // The inner edge between the cells: x = 9 + 10 = 19, rows 9..17.
        for (int y = 9; y <= 17; ++y) EXPECT_EQ(surface.GetPixel(19, y), table) << y;
        EXPECT_EQ(surface.GetPixel(14, 15), kWhite);
        // The grid's bottom edge at y = 19 lies inside the frame.
        EXPECT_EQ(surface.GetPixel(14, 19), table);
    }
    {
        SCOPED_TRACE("selected table: marks, then grid");
        KelTestDraw obj;
        RecordingHost h(obj);
        SetupView(obj, 64, 48);
        AddTwoCellTable(h, 2)->select = 1;
        KelSurface s(64, 48);
        CDC d(&s);
        obj.DrawLayout(&d);
        for (int y = 10; y <= 17; ++y) EXPECT_EQ(s.GetPixel(19, y), table) << y;
        // (12, 9) lies on the top-left bar once: the grid's top edge, copied
        // after the marks, keeps the table colour there (drawn before them,
        // the bar would have inverted it back to white).
        EXPECT_EQ(s.GetPixel(12, 9), table);
        EXPECT_EQ(s.GetPixel(14, 15), kWhite);
    }
    {
        SCOPED_TRACE("a region of another class gets no grid, table data or not");
        KelTestDraw obj;
        RecordingHost h(obj);
        SetupView(obj, 64, 48);
        AddTwoCellTable(h, 1);
        KelSurface s(64, 48);
        CDC d(&s);
        obj.DrawLayout(&d);
        ExpectOnlyOutline(s, RECT{9, 9, 31, 21}, ClassColour(0));
    }
}

TEST_F(PaintTest, TableWithoutCellsIsOnlyFramed) {
    _APL_REGN* r = host.Add(10, 10, 20, 10, 2);
    _TABLE_INFO* t = host.AddTable(r, 0, 0);
    t->rows = 3;
    t->cols = 2;  // counts without a cell array
    Paint();
    ExpectOnlyOutline(surface, RECT{9, 9, 31, 21}, ClassColour(3));
}

TEST_F(PaintTest, ExtremeHostValuesStayDefined) {
    _APL_REGN* a = host.Add(32767, -32768, -32768, 32767, 2);
    host.AddTable(a, 1, 1, {{-32768, 32767, 32767, -32768}});
    host.Add(-32768, 32767, 32767, -32768, 1)->select = 1;
    o.SetLayoutMode(1);
    o.m_ClientRect = RECT{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    o.m_DibShowCx = INT_MIN;
    o.m_DibShowCy = INT_MAX;
    for (float zoom : {4.0f, 1e30f, -1e30f}) {
        o.m_Zoom = zoom;
        o.m_ScrollX = INT_MAX;
        o.m_ScrollY = INT_MIN;
        Paint();
    }
    dc.SetROP2(R2_NOTXORPEN);
    o.KelDrawSelectedOneRegion(&dc, CRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), 0);
    o.KelDrawSelectedOneRegion(&dc, CRect(INT_MAX, INT_MAX, INT_MIN, INT_MIN), 6);
    const KelSurface before = surface;
    o.KelDrawSelectedOneRegion(&dc, CRect(5, 5, 30, 30), 7);  // no such class: nothing
    o.KelDrawSelectedOneRegion(&dc, CRect(5, 5, 30, 30), -1);
    EXPECT_EQ(surface, before);
    o.KelDrawOneRect(&dc, INT_MIN, INT_MAX);
    EXPECT_EQ(dc.GetROP2(), R2_NOTXORPEN);
}

TEST_F(PaintTest, CellHighlightComesLast) {
    host.Add(5, 5, 30, 20, 1);
    auto* cell = new _CELL_INFO{};  // the object owns the selected cells
    cell->left = 10;
    cell->top = 3;
    cell->right = 20;
    cell->bottom = 12;
    o.m_SelCellArray.Add(cell);

    Paint();  // cell-selection mode off: no highlight
    KelSurface expect(64, 48);
    CDC d(&expect);
    o.DrawLayout(&d);
    EXPECT_EQ(surface, expect);

    // On: the highlight is laid over the finished picture, frame included.
    const KelSurface noHighlight = expect;
    o.m_CellSelMode = 1;
    surface.Fill(kWhite);
    Paint();
    o.SelectCell(&d);
    EXPECT_NE(expect, noHighlight);
    EXPECT_EQ(surface, expect);
}
