// The edit commands: delete the selection, delete everything, merge the
// selection, count the selection; the messages the host receives for each,
// with the select/del marks it sees while handling them.
#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "support/KelTestHost.h"

namespace {

using Marks = std::vector<std::pair<int, int>>;  // (select, del) per record

const std::vector<UINT> kUndoThenDelete = {WM_LAYOUT_UNDO_CREATE, WM_LAYOUT_DELETE};

class Commands : public ::testing::Test {
protected:
    void SetUp() override { SetupView(o, 64, 48); }

    const LoggedMessage& Logged(UINT message) {
        for (const LoggedMessage& m : host.log)
            if (m.message == message) return m;
        ADD_FAILURE() << "message " << message << " not sent";
        static const LoggedMessage none;
        return none;
    }

    KelTestDraw o;
    RecordingHost host{o};
    KelSurface surface{64, 48};
    CDC dc{&surface};
};

// ---- merge -----------------------------------------------------------------

TEST_F(Commands, MergeDeletesTheSelectionAndAppendsItsBoundingBox) {
    _APL_REGN* a = host.Add(10, 10, 20, 20);
    host.Add(35, 2, 4, 4);  // unselected, lies between: stays
    _APL_REGN* b = host.Add(50, 40, 10, 30);
    a->select = 1;
    b->select = 1;

    EXPECT_EQ(o.MargeSelectLayout(&dc), 1);

    const std::vector<UINT> expected = {WM_LAYOUT_UNDO_CREATE, WM_LAYOUT_DELETE, WM_LAYOUT_APPEND};
    EXPECT_EQ(host.Messages(), expected);
    // The undo point is taken with the marks already set, and the host
    // deletes exactly the records that were selected.
    const Marks marked = {{0, 1}, {0, 0}, {0, 1}};
    EXPECT_EQ(Logged(WM_LAYOUT_UNDO_CREATE).selectDel, marked);
    EXPECT_EQ(Logged(WM_LAYOUT_DELETE).selectDel, marked);
    const _APPEND_INFO& box = Logged(WM_LAYOUT_APPEND).append;
    EXPECT_EQ(box.x, 10);
    EXPECT_EQ(box.y, 10);
    EXPECT_EQ(box.cx, 50);
    EXPECT_EQ(box.cy, 60);

    // The host freed the head record; the object walks the list it handed
    // over: the untouched region, then the merged one.
    ASSERT_EQ(host.Count(), 2);
    EXPECT_EQ(o.m_pRegnTop, host.Head());
    EXPECT_EQ(host.Regions()[1]->x, 10);
    EXPECT_EQ(host.Regions()[1]->cy, 60);

    // The repaint came after the append: the merged region's frame lies one
    // pixel outside it, in its class colour.
    EXPECT_EQ(surface.GetPixel(9, 30), kTestClassColours[0]);
    EXPECT_EQ(surface.GetPixel(30, 9), kTestClassColours[0]);
}

TEST_F(Commands, MergeNeedsTwoSelectedRegions) {
    _APL_REGN* a = host.Add(10, 10, 20, 20);
    host.Add(40, 10, 10, 10);
    o.m_DragFlag = 1;

    EXPECT_EQ(o.MargeSelectLayout(&dc), 0);  // none selected
    a->select = 1;
    EXPECT_EQ(o.MargeSelectLayout(&dc), 0);  // one selected

    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(host.Count(), 2);
    EXPECT_EQ(a->select, 1);
    EXPECT_EQ(a->del, 0);
    EXPECT_EQ(o.m_DragFlag, 1);
    EXPECT_EQ(surface, KelSurface(64, 48));  // nothing drawn
}

TEST_F(Commands, MergeBoxStartsFromFixedMinimaAndMaxima) {
    // The minima start at 10000 and the maxima at 0, so regions beyond 10000
    // or before 0 pull the box towards those values.
    struct Case {
        const char* what;
        std::vector<std::array<int, 4>> regions;
        _APPEND_INFO box;
    };
    const std::vector<Case> cases = {
        {"beyond 10000", {{12000, 11000, 100, 50}, {12500, 11200, 100, 100}}, {10000, 10000, 2600, 1300}},
        {"only x beyond", {{10500, 5, 10, 10}, {10600, 30, 10, 10}}, {10000, 5, 610, 35}},
        {"before 0", {{-50, -20, 30, 10}, {-10, -5, 5, 3}}, {-50, -20, 50, 20}},
    };
    for (const Case& c : cases) {
        KelTestDraw object;
        RecordingHost h{object};
        SetupView(object, 64, 48);
        for (const auto& r : c.regions) h.Add(r[0], r[1], r[2], r[3])->select = 1;

        EXPECT_EQ(object.MargeSelectLayout(&dc), 1) << c.what;
        const std::vector<UINT> expected = {WM_LAYOUT_UNDO_CREATE, WM_LAYOUT_DELETE, WM_LAYOUT_APPEND};
        ASSERT_EQ(h.Messages(), expected) << c.what;
        const _APPEND_INFO& box = h.log[2].append;
        EXPECT_EQ(box.x, c.box.x) << c.what;
        EXPECT_EQ(box.y, c.box.y) << c.what;
        EXPECT_EQ(box.cx, c.box.cx) << c.what;
        EXPECT_EQ(box.cy, c.box.cy) << c.what;
    }
}

TEST_F(Commands, MergeForgetsAShownBandButKeepsAPendingOne) {
    host.Add(10, 10, 5, 5)->select = 1;
    host.Add(20, 20, 5, 5)->select = 1;
    o.m_DragFlag = 1;
    o.m_DragNoRegn = 1;

    EXPECT_EQ(o.MargeSelectLayout(&dc), 1);
    EXPECT_EQ(o.m_DragFlag, 0);
    EXPECT_EQ(o.m_DragNoRegn, 1);
}

// ---- delete the selection --------------------------------------------------

TEST_F(Commands, DeleteSelectionIsRefusedWhileTheButtonIsHeld) {
    _APL_REGN* a = host.Add(10, 10, 20, 20);
    a->select = 1;
    a->mark = 0;
    o.m_ButtonDown = 1;
    o.m_DragFlag = 1;
    o.m_DragNoRegn = 1;

    EXPECT_EQ(o.DeleteSelLayout(&dc), 1);
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(a->select, 1);
    EXPECT_EQ(a->del, 0);
    EXPECT_EQ(o.m_DragFlag, 1);
    EXPECT_EQ(o.m_DragNoRegn, 1);
}

TEST_F(Commands, DeleteSelectionWithNothingSelectedStillAsksTheHost) {
    host.Add(10, 10, 20, 20);
    host.Add(40, 10, 10, 10)->mark = 1;

    EXPECT_EQ(o.DeleteSelLayout(&dc), 0);
    EXPECT_EQ(host.Messages(), kUndoThenDelete);
    EXPECT_EQ(host.Count(), 2);
}

TEST_F(Commands, DeleteSelectionReportsAMarkedRecordAmongTheDeleted) {
    // (select, mark) per record, and the result.
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> records;
        int result;
    };
    const std::vector<Case> cases = {
        {"selected record marked", {{1, 0}, {1, 1}, {0, 0}}, 1},
        {"any nonzero mark", {{0, 0}, {1, 7}}, 1},
        {"only unselected records marked", {{1, 0}, {0, 1}, {0, 1}}, 0},
        {"no mark at all", {{1, 0}, {1, 0}}, 0},
    };
    for (const Case& c : cases) {
        KelTestDraw object;
        RecordingHost h{object};
        SetupView(object, 64, 48);
        int unselected = 0;
        for (const auto& [select, mark] : c.records) {
            _APL_REGN* r = h.Add(2, 2, 4, 4);
            r->select = select;
            r->mark = mark;
            if (select == 0) ++unselected;
        }
        // The result is read before the marking clears select.
        EXPECT_EQ(object.DeleteSelLayout(&dc), c.result) << c.what;
        EXPECT_EQ(h.Messages(), kUndoThenDelete) << c.what;
        EXPECT_EQ(h.Count(), unselected) << c.what;
    }
}

TEST_F(Commands, DeleteSelectionTurnsAPendingBandIntoARegionFirst) {
    host.Add(2, 2, 6, 6)->select = 1;
    o.m_DragRect = CRect(10, 20, 30, 40);
    o.m_DragFlag = 1;
    o.m_DragNoRegn = 1;

    EXPECT_EQ(o.DeleteSelLayout(&dc), 0);

    const std::vector<UINT> expected = {WM_LAYOUT_UNDO_CREATE, WM_LAYOUT_APPEND,
                                        WM_LAYOUT_UNDO_CREATE, WM_LAYOUT_DELETE};
    EXPECT_EQ(host.Messages(), expected);
    const _APPEND_INFO& band = Logged(WM_LAYOUT_APPEND).append;
    EXPECT_EQ(band.x, 10);
    EXPECT_EQ(band.y, 20);
    EXPECT_EQ(band.cx, 20);
    EXPECT_EQ(band.cy, 20);
    // The new region is not selected, so only the old one goes.
    const Marks marked = {{0, 1}, {0, 0}};
    EXPECT_EQ(host.log[3].selectDel, marked);
    ASSERT_EQ(host.Count(), 1);
    EXPECT_EQ(host.Head()->x, 10);
    EXPECT_EQ(o.m_DragFlag, 0);
    EXPECT_EQ(o.m_DragNoRegn, 0);
}

TEST_F(Commands, DeleteSelectionForgetsAShownBand) {
    o.m_DragRect = CRect(10, 20, 30, 40);
    o.m_DragFlag = 1;

    EXPECT_EQ(o.DeleteSelLayout(&dc), 0);
    EXPECT_EQ(host.Messages(), kUndoThenDelete);  // no region from a band that is not pending
    EXPECT_EQ(o.m_DragFlag, 0);
    EXPECT_EQ(o.m_DragNoRegn, 0);
}

TEST_F(Commands, WithoutAViewWindowTheRecordsAreStillMarked) {
    KelTestDraw lonely;
    _APL_REGN records[2] = {};
    records[0].next = &records[1];
    records[0].select = 1;
    records[1].select = 0;
    _APL_REGN* head = &records[0];
    lonely.SetRegnPtr(reinterpret_cast<long**>(&head));

    lonely.KelDeleteSelectRegion();
    EXPECT_EQ(records[0].select, 0);
    EXPECT_EQ(records[0].del, 1);
    EXPECT_EQ(records[1].del, 0);
}

TEST_F(Commands, NullDeviceContextDoesNothing) {
    _APL_REGN* a = host.Add(10, 10, 20, 20);
    _APL_REGN* b = host.Add(40, 10, 10, 10);
    a->select = 1;
    b->select = 1;
    o.m_DragFlag = 1;

    EXPECT_EQ(o.MargeSelectLayout(nullptr), 0);
    EXPECT_EQ(o.DeleteSelLayout(nullptr), 0);
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(a->del + b->del, 0);
    EXPECT_EQ(o.m_DragFlag, 1);
}

// ---- delete everything and count -------------------------------------------

TEST_F(Commands, DeleteAllOnAnEmptyListStillAsksTheHost) {
    EXPECT_EQ(o.DeleteLayoutAll(), 1);
    EXPECT_EQ(host.Messages(), kUndoThenDelete);
}

TEST_F(Commands, DeleteAllMarksEveryRecordAndClearsTheSelection) {
    host.Add(10, 10, 20, 20)->select = 1;
    host.Add(40, 10, 10, 10);
    host.Add(40, 30, 10, 10);
    host.answerDelete = false;  // the records stay, so their marks can be read

    EXPECT_EQ(o.DeleteLayoutAll(), 1);
    EXPECT_EQ(host.Messages(), kUndoThenDelete);
    const Marks marked = {{0, 1}, {0, 1}, {0, 1}};
    EXPECT_EQ(host.log[1].selectDel, marked);
    EXPECT_EQ(o.GetSelectLayoutCount(), 0);
    EXPECT_EQ(surface, KelSurface(64, 48));  // nothing drawn
}

TEST_F(Commands, CountTakesEveryNonzeroSelect) {
    EXPECT_EQ(o.GetSelectLayoutCount(), 0);
    host.Add(1, 1, 2, 2)->select = 1;
    host.Add(5, 1, 2, 2);
    host.Add(9, 1, 2, 2)->select = 7;
    host.Add(13, 1, 2, 2)->select = -1;
    EXPECT_EQ(o.GetSelectLayoutCount(), 3);
}

}  // namespace
