// Reading-order numbering through the clicks that the release handler
// delivers: the re-linking of the host's list, the end of the mode, accept
// and cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/KelTestHost.h"

namespace {

// The list as the object holds it, walked from m_pRegnTop. A cycle or a
// record linked twice shows as a repeated entry; the walk stops there.
std::vector<_APL_REGN*> ListOf(const CKelLayoutDraw& o) {
    std::vector<_APL_REGN*> out;
    std::set<_APL_REGN*> seen;
    for (_APL_REGN* p = o.m_pRegnTop; p != nullptr; p = p->next) {
        out.push_back(p);
        if (!seen.insert(p).second) break;
    }
    return out;
}

std::vector<int> Selects(const std::vector<_APL_REGN*>& regions) {
    std::vector<int> out;
    for (const _APL_REGN* r : regions) out.push_back(r->select);
    return out;
}

// Three regions A, B, C side by side on a 64 x 48 view at zoom 1.
class Numbering : public ::testing::Test {
protected:
    void SetUp() override {
        SetupView(o, 64, 48);
        a = host.Add(2, 2, 10, 10);
        b = host.Add(20, 2, 10, 10);
        c = host.Add(40, 2, 10, 10);
    }

    void Start(HWND view) { o.ChangeDispNumberLayout(&dc, view); }
    void Start() { Start(host.Window()); }
    // A numbering click is a release; the press is not part of it.
    void Click(int x, int y) { o.LButtonUpLayout(&dc, 0, CPoint(x, y)); }
    void ClickOn(const _APL_REGN* r) { Click(r->x + r->cx / 2, r->y + r->cy / 2); }

    std::vector<_APL_REGN*> List() const { return ListOf(o); }
    std::vector<UINT> Messages() const { return host.Messages(); }

    KelTestDraw o;
    RecordingHost host{o};
    KelSurface surface{64, 48};
    CDC dc{&surface};
    _APL_REGN* a = nullptr;
    _APL_REGN* b = nullptr;
    _APL_REGN* c = nullptr;
};

using Regions = std::vector<_APL_REGN*>;

TEST_F(Numbering, StartTakesAnUndoPointAndDeselects) {
    a->select = 1;  // as the host left it, marks not drawn
    o.SetLayoutMode(0);
    Start();

    EXPECT_EQ(Messages(), std::vector<UINT>{WM_LAYOUT_UNDO_CREATE});
    EXPECT_EQ(o.GetYomiJyunMode(), 1);
    EXPECT_EQ(o.m_YomiJyunCount, 0);
    EXPECT_EQ(o.GetLayoutMode(), 1);
    EXPECT_EQ(a->select, 0);
    EXPECT_EQ(List(), (Regions{a, b, c}));
}

TEST_F(Numbering, ClickingEveryRegionRelinksTheListAndEndsTheMode) {
    Start();
    host.ClearLog();

    ClickOn(c);
    EXPECT_EQ(List(), (Regions{c, a, b}));
    EXPECT_EQ(o.m_pRegnTop, c);  // the head changed
    EXPECT_EQ(host.Head(), a);   // the host has not been told yet
    EXPECT_EQ(o.m_YomiJyunCount, 1);
    EXPECT_EQ(Selects(List()), (std::vector<int>{1, 0, 0}));
    EXPECT_TRUE(host.log.empty());

    ClickOn(b);
    EXPECT_EQ(List(), (Regions{c, b, a}));
    EXPECT_EQ(o.m_YomiJyunCount, 2);
    EXPECT_EQ(Selects(List()), (std::vector<int>{1, 1, 0}));
    EXPECT_TRUE(host.log.empty());

    ClickOn(a);  // the last one: already in its place
    EXPECT_EQ(List(), (Regions{c, b, a}));
    EXPECT_EQ(o.m_YomiJyunCount, 3);
    ASSERT_EQ(Messages(), std::vector<UINT>{WM_LAYOUT_NUMBER_END});
    EXPECT_EQ(host.log[0].wParam, reinterpret_cast<WPARAM>(c));
    EXPECT_EQ(host.log[0].lParam, 0);
    EXPECT_EQ(host.Head(), c);
    EXPECT_EQ(Selects(List()), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(o.GetYomiJyunMode(), 0);
    EXPECT_EQ(o.GetLayoutMode(), 1);  // the labels stay
}

TEST_F(Numbering, AcceptEarlyKeepsTheOrderReached) {
    Start();
    ClickOn(b);
    host.ClearLog();
    o.OKChangeNumber(&dc);

    EXPECT_EQ(List(), (Regions{b, a, c}));
    ASSERT_EQ(Messages(), std::vector<UINT>{WM_LAYOUT_NUMBER_END});
    EXPECT_EQ(host.log[0].wParam, reinterpret_cast<WPARAM>(b));
    EXPECT_EQ(host.log[0].lParam, 0);
    EXPECT_EQ(Selects(List()), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(o.GetYomiJyunMode(), 0);
}

TEST_F(Numbering, CancelHandsOverTheHeadAndKeepsTheSelection) {
    Start();
    ClickOn(c);
    host.ClearLog();
    o.CancelChangeNumber();

    ASSERT_EQ(Messages(), std::vector<UINT>{WM_LAYOUT_NUMBER_END});
    EXPECT_EQ(host.log[0].wParam, reinterpret_cast<WPARAM>(c));
    EXPECT_EQ(host.log[0].lParam, 1);
    EXPECT_EQ(List(), (Regions{c, a, b}));
    EXPECT_EQ(c->select, 1);
    EXPECT_EQ(o.GetYomiJyunMode(), 0);
    EXPECT_EQ(o.m_YomiJyunCount, 1);
}

TEST_F(Numbering, ClicksThatHitNoUnplacedRegionChangeNothing) {
    Start();
    ClickOn(c);
    host.ClearLog();

    ClickOn(c);      // already placed
    Click(30, 30);   // empty image
    Click(15, 7);    // between A and B

    EXPECT_EQ(List(), (Regions{c, a, b}));
    EXPECT_EQ(o.m_YomiJyunCount, 1);
    EXPECT_EQ(Selects(List()), (std::vector<int>{1, 0, 0}));
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(o.GetYomiJyunMode(), 1);
}

TEST_F(Numbering, TheHitTestIsStrictInImagePixels) {
    // A covers x 2..12 and y 2..12; a hit places it (k becomes 1).
    struct Case {
        int x, y;
        float zoom;
        int scrollX;
        bool hit;
    };
    const Case cases[] = {
        {2, 7, 1.0f, 0, false},  // ix = x: on the left edge
        {3, 7, 1.0f, 0, true},   // ix = x + 1
        {11, 7, 1.0f, 0, true},  // ix = x + cx - 1
        {12, 7, 1.0f, 0, false}, // ix = x + cx
        {7, 2, 1.0f, 0, false},  // on the top edge
        {7, 12, 1.0f, 0, false}, // on the bottom edge
        // zoom 2, scroll 4: ix = trunc((v + 4) / 2)
        {0, 14, 2.0f, 4, false}, // ix = 2
        {3, 14, 2.0f, 4, true},  // ix = 3 (3.5 truncated)
        {19, 14, 2.0f, 4, true}, // ix = 11
        {20, 14, 2.0f, 4, false},// ix = 12
    };
    for (const Case& t : cases) {
        o.SetImageAttr(t.scrollX, 0, 64, 48, t.zoom, 0, 0, 0, 0);
        Start();
        Click(t.x, t.y);
        EXPECT_EQ(o.m_YomiJyunCount, t.hit ? 1 : 0) << t.x << "," << t.y << " zoom " << t.zoom;
        EXPECT_EQ(a->select, t.hit ? 1 : 0) << t.x << "," << t.y << " zoom " << t.zoom;
    }
}

TEST_F(Numbering, TheClickPointIsNotConvertedToLogicalCoordinates) {
    dc.SetWindowOrg(100, 0);  // DPtoLP would move the point off every region
    Start();
    ClickOn(b);
    EXPECT_EQ(List(), (Regions{b, a, c}));
}

TEST_F(Numbering, OverlappingRegionsPlaceTheOneNearerTheHead) {
    _APL_REGN* d = host.Add(22, 4, 20, 20);  // overlaps B and C
    Start();
    Click(26, 8);  // inside B and D
    EXPECT_EQ(List(), (Regions{b, a, c, d}));
    Click(44, 8);  // inside C and D
    EXPECT_EQ(List(), (Regions{b, c, a, d}));
}

TEST_F(Numbering, ListOfOneRegionEndsAtTheFirstClick) {
    KelTestDraw object;
    RecordingHost h{object};
    SetupView(object, 64, 48);
    _APL_REGN* only = h.Add(10, 10, 10, 10);
    object.ChangeDispNumberLayout(&dc, h.Window());
    h.ClearLog();

    object.LButtonUpLayout(&dc, 0, CPoint(15, 15));
    ASSERT_EQ(h.Messages(), std::vector<UINT>{WM_LAYOUT_NUMBER_END});
    EXPECT_EQ(h.log[0].wParam, reinterpret_cast<WPARAM>(only));
    EXPECT_EQ(h.log[0].lParam, 0);
    EXPECT_EQ(object.GetYomiJyunMode(), 0);
    EXPECT_EQ(only->select, 0);
    EXPECT_EQ(only->next, nullptr);
    EXPECT_EQ(object.m_pRegnTop, only);
}

TEST_F(Numbering, EmptyListNeverEndsByItself) {
    KelTestDraw object;
    RecordingHost h{object};
    SetupView(object, 64, 48);
    object.ChangeDispNumberLayout(&dc, h.Window());
    object.LButtonUpLayout(&dc, 0, CPoint(15, 15));
    object.LButtonUpLayout(&dc, 0, CPoint(0, 0));

    EXPECT_EQ(h.Messages(), std::vector<UINT>{WM_LAYOUT_UNDO_CREATE});
    EXPECT_EQ(object.GetYomiJyunMode(), 1);
    EXPECT_EQ(object.m_pRegnTop, nullptr);
}

TEST_F(Numbering, StartingAgainCountsFromTheCurrentOrder) {
    Start();
    ClickOn(c);
    host.ClearLog();

    Start();
    EXPECT_EQ(Messages(), std::vector<UINT>{WM_LAYOUT_UNDO_CREATE});
    EXPECT_EQ(o.m_YomiJyunCount, 0);
    EXPECT_EQ(Selects(List()), (std::vector<int>{0, 0, 0}));

    ClickOn(b);  // first again, ahead of C
    EXPECT_EQ(List(), (Regions{b, c, a}));
    EXPECT_EQ(o.m_pRegnTop, b);
}

TEST_F(Numbering, AcceptAndCancelWithoutNumbering) {
    b->select = 1;
    o.OKChangeNumber(&dc);
    o.CancelChangeNumber();

    ASSERT_EQ(Messages(), (std::vector<UINT>{WM_LAYOUT_NUMBER_END, WM_LAYOUT_NUMBER_END}));
    EXPECT_EQ(host.log[0].wParam, reinterpret_cast<WPARAM>(a));
    EXPECT_EQ(host.log[0].lParam, 0);
    EXPECT_EQ(host.log[1].wParam, reinterpret_cast<WPARAM>(a));
    EXPECT_EQ(host.log[1].lParam, 1);
    EXPECT_EQ(b->select, 0);
    EXPECT_EQ(List(), (Regions{a, b, c}));
    EXPECT_EQ(o.GetYomiJyunMode(), 0);
}

TEST_F(Numbering, NullViewWindowStillNumbersAndEndsSilently) {
    Start(nullptr);
    EXPECT_EQ(o.m_hDrawView, nullptr);
    EXPECT_EQ(o.GetYomiJyunMode(), 1);
    ClickOn(c);
    ClickOn(a);
    o.CancelChangeNumber();
    EXPECT_EQ(o.GetYomiJyunMode(), 0);
    EXPECT_EQ(List(), (Regions{c, a, b}));

    Start(nullptr);
    ClickOn(b);
    ClickOn(a);
    ClickOn(c);  // the last one ends the mode
    EXPECT_EQ(o.GetYomiJyunMode(), 0);
    EXPECT_EQ(List(), (Regions{b, a, c}));
    EXPECT_EQ(Selects(List()), (std::vector<int>{0, 0, 0}));
    EXPECT_TRUE(host.log.empty());
}

TEST_F(Numbering, CellSelectionModeAnswersAsASpecialMode) {
    EXPECT_EQ(o.GetYomiJyunMode(), 0);
    o.m_CellSelMode = 1;
    EXPECT_EQ(o.GetYomiJyunMode(), 1);
    o.m_CellSelMode = 2;  // only 1 counts
    EXPECT_EQ(o.GetYomiJyunMode(), 0);
}

TEST_F(Numbering, NullDeviceContextDoesNothing) {
    o.ChangeDispNumberLayout(nullptr, host.Window());
    EXPECT_EQ(o.GetYomiJyunMode(), 0);
    Start();
    o.KelChNumModeClick(CPoint(45, 7), nullptr);
    o.OKChangeNumber(nullptr);
    EXPECT_EQ(o.GetYomiJyunMode(), 1);
    EXPECT_EQ(List(), (Regions{a, b, c}));
    EXPECT_EQ(Messages(), std::vector<UINT>{WM_LAYOUT_UNDO_CREATE});
}

// Clicks, accepts, cancels and restarts in a seeded random order, against a
// model of the list: after every step the list holds every record exactly
// once, in the model's order, and the host is handed the head at every end.
TEST(NumberingSequence, RandomStepsNeverBreakTheList) {
    constexpr int kWidth = 120, kHeight = 80;
    KelTestDraw o;
    RecordingHost host{o};
    SetupView(o, kWidth, kHeight);
    KelSurface surface{kWidth, kHeight};
    CDC dc{&surface};

    // A grid of regions, plus two that overlap their neighbours.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) host.Add(4 + col * 28, 4 + row * 36, 20, 24);
    host.Add(16, 14, 24, 12);
    host.Add(50, 50, 30, 20);

    std::vector<_APL_REGN*> model = host.Regions();
    const std::set<_APL_REGN*> all(model.begin(), model.end());
    const int n = static_cast<int>(model.size());
    bool on = false;
    int k = 0;
    int moves = 0, endsByClick = 0, accepts = 0, cancels = 0;

    std::mt19937 rng(20240611u);
    auto pick = [&](int limit) { return static_cast<int>(rng() % static_cast<unsigned>(limit)); };

    for (int step = 0; step < 600; ++step) {
        std::string what;
        // Mostly clicks, so that some numberings run to their end.
        const int op = on ? pick(40) : 39;
        host.ClearLog();
        if (op < 37) {
            // Most clicks aim at a region's centre, the others anywhere.
            int x = pick(kWidth), y = pick(kHeight);
            if (op < 28) {
                const _APL_REGN* r = model[static_cast<std::size_t>(pick(n))];
                x = r->x + r->cx / 2;
                y = r->y + r->cy / 2;
            }
            what = "click " + std::to_string(x) + "," + std::to_string(y);
            o.LButtonUpLayout(&dc, 0, CPoint(x, y));
            for (int i = k; i < n; ++i) {
                const _APL_REGN* r = model[static_cast<std::size_t>(i)];
                if (r->x < x && x < r->x + r->cx && r->y < y && y < r->y + r->cy) {
                    if (i != k) ++moves;
                    std::rotate(model.begin() + k, model.begin() + i, model.begin() + i + 1);
                    ++k;
                    if (k == n) {
                        on = false;
                        ++endsByClick;
                    }
                    break;
                }
            }
            const bool ended = !on && k == n;
            EXPECT_EQ(host.Messages().empty(), !ended) << step << ": " << what;
        } else if (op == 37) {
            what = "accept";
            o.OKChangeNumber(&dc);
            on = false;
            ++accepts;
        } else if (op == 38) {
            what = "cancel";
            o.CancelChangeNumber();
            on = false;
            ++cancels;
        } else {
            what = "start";
            o.ChangeDispNumberLayout(&dc, host.Window());
            on = true;
            k = 0;
        }

        const std::vector<_APL_REGN*> list = ListOf(o);
        ASSERT_EQ(list, model) << step << ": " << what;
        ASSERT_EQ(std::set<_APL_REGN*>(list.begin(), list.end()), all) << step << ": " << what;
        ASSERT_EQ(o.GetYomiJyunMode(), on ? 1 : 0) << step << ": " << what;
        if (on) {
            ASSERT_EQ(o.m_YomiJyunCount, k) << step << ": " << what;
        }
        if (!host.log.empty() && host.log.back().message == WM_LAYOUT_NUMBER_END) {
            EXPECT_EQ(host.Head(), o.m_pRegnTop) << step << ": " << what;
            EXPECT_EQ(host.Regions(), model) << step << ": " << what;
        }
        // The placed records, and only those, are selected while numbering.
        for (int i = 0; on && i < n; ++i)
            ASSERT_EQ(model[static_cast<std::size_t>(i)]->select != 0, i < k) << step << ": " << what;
    }
    // The walk went through every kind of end, and moved records for real.
    EXPECT_GT(moves, 0);
    EXPECT_GT(endsByClick, 0);
    EXPECT_GT(accepts, 0);
    EXPECT_GT(cancels, 0);
}

}  // namespace
