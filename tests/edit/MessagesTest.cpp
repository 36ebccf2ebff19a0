// The wrappers that only send: append, undo points and undo.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/KelTestHost.h"

namespace {

class Messages : public ::testing::Test {
protected:
    // The object comes first because the host is constructed with a reference to it. There is no
    // surface, as the calls tested here need no device context.
    KelTestDraw o;
    RecordingHost host{o};
};

}  // namespace

TEST_F(Messages, AppendSendsTheRectangleWidenedWithItsSign) {
    struct Case {
        short x, y, cx, cy;
    };
    // The second case uses both ends of the short range with a negative width and a zero height:
    // the wrapper passes them on without checking or clipping.
    const Case cases[] = {{-5, 10, 20, 30}, {-32768, 32767, -1, 0}};
    for (const Case& c : cases) {
        // Empties the log but not the region list, so each case sees one message while the regions
        // add up to two.
        host.ClearLog();
        EXPECT_EQ(o.KelAppendOneRegion(c.x, c.y, c.cx, c.cy), 1);
        ASSERT_EQ(host.log.size(), 1u);
        const LoggedMessage& m = host.log[0];
        EXPECT_EQ(m.message, WM_LAYOUT_APPEND);
        EXPECT_EQ(m.lParam, 0);
        EXPECT_EQ(m.append.x, c.x);  // a short -1 arrives as -1, not 65535
        EXPECT_EQ(m.append.y, c.y);
        EXPECT_EQ(m.append.cx, c.cx);
        EXPECT_EQ(m.append.cy, c.cy);
    }
    // The host answered: the first region is the one asked for, and the
    // object holds the head the host handed over inside its handler.
    ASSERT_EQ(host.Count(), 2);
    EXPECT_EQ(o.m_pRegnTop, host.Head());
    EXPECT_EQ(host.Head()->x, -5);
    EXPECT_EQ(host.Head()->cy, 30);
}

TEST_F(Messages, AppendReturnsOneWhateverTheHostDoes) {
    // The host logs the message but adds no region, so a result of 1 does not mean that a region
    // now exists.
    host.answerAppend = false;
    EXPECT_EQ(o.KelAppendOneRegion(1, 2, 3, 4), 1);
    EXPECT_EQ(host.Count(), 0);

    KelTestDraw lonely;  // no view window at all
    EXPECT_EQ(lonely.m_hDrawView, nullptr);
    EXPECT_EQ(lonely.KelAppendOneRegion(-5, 10, 20, 30), 1);
}

TEST_F(Messages, EachWrapperSendsItsOneMessage) {
    struct Case {
        const char* what;
        std::function<void()> call;
        UINT message;
    };
    // The two undo-point names send the same message, and so do the two clearing names. The
    // lambdas refer to the fixture's object, so all the calls go to one host.
    const std::vector<Case> cases = {
        {"KelCreateUndoRegion", [&] { o.KelCreateUndoRegion(); }, WM_LAYOUT_UNDO_CREATE},
        {"CreateUndoRegn", [&] { o.CreateUndoRegn(); }, WM_LAYOUT_UNDO_CREATE},
        {"KelClearUndoRegion", [&] { o.KelClearUndoRegion(); }, WM_LAYOUT_UNDO_CLEAR},
        {"ClearUndoRegn", [&] { o.ClearUndoRegn(); }, WM_LAYOUT_UNDO_CLEAR},
        {"UndoLayout", [&] { o.UndoLayout(); }, WM_LAYOUT_UNDO},
    };
    for (const Case& c : cases) {
        host.ClearLog();
        c.call();
        ASSERT_EQ(host.log.size(), 1u) << c.what;
        EXPECT_EQ(host.log[0].message, c.message) << c.what;
        EXPECT_EQ(host.log[0].wParam, 0u) << c.what;
        EXPECT_EQ(host.log[0].lParam, 0) << c.what;
    }
}

TEST_F(Messages, UndoClearsTheBandFlagsAfterTheHostAnswered) {
    host.Add(10, 10, 20, 20);
    // The undo point is taken with one region in the list; the append makes it two, and the undo
    // below has to bring it back to one.
    o.CreateUndoRegn();
    o.KelAppendOneRegion(50, 50, 10, 10);
    ASSERT_EQ(host.Count(), 2);

    o.m_DragFlag = 1;
    o.m_DragNoRegn = 1;
    // -1 is neither flag value, so a handler that never ran cannot pass for one that saw 0 or 1.
    int flagDuringUndo = -1, pendingDuringUndo = -1;
    // Runs inside UndoLayout while the message is being handled, which is the only moment to see
    // that the flags are still set.
    host.onMessage = [&](const LoggedMessage& m) {
        if (m.message != WM_LAYOUT_UNDO) return;
        flagDuringUndo = o.m_DragFlag;
        pendingDuringUndo = o.m_DragNoRegn;
    };
    host.ClearLog();
    o.UndoLayout();
    EXPECT_EQ(host.Messages(), std::vector<UINT>{WM_LAYOUT_UNDO});
    EXPECT_EQ(flagDuringUndo, 1);
    EXPECT_EQ(pendingDuringUndo, 1);
    EXPECT_EQ(o.m_DragFlag, 0);
    EXPECT_EQ(o.m_DragNoRegn, 0);
    // The host restored its list and handed its new head over while handling.
    EXPECT_EQ(host.Count(), 1);
    EXPECT_EQ(o.m_pRegnTop, host.Head());
}

TEST_F(Messages, UndoWithoutAWindowStillForgetsTheBand) {
    KelTestDraw lonely;
    lonely.m_DragFlag = 1;
    lonely.m_DragNoRegn = 1;
    // The flags are cleared by the object itself and do not depend on an answer from a host.
    lonely.UndoLayout();
    EXPECT_EQ(lonely.m_DragFlag, 0);
    EXPECT_EQ(lonely.m_DragNoRegn, 0);
}

TEST_F(Messages, NoWrapperEverSendsTheUnusedNumber) {
    o.KelAppendOneRegion(0, 0, 1, 1);
    o.KelCreateUndoRegion();
    o.KelClearUndoRegion();
    o.CreateUndoRegn();
    o.ClearUndoRegn();
    o.UndoLayout();
    // Six calls and six messages: without this check, a wrapper that sent nothing would go
    // unnoticed in the loop below.
    ASSERT_EQ(host.log.size(), 6u);
    for (const LoggedMessage& m : host.log) {
        EXPECT_NE(m.message, WM_USER + 9);
        EXPECT_GE(m.message, WM_LAYOUT_NUMBER_END);
        EXPECT_LE(m.message, WM_LAYOUT_CELLSEL);
    }
}
