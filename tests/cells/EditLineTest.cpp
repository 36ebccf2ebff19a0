// Edit lines: the stored list's shape, the view-to-image mapping and release.
#include <gtest/gtest.h>

#include <vector>

#include "support/KelTestHost.h"

namespace {

struct Line {
    int x1, y1, x2, y2;
    int type;
};

// The stored lines as a reader takes them: exactly m_EditLineCount nodes.
std::vector<Line> StoredLines(const CKelLayoutDraw& o) {
    // The count ends the walk, not the null link: a filled list has one more node, the blank
    // spare, and following next to its end would add a line of zeros. The null check only matters
    // when the list is shorter than its count; the result is then too short and the callers' size
    // assertion fails.
    std::vector<Line> out;
    const _EDIT_LINE* p = o.m_pEditLineTop;
    for (int i = 0; i < o.m_EditLineCount && p != nullptr; ++i, p = p->next)
        out.push_back({p->x1, p->y1, p->x2, p->y2, p->type});
    return out;
}

// After n saves the list has n + 1 nodes, and this checks the last one. The fatal null check
// leaves only this helper, so it guards the reads below while the calling test carries on.
void ExpectBlankSpare(const _EDIT_LINE* spare) {
    ASSERT_NE(spare, nullptr);
    EXPECT_EQ(spare->x1, 0);
    EXPECT_EQ(spare->y1, 0);
    EXPECT_EQ(spare->x2, 0);
    EXPECT_EQ(spare->y2, 0);
    EXPECT_EQ(spare->type, 0);
    EXPECT_EQ(spare->next, nullptr);
}

}  // namespace

TEST(EditLine, FirstSaveLeavesTheLineAndASpareNode) {
    CKelLayoutDraw o;
    // No SetImageAttr call comes first, so the coordinates must be stored exactly as given.
    o.SaveEditLine(CRect(1, 2, 3, 4), 5);

    EXPECT_EQ(o.m_EditLineCount, 1);
    ASSERT_NE(o.m_pEditLineTop, nullptr);
    EXPECT_EQ(o.m_pEditLine, o.m_pEditLineTop);
    const _EDIT_LINE& line = *o.m_pEditLineTop;
    EXPECT_EQ(line.x1, 1);
    EXPECT_EQ(line.y1, 2);
    EXPECT_EQ(line.x2, 3);
    EXPECT_EQ(line.y2, 4);
    EXPECT_EQ(line.type, 5);
    ExpectBlankSpare(line.next);
    o.DelEditInfo();
}

TEST(EditLine, LinesKeepTheirOrderAndNodesNeverMove) {
    CKelLayoutDraw o;
    o.SaveEditLine(CRect(10, 11, 12, 13), 1);
    const _EDIT_LINE* first = o.m_pEditLineTop;
    // Taken before the second save, so that the pointer comparison below can tell a spare filled
    // in place from one replaced by a new node.
    const _EDIT_LINE* spareAfterFirst = first->next;
    o.SaveEditLine(CRect(20, 21, 22, 23), 2);
    o.SaveEditLine(CRect(30, 31, 32, 33), 3);

    EXPECT_EQ(o.m_EditLineCount, 3);
    EXPECT_EQ(o.m_pEditLineTop, first);
    // The second line went into the spare node the first call left.
    EXPECT_EQ(first->next, spareAfterFirst);

    const std::vector<Line> lines = StoredLines(o);
    ASSERT_EQ(lines.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The tens digit names the line and the units digit the coordinate: 32 can only be x2 of
        // the third line.
        const int base = 10 * (i + 1);
        EXPECT_EQ(lines[i].x1, base);
        EXPECT_EQ(lines[i].y1, base + 1);
        EXPECT_EQ(lines[i].x2, base + 2);
        EXPECT_EQ(lines[i].y2, base + 3);
        EXPECT_EQ(lines[i].type, i + 1);
    }
    const _EDIT_LINE* third = o.m_pEditLineTop->next->next;
    // The current pointer stays on the last filled line, not on the spare behind it.
    EXPECT_EQ(o.m_pEditLine, third);
    ExpectBlankSpare(third->next);
    o.DelEditInfo();
}

TEST(EditLine, SegmentsAreMappedToImagePixels) {
    struct Case {
        const char* what;
        float zoom;
        int scrollX, scrollY;
        CRect view;
        Line image;
    };
    // Each coordinate becomes (view + scroll) / zoom with the fraction dropped. In the first case
    // x2 is (51 + 10) / 2 = 30.5, stored as 30; at zoom 1.5, 7 / 1.5 = 4.67 is stored as 4. The
    // end points are not sorted, so a line keeps its direction.
    const Case cases[] = {
        {"zoom 2 with scroll", 2.0f, 10, 20, CRect(30, 40, 51, 60), {20, 30, 30, 40, 0}},
        {"zoom 1.5 truncates", 1.5f, 0, 0, CRect(4, 4, 5, 7), {2, 2, 3, 4, 0}},
        {"right to left kept", 1.0f, 0, 0, CRect(50, 10, 10, 30), {50, 10, 10, 30, 0}},
        {"bottom to top kept", 1.0f, 0, 0, CRect(5, 40, 6, 8), {5, 40, 6, 8, 0}},
        {"zoom 0 gives pixel 0", 0.0f, 10, 20, CRect(30, 40, 51, 60), {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKelLayoutDraw o;
        o.SetImageAttr(c.scrollX, c.scrollY, 1000, 1000, c.zoom, 1, 1, 0, 0);
        // Zoom 0 has to pass here as well: it is accepted without an error.
        ASSERT_EQ(o.GetErrorLayout(), 0);
        o.SaveEditLine(c.view, 0);
        const std::vector<Line> lines = StoredLines(o);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].x1, c.image.x1);
        EXPECT_EQ(lines[0].y1, c.image.y1);
        EXPECT_EQ(lines[0].x2, c.image.x2);
        EXPECT_EQ(lines[0].y2, c.image.y2);
        o.DelEditInfo();
    }
}

TEST(EditLine, TypeKeepsItsLowEightBits) {
    // 258 is 0x102 and leaves 2. -1 reads back as 255, so the stored byte is not sign-extended.
    const std::pair<int, int> cases[] = {{7, 7}, {258, 2}, {-1, 0xFF}, {256, 0}, {-256, 0}};
    CKelLayoutDraw o;
    for (const auto& [given, stored] : cases) o.SaveEditLine(CRect(0, 0, 1, 1), given);
    const std::vector<Line> lines = StoredLines(o);
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(cases[i].first);
        EXPECT_EQ(lines[i].type, cases[i].second);
    }
    o.DelEditInfo();
}

TEST(EditLine, DelEditInfoEmptiesTheListAndANewOneStartsAfresh) {
    CKelLayoutDraw o;
    o.DelEditInfo();  // empty: nothing to do
    EXPECT_EQ(o.m_EditLineCount, 0);
    EXPECT_EQ(o.m_pEditLine, nullptr);
    EXPECT_EQ(o.m_pEditLineTop, nullptr);

    for (int i = 0; i < 4; ++i) o.SaveEditLine(CRect(i, i, i, i), i);
    o.DelEditInfo();
    EXPECT_EQ(o.m_EditLineCount, 0);
    EXPECT_EQ(o.m_pEditLine, nullptr);
    EXPECT_EQ(o.m_pEditLineTop, nullptr);
    o.DelEditInfo();  // a second call does nothing
    EXPECT_EQ(o.m_EditLineCount, 0);

    // Both pointers must have been reset by the release, or this save would write into a freed
    // node.
    o.SaveEditLine(CRect(7, 8, 9, 10), 1);
    EXPECT_EQ(o.m_EditLineCount, 1);
    ASSERT_NE(o.m_pEditLineTop, nullptr);
    EXPECT_EQ(o.m_pEditLine, o.m_pEditLineTop);
    EXPECT_EQ(o.m_pEditLineTop->x1, 7);
    ExpectBlankSpare(o.m_pEditLineTop->next);
    o.DelEditInfo();
}
