// The session's answer to every message of the layout object, driven by real
// gestures and keys through the library; the undo history; the view.
#include "HostTestSupport.h"

using namespace hosttest;
using kelhost::Session;

namespace {

// small.xml at zoom 1: a (20,20)-(120,80), b (150,20)-(250,80),
// c (20,120)-(120,200), table t (150,120)-(350,220) with 2 x 2 cells.
struct SmallPage : ::testing::Test {
    // Members are initialised in the order they are declared, so dir must stay above s, whose
    // initialiser already asks it for a path. They are destroyed in reverse, so the session goes
    // before the directory it saves into.
    TempDir dir;
    std::unique_ptr<Session> s = OpenSession(Data("small.xml"), dir.File("small.xml"));
    std::vector<UINT> messages;
    // The recorder is hooked up after the page is open, so messages sent during the opening are
    // not in the list. Tests that compare the full list clear it just before the key or gesture
    // they check.
    void SetUp() override {
        s->onMessage = [this](UINT m, WPARAM, LPARAM) { messages.push_back(m); };
    }
    kelhost::Document& Doc() { return s->Doc(); }
    // Gives null when no region has the id. The tests look a region up again after edits and undo,
    // since a record need not outlive either.
    _APL_REGN* Region(const std::string& id) {
        for (_APL_REGN* r : Doc().Regions())
            if (Doc().RegionId(*r) == id) return r;
        return nullptr;
    }
    // A band over empty space, left pending, then made a region.
    void DrawRegion(int x0, int y0, int x1, int y1) {
        // The corners must lie over empty space with no region inside the band. The new region
        // takes the kind last chosen with a number key, which is text at the start.
        Drag(*s, x0, y0, x1, y1);
        s->Key("Enter");
    }
    // Grabs the selected region at its top frame line and moves it by dy.
    void MoveDown(_APL_REGN* r, int dy) {
        // One pixel above the top edge and 25 pixels in from the left, so for region a at (20,20)
        // the grab point is (45,19). The sums hold at zoom 1 without scrolling, and they are taken
        // before the drag because the drag changes r.
        const int x = r->x + 25, y = r->y - 1;
        Drag(*s, x, y, x, y + dy);
    }
};

}  // namespace

TEST_F(SmallPage, ABandAppendsARegionOfTheChosenKind) {
    s->Key("4");  // separator
    Drag(*s, 200, 240, 300, 280);  // encloses nothing: a pending band
    // A pending band is not part of the document yet, so the count is still that of the file.
    EXPECT_EQ(Doc().Count(), 4);
    // The point lies outside the band and outside all regions, so this press does nothing but
    // settle the band.
    s->Press(390, 290, false, false);  // the next press makes it a region
    s->Release(390, 290, false, false);
    ASSERT_EQ(Doc().Count(), 5);
    _APL_REGN* r = Doc().Regions().back();
    EXPECT_EQ(kelhost::BoxOf(*r), (kelhost::Box{200, 240, 100, 40}));
    EXPECT_EQ(r->attr.kind, kelhost::kKindSeparator);
    EXPECT_EQ(Doc().ElementName(*r), "SeparatorRegion");
    // The undo point has to come directly before the append. The other way round, the step would
    // record a page that already holds the new region, and undo could not remove it.
    const std::vector<UINT> expected = {WM_LAYOUT_UNDO_CREATE, WM_LAYOUT_APPEND};
    EXPECT_TRUE(std::search(messages.begin(), messages.end(), expected.begin(), expected.end()) != messages.end());
    EXPECT_EQ(s->UndoDepth(), 1u);
    EXPECT_EQ(s->Title(), "small.xml*");
    EXPECT_NE(s->StatusLine().find("separator region added"), std::string::npos) << s->StatusLine();
    s->Key("ctrl+z");
    EXPECT_EQ(Doc().Count(), 4);
    // The star goes because undo has led back to the state that was opened, not because anything
    // was saved.
    EXPECT_EQ(s->Title(), "small.xml");
    s->Key("ctrl+y");
    EXPECT_EQ(Doc().Count(), 5);
}

TEST_F(SmallPage, DeleteFreesTheRecordsAndHandsOverTheNewHead) {
    Click(*s, 70, 50);
    ASSERT_EQ(Region("a")->select, 1);
    s->Key("Delete");
    EXPECT_EQ(Ids(Doc()), (std::vector<std::string>{"b", "c", "t"}));
    // Region a was the first in the list, so its deletion changes the head. The layout object
    // keeps its own head pointer, which must be replaced along with the document's.
    EXPECT_EQ(s->Layout().m_pRegnTop, Doc().Head());
    EXPECT_NE(s->StatusLine().find("1 region deleted"), std::string::npos);
    // Gestures after the delete walk the new list (a stale head would show
    // under the address sanitizer).
    Click(*s, 200, 50);
    EXPECT_EQ(Region("b")->select, 1);
    s->Key("Escape");
    s->Key("ctrl+z");
    EXPECT_EQ(Ids(Doc()), (std::vector<std::string>{"a", "b", "c", "t"}));
    // The undo point was taken while a was selected, and the selection is part of what it
    // restores.
    EXPECT_EQ(Region("a")->select, 1);  // it comes back selected
    EXPECT_EQ(Region("a")->del, 0);
    EXPECT_EQ(s->Layout().m_pRegnTop, Doc().Head());
    // Nothing selected: nothing to delete, no undo point.
    s->Key("Escape");
    // The depth is compared with an earlier value, so the check does not depend on what the undo
    // above left in the history.
    const std::size_t depth = s->UndoDepth();
    s->Key("Backspace");
    EXPECT_EQ(s->UndoDepth(), depth);
    EXPECT_EQ(Doc().Count(), 4);
}

TEST_F(SmallPage, MergeMakesOneRegionOfTheKindItsPartsShare) {
    Click(*s, 70, 50);
    Click(*s, 200, 50, true);
    ASSERT_EQ(s->Layout().GetSelectLayoutCount(), 2);
    // Clearing here lets the next check compare the whole list, so a stray or repeated message
    // would fail it too.
    messages.clear();
    s->Key("m");
    // One undo point stands before both the delete and the append. A second one between them would
    // split the merge, and a single undo would leave the page without its parts and without the
    // merged region.
    EXPECT_EQ(messages, (std::vector<UINT>{WM_LAYOUT_UNDO_CREATE, WM_LAYOUT_DELETE, WM_LAYOUT_APPEND}));
    ASSERT_EQ(Doc().Count(), 3);
    _APL_REGN* merged = Doc().Regions().back();
    // The merged box is the union of the parts: left 20 and top 20 from a, right 250 and bottom 80
    // from b, which gives 230 by 60.
    EXPECT_EQ(kelhost::BoxOf(*merged), (kelhost::Box{20, 20, 230, 60}));
    EXPECT_EQ(merged->attr.kind, kelhost::kKindText);
    EXPECT_NE(s->StatusLine().find("2 regions merged"), std::string::npos);
    EXPECT_EQ(s->UndoDepth(), 1u);  // one step for the whole merge
    // Saved, the merged region holds the text lines of its parts.
    std::string error;
    // An empty path saves to the session's own target, here the copy in the temporary directory,
    // so the test data stays as it is.
    ASSERT_TRUE(s->Save(std::string(), error)) << error;
    pugi::xml_document out;
    ASSERT_TRUE(out.load_file(dir.File("small.xml").c_str()));
    // The merged region gets an id of its own, kr1, while the text lines below keep the ids they
    // had in their old regions.
    pugi::xml_node region = ById(out, "kr1");
    EXPECT_STREQ(region.name(), "TextRegion");
    // The polygon has its far corner at 20 + 230 = 250 and 20 + 60 = 80, in page coordinates.
    EXPECT_EQ(PointsOf(out, "kr1"), "20,20 250,20 250,80 20,80");
    EXPECT_TRUE(region.find_child_by_attribute("TextLine", "id", "a_l1"));
    EXPECT_TRUE(region.find_child_by_attribute("TextLine", "id", "b_l1"));
    EXPECT_FALSE(ById(out, "a"));
    EXPECT_FALSE(ById(out, "b"));
    // Parts of different kinds give the kind chosen for new regions.
    s->Key("ctrl+z");
    s->Key("3");
    Click(*s, 70, 50);
    Click(*s, 70, 160, true);
    s->Key("m");
    EXPECT_EQ(Doc().Regions().back()->attr.kind, kelhost::kKindImage);
}

TEST_F(SmallPage, KindKeysGiveTheSelectedRegionsAKind) {
    // The host's default block supplies every field but the kind.
    _REGN_ATTR defaults{};
    // Three different values, so that a field left out or swapped with another shows up in the
    // checks below.
    defaults.option = 7;
    defaults.param = 9;
    defaults.exValue = 11;
    s->Layout().SetDefaultRegnAttr(defaults);
    Click(*s, 70, 50);
    Click(*s, 70, 160, true);
    // A copy of 400 x 300 = 120000 pixels. A bare pointer would not do, since the comparison
    // further down needs the picture as it was before the key.
    const std::vector<COLORREF> before(s->View().Pixels(), s->View().Pixels() + 400 * 300);
    messages.clear();
    s->Key("2");
    // Two regions change but only one undo point is asked for, so one undo takes both back.
    EXPECT_EQ(messages, std::vector<UINT>{WM_LAYOUT_UNDO_CREATE});
    for (const char* id : {"a", "c"}) {
        const _REGN_ATTR& attr = Region(id)->attr;
        EXPECT_EQ(attr.kind, kelhost::kKindTable) << id;
        EXPECT_EQ(attr.option, 7) << id;
        EXPECT_EQ(attr.param, 9) << id;
        EXPECT_EQ(attr.exValue, 11) << id;
        EXPECT_EQ(Region(id)->attrSet, 1) << id;
    }
    EXPECT_EQ(Region("b")->attr.kind, kelhost::kKindText);
    // With a selection the key does two things: it changes the selected regions and also sets the
    // kind for regions drawn later.
    EXPECT_EQ(s->NewRegionKind(), kelhost::kKindTable);
    EXPECT_EQ(s->LastAction(), "2 regions: table");
    EXPECT_EQ(s->UndoDepth(), 1u);
    EXPECT_TRUE(s->Modified());
    // Repainted: the frames changed colour class.
    EXPECT_FALSE(std::equal(before.begin(), before.end(), s->View().Pixels()));
    // The same kind again changes nothing and leaves no step.
    s->Key("2");
    EXPECT_EQ(s->UndoDepth(), 1u);
    s->Key("ctrl+z");
    // Undo gives each region back its own former kind, text for a and image for c, although the
    // key had made them alike.
    EXPECT_EQ(Region("a")->attr.kind, kelhost::kKindText);
    EXPECT_EQ(Region("c")->attr.kind, kelhost::kKindImage);
    EXPECT_FALSE(s->Modified());
    s->Key("ctrl+y");
    EXPECT_EQ(Region("c")->attr.kind, kelhost::kKindTable);
}

TEST_F(SmallPage, KindKeysFollowTheirTable) {
    const std::pair<const char*, const char*> keys[] = {
        {"1", "1 region: text"},      {"2", "1 region: table"}, {"3", "1 region: figure"},
        {"4", "1 region: separator"}, {"5", "1 region: other"},
    };
    Click(*s, 200, 50);
    // Region b stays selected through the loop. The first key gives it the kind it already has,
    // and the action is still reported as for the others.
    for (int i = 0; i < 5; ++i) {
        s->Key(keys[i].first);
        EXPECT_EQ(Region("b")->attr.kind, kelhost::kKindKeys[i]) << keys[i].first;
        EXPECT_EQ(s->LastAction(), keys[i].second);
    }
    // The loop compares the regions with the key table itself and would not notice two swapped
    // entries on its own, so the last two entries are pinned here.
    EXPECT_EQ(kelhost::kKindKeys[3], kelhost::kKindSeparator);
    EXPECT_EQ(kelhost::kKindKeys[4], kelhost::kKindOther);
}

TEST_F(SmallPage, WithNothingSelectedAKindKeyChoosesTheKindOfNewRegions) {
    messages.clear();
    s->Key("3");
    // With no selection the key only sets a preference of the session. The page is untouched, so
    // there is no message, no undo step and no modified mark.
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(s->UndoDepth(), 0u);
    EXPECT_FALSE(s->Modified());
    DrawRegion(200, 240, 300, 280);
    ASSERT_EQ(Doc().Count(), 5);
    EXPECT_EQ(Doc().Regions().back()->attr.kind, kelhost::kKindImage);
    // While numbering the placed regions keep their kinds.
    s->Key("n");
    Click(*s, 70, 50);
    // Region a is selected at this point because it has just been placed. The key must still act
    // as if nothing were selected and change only the kind of new regions.
    s->Key("4");
    EXPECT_EQ(Region("a")->attr.kind, kelhost::kKindText);
    EXPECT_EQ(s->NewRegionKind(), kelhost::kKindSeparator);
    s->Key("Escape");
    EXPECT_EQ(Region("a")->attr.kind, kelhost::kKindText);
}

TEST_F(SmallPage, AMoveLeavesAnUndoPointWithTheOldRectangle) {
    Click(*s, 70, 50);
    messages.clear();
    // The grab point is on the top frame line of a, one pixel above its edge. The drag goes 10
    // right and 10 down, so (20,20) becomes (30,30) and the size stays.
    Drag(*s, 45, 19, 55, 29);
    EXPECT_EQ(kelhost::BoxOf(*Region("a")), (kelhost::Box{30, 30, 100, 60}));
    EXPECT_NE(std::find(messages.begin(), messages.end(), WM_LAYOUT_CHANGED), messages.end());
    EXPECT_EQ(s->UndoDepth(), 1u);
    EXPECT_NE(s->StatusLine().find("region moved"), std::string::npos);
    s->Key("ctrl+z");
    EXPECT_EQ(kelhost::BoxOf(*Region("a")), (kelhost::Box{20, 20, 100, 60}));
    // This is a second key for redo, besides ctrl+y.
    s->Key("ctrl+shift+z");
    EXPECT_EQ(kelhost::BoxOf(*Region("a")), (kelhost::Box{30, 30, 100, 60}));
}

TEST_F(SmallPage, ResizingATableFitsItsCells) {
    Click(*s, 200, 150);
    ASSERT_EQ(Region("t")->select, 1);
    // Taken after the click, so the selection in it matches the one that undo brings back at the
    // end.
    const kelhost::Snapshot before = Doc().TakeSnapshot();
    // The handle sits one pixel outside the corner (350,220). The drag of -100 and -50 aims at
    // half of 200 by 100, but the checks below use the size the table really got instead of a
    // fixed number.
    Drag(*s, 351, 221, 251, 171);  // the bottom-right handle, half the size
    _APL_REGN* t = Region("t");
    ASSERT_LT(t->cx, 200);
    // Cells are stored row by row with positions relative to the table, so in this 2 x 2 grid
    // index 1 is the right end of the first row and index 3 the bottom-right cell.
    const _CELL_REGN* c = t->pTable->pCells;
    // The grid still fills the table.
    EXPECT_EQ(c[0].x, 0);
    EXPECT_EQ(c[1].x + c[1].cx, t->cx);
    EXPECT_EQ(c[3].y + c[3].cy, t->cy);
    // Neighbouring columns share their border exactly; rounding during the resize may not leave a
    // gap or an overlap.
    EXPECT_EQ(c[0].x + c[0].cx, c[1].x);
    EXPECT_NE(s->StatusLine().find("region resized"), std::string::npos);
    // Saved, the cell polygons follow.
    std::string error;
    ASSERT_TRUE(s->Save(std::string(), error)) << error;
    pugi::xml_document out;
    ASSERT_TRUE(out.load_file(dir.File("small.xml").c_str()));
    // The top-left corner stayed at (150,120), so adding it turns cell positions into page
    // positions. A new width of 100, for example, would put the right edge at 250.
    const int right = 150 + t->cx, bottom = 120 + t->cy;
    EXPECT_EQ(PointsOf(out, "t11"), std::to_string(150 + c[3].x) + "," + std::to_string(120 + c[3].y) + " " +
                                        std::to_string(right) + "," + std::to_string(120 + c[3].y) + " " +
                                        std::to_string(right) + "," + std::to_string(bottom) + " " +
                                        std::to_string(150 + c[3].x) + "," + std::to_string(bottom));
    s->Key("ctrl+z");
    EXPECT_TRUE(kelhost::SameContent(Doc().TakeSnapshot(), before));
}

TEST_F(SmallPage, NumberingAcceptedTakesTheNewHead) {
    s->Key("n");
    EXPECT_EQ(s->CurrentMode(), Session::Mode::Numbering);
    Click(*s, 70, 160);  // c first
    Click(*s, 70, 50);   // then a
    EXPECT_NE(s->StatusLine().find("numbering 2 of 4 placed"), std::string::npos) << s->StatusLine();
    s->Key("Delete");  // no editing while numbering
    EXPECT_EQ(Doc().Count(), 4);
    messages.clear();
    s->Key("Enter");
    // No undo point is announced here, yet ctrl+z works below. The session itself must record the
    // old order when the numbering ends.
    EXPECT_EQ(messages, std::vector<UINT>{WM_LAYOUT_NUMBER_END});
    EXPECT_EQ(s->CurrentMode(), Session::Mode::Edit);
    // The placed regions come first in click order, and those not clicked follow in their former
    // order: c and a, then b and t.
    EXPECT_EQ(Ids(Doc()), (std::vector<std::string>{"c", "a", "b", "t"}));
    EXPECT_EQ(s->Layout().m_pRegnTop, Doc().Head());
    EXPECT_EQ(s->Layout().GetLayoutMode(), 0);  // the labels go with the numbering
    EXPECT_TRUE(s->Modified());
    s->Key("ctrl+z");
    EXPECT_EQ(Ids(Doc()), (std::vector<std::string>{"a", "b", "c", "t"}));
    EXPECT_FALSE(s->Modified());
    s->Key("ctrl+y");
    EXPECT_EQ(Ids(Doc()), (std::vector<std::string>{"c", "a", "b", "t"}));
}

TEST_F(SmallPage, NumberingCancelledGoesBackToTheOldOrder) {
    s->Key("n");
    Click(*s, 70, 160);
    Click(*s, 200, 50);
    // The list is reordered with each click, before anything is accepted. Cancelling therefore has
    // to restore the old order actively and cannot just leave the mode.
    EXPECT_EQ(Ids(Doc()), (std::vector<std::string>{"c", "b", "a", "t"}));
    s->Key("Escape");
    EXPECT_EQ(s->CurrentMode(), Session::Mode::Edit);
    EXPECT_EQ(Ids(Doc()), (std::vector<std::string>{"a", "b", "c", "t"}));
    EXPECT_EQ(s->Layout().m_pRegnTop, Doc().Head());
    EXPECT_EQ(s->Layout().GetSelectLayoutCount(), 0);
    // A cancelled numbering is no edit, so undo must not gain a step that would change nothing.
    EXPECT_EQ(s->UndoDepth(), 0u);
    EXPECT_FALSE(s->Modified());
}

TEST_F(SmallPage, WhileNumberingADragOnAPlacedRegionMovesNothing) {
    s->Key("n");
    Click(*s, 70, 50);
    ASSERT_EQ(Region("a")->select, 1);
    messages.clear();
    // In edit mode this drag would make a larger by 19 and 14 pixels. The empty message list below
    // also proves that no undo point was made for a move that did not happen.
    Drag(*s, 121, 81, 140, 95);  // the bottom-right handle of the placed region
    EXPECT_EQ(kelhost::BoxOf(*Region("a")), (kelhost::Box{20, 20, 100, 60}));
    EXPECT_TRUE(messages.empty());
    Drag(*s, 75, 165, 78, 168);  // a drag inside a region still places it
    EXPECT_EQ(Ids(Doc()), (std::vector<std::string>{"a", "c", "b", "t"}));
    s->Key("Escape");
    EXPECT_EQ(Ids(Doc()), (std::vector<std::string>{"a", "b", "c", "t"}));
    EXPECT_EQ(s->UndoDepth(), 0u);
    EXPECT_FALSE(s->Modified());
}

TEST_F(SmallPage, NoSaveWhileNumbering) {
    // Half placed, the list order is neither the old nor the new one.
    s->Key("n");
    Click(*s, 70, 160);
    s->Key("ctrl+s");
    EXPECT_EQ(s->SaveError(), "end the numbering first: Enter accepts it, Escape cancels it");
    std::string error;
    // Naming another file does not get round the refusal, because the half-made order would be
    // written there just the same.
    EXPECT_FALSE(s->Save(dir.File("other.xml"), error));
    // The page was read from the test data and the target is a different path, so the file exists
    // only after a save that worked.
    EXPECT_FALSE(fs::exists(dir.File("small.xml")));
    EXPECT_FALSE(fs::exists(dir.File("other.xml")));
    s->Key("Escape");
    EXPECT_FALSE(s->Modified());
    s->Key("ctrl+s");
    EXPECT_TRUE(s->SaveError().empty()) << s->SaveError();
    EXPECT_EQ(Ids(*LoadDoc(dir.File("small.xml"))), (std::vector<std::string>{"a", "b", "c", "t"}));
}

TEST_F(SmallPage, OpeningAnotherPageEndsTheNumbering) {
    s->Key("n");
    Click(*s, 70, 160);
    // The old document is replaced in the middle of a numbering. The mode, the head pointer and
    // the history all belong to it and must be reset with it, or the next click would work on the
    // old list.
    s->Adopt(LoadDoc(Data("page-2013.xml")), kelhost::BlankImage(300, 200), dir.File("old.xml"));
    EXPECT_EQ(s->CurrentMode(), Session::Mode::Edit);
    EXPECT_EQ(s->Layout().m_pRegnTop, Doc().Head());
    EXPECT_EQ(s->UndoDepth(), 0u);
    Click(*s, 100, 100);  // the new page's r2
    EXPECT_EQ(s->Layout().GetSelectLayoutCount(), 1);
}

TEST_F(SmallPage, NumberingEndsWhenTheLastRegionIsPlaced) {
    s->Key("n");
    // Placing the fourth of four regions ends the numbering without Enter. The first pair is
    // spelled out so that the element type of the braced list can be deduced.
    for (auto [x, y] : {std::pair{200, 150}, {70, 160}, {200, 50}, {70, 50}}) Click(*s, x, y);
    EXPECT_EQ(s->CurrentMode(), Session::Mode::Edit);
    EXPECT_EQ(Ids(Doc()), (std::vector<std::string>{"t", "c", "b", "a"}));
    EXPECT_EQ(s->UndoDepth(), 1u);
    // Accepting the order the list already had leaves no undo step.
    s->Key("n");
    for (auto [x, y] : {std::pair{200, 150}, {70, 160}, {200, 50}, {70, 50}}) Click(*s, x, y);
    EXPECT_EQ(s->UndoDepth(), 1u);
    EXPECT_NE(s->StatusLine().find("reading order unchanged"), std::string::npos);
}

TEST_F(SmallPage, CellSelectionIsReported) {
    s->Key("t");
    EXPECT_EQ(s->CurrentMode(), Session::Mode::Cells);
    messages.clear();
    // The table's cells are 100 by 50, so (300,195) falls in the right column, 250 to 350, and the
    // lower row, 170 to 220. That is index 1 * 2 + 1 = 3.
    Click(*s, 300, 195);
    EXPECT_NE(std::find(messages.begin(), messages.end(), WM_LAYOUT_CELLSEL), messages.end());
    ASSERT_EQ(s->Layout().m_SelCellArray.GetSize(), 1);
    // The array holds untyped pointers, so the cast has to name the type the layout object stored.
    const auto* info = static_cast<_CELL_INFO*>(s->Layout().m_SelCellArray[0]);
    EXPECT_EQ(info->index, 3);
    EXPECT_NE(s->StatusLine().find("cells | 1 cell selected"), std::string::npos) << s->StatusLine();
    // The same key leaves the mode again and must empty the cell selection as well.
    s->Key("t");
    EXPECT_EQ(s->CurrentMode(), Session::Mode::Edit);
    EXPECT_EQ(s->Layout().m_SelCellArray.GetSize(), 0);
}

TEST_F(SmallPage, ABandAtTheEdgeScrollsTheViewAndTheBandFollows) {
    // The view is made smaller than the 400 x 300 page, since otherwise there would be nothing to
    // scroll.
    ASSERT_TRUE(s->SetClientSize(200, 150));
    messages.clear();
    // The press falls in the gap between a and b, which end at 120 and start at 150, so it begins
    // a band. The second move below goes 5 pixels past the right edge of the view.
    s->Press(135, 100, false, false);
    s->Move(160, 105, false, false);
    s->Move(205, 105, false, false);
    const std::vector<UINT> expected = {WM_LAYOUT_AUTOSCROLL, WM_LAYOUT_AUTOSCROLL, WM_HSCROLL};
    EXPECT_TRUE(std::search(messages.begin(), messages.end(), expected.begin(), expected.end()) != messages.end());
    EXPECT_EQ(s->ScrollX(), 30);
    EXPECT_EQ(s->Layout().m_ScrollX, 30);
    // The band started at 135 in the view; after a scroll of 30 the same image pixel is at 105.
    // The moving side is held at the edge of the view, 200, although the pointer is at 205.
    EXPECT_EQ(s->Layout().m_DragRect.left, 105);  // the anchor stays on its image pixel
    EXPECT_EQ(s->Layout().m_DragRect.right, 200);
    s->Release(205, 105, false, false);
    // Arrow keys scroll one line the same way, within the range.
    s->Key("Down");
    EXPECT_EQ(s->ScrollY(), 30);
    s->Key("Up");
    // The first Up returns from 30 to 0 and the second has nowhere to go, which shows that the
    // position stops at 0.
    s->Key("Up");
    EXPECT_EQ(s->ScrollY(), 0);
    EXPECT_EQ(s->Layout().m_ScrollY, 0);
}

TEST_F(SmallPage, ClearingTheUndoPointDropsTheLastOne) {
    Click(*s, 70, 50);
    s->Key("Delete");
    ASSERT_EQ(s->UndoDepth(), 1u);
    // This drops the undo step without undoing it: the deleted region stays away, and ctrl+z finds
    // an empty history.
    s->Layout().ClearUndoRegn();
    EXPECT_EQ(s->UndoDepth(), 0u);
    s->Key("ctrl+z");
    EXPECT_EQ(Doc().Count(), 3);
    EXPECT_NE(s->StatusLine().find("nothing to undo"), std::string::npos);
}

TEST_F(SmallPage, UndoAndRedoRestoreEveryStepExactly) {
    // Entry 0 is the page as opened and entry k the page after k steps. The undo and redo loops
    // rely on this, so record() must follow each step exactly once.
    std::vector<kelhost::Snapshot> states{Doc().TakeSnapshot()};
    std::vector<std::vector<Row>> rows{Rows(Doc())};
    auto record = [&] {
        states.push_back(Doc().TakeSnapshot());
        rows.push_back(Rows(Doc()));
    };
    DrawRegion(200, 240, 300, 280);  // append
    record();
    Click(*s, 70, 160);  // delete c
    s->Key("Delete");
    record();
    Click(*s, 70, 50);  // merge a and b
    Click(*s, 200, 50, true);
    s->Key("m");
    record();
    Click(*s, 70, 50);  // move the merged region
    // The merged region is the last in the list because a merge appends its result. The click
    // before has selected it, as the grab on its frame needs.
    MoveDown(Doc().Regions().back(), 10);
    record();
    s->Key("n");  // renumber: table, merged region, then the new one
    Click(*s, 200, 150);
    // The merged region now reaches from y 30 to 90, so this click hits it. The order goes from
    // table, new, merged to table, merged, new.
    Click(*s, 70, 60);
    s->Key("Enter");
    record();
    // Guards the test itself: a step that changed nothing would let the comparisons below pass
    // without proving anything.
    for (std::size_t i = 1; i < states.size(); ++i)
        ASSERT_FALSE(kelhost::SameContent(states[i], states[i - 1])) << "step " << i << " changed nothing";
    ASSERT_EQ(s->UndoDepth(), 5u);
    // Undo number one leads from state 5 to state 4. The loop stops at k = 1, so the unsigned k -
    // 1 never goes below zero.
    for (std::size_t k = states.size() - 1; k > 0; --k) {
        s->Key("ctrl+z");
        EXPECT_TRUE(kelhost::SameContent(Doc().TakeSnapshot(), states[k - 1])) << "undo to " << k - 1;
        EXPECT_EQ(Rows(Doc()), rows[k - 1]);
        EXPECT_EQ(s->Layout().m_pRegnTop, Doc().Head());
    }
    EXPECT_FALSE(s->Modified());
    for (std::size_t k = 1; k < states.size(); ++k) {
        s->Key("ctrl+y");
        EXPECT_TRUE(kelhost::SameContent(Doc().TakeSnapshot(), states[k])) << "redo to " << k;
        EXPECT_EQ(Rows(Doc()), rows[k]);
    }
    // A new change after undo drops the redo steps.
    s->Key("ctrl+z");
    EXPECT_EQ(s->RedoDepth(), 1u);
    DrawRegion(20, 240, 120, 280);
    EXPECT_EQ(s->RedoDepth(), 0u);
}

TEST_F(SmallPage, TheHistoryKeepsAtLeastAHundredSteps) {
    Click(*s, 70, 50);
    _APL_REGN* a = Region("a");
    // Moves of +2 and -1 take turns, so 120 of them add up to 60 * 2 - 60 = 60 pixels and the
    // region stays on the page. Each small move must remain a step of its own.
    for (int i = 0; i < 120; ++i) MoveDown(Region("a"), i % 2 == 0 ? 2 : -1);
    const int moved = Region("a")->y;
    EXPECT_EQ(moved, 20 + 60);
    EXPECT_EQ(s->UndoDepth(), 120u);
    for (int i = 0; i < 120; ++i) s->Key("ctrl+z");
    EXPECT_EQ(Region("a")->y, 20);
    EXPECT_FALSE(s->Modified());
    (void)a;
    for (int i = 0; i < 120; ++i) s->Key("ctrl+y");
    EXPECT_EQ(Region("a")->y, moved);
    // The oldest steps go once the history is full.
    for (int i = 0; i < 100; ++i) MoveDown(Region("a"), i % 2 == 0 ? 2 : -1);
    // With 120 steps kept and 100 more made, the full history is reached only if its limit lies
    // between 120 and 220.
    EXPECT_EQ(s->UndoDepth(), kelhost::kHistoryDepth);
}

TEST(SessionView, PaintsTheImageScaledUnderTheLayout) {
    kelhost::PageImage image = kelhost::BlankImage(400, 300);
    // Red repeats after 256 columns, so blue carries the rest: column 44 has blue 7 and column
    // 300, with the same red, has blue 8. A picture shifted sideways by 256 would be noticed.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            image.pixels[static_cast<std::size_t>(y) * 400 + x] =
                RGB(static_cast<BYTE>(x % 256), static_cast<BYTE>(y % 256), static_cast<BYTE>(x / 256 + 7));
    auto doc = std::make_unique<kelhost::Document>();
    doc->NewPage("scan.png", 400, 300);
    Session s;
    ASSERT_TRUE(s.SetClientSize(100, 80));
    // The image is handed over without a move, because the checks below still read from it.
    s.Adopt(std::move(doc), image, "scan.xml");
    struct Case {
        double zoom;
        int scrollX, scrollY;
    };
    for (const Case& c : {Case{0.5, 0, 0}, Case{2.0, 30, 40}, Case{1.5, 7, 0}}) {
        ASSERT_TRUE(s.SetZoom(c.zoom));
        // A very large negative scroll stops at the top left corner, so the relative scroll after
        // it gives an absolute position.
        s.ScrollBy(-100000, -100000);
        s.ScrollBy(c.scrollX, c.scrollY);
        ASSERT_EQ(s.ScrollX(), c.scrollX);
        for (int v = 0; v < 80; v += 7) {
            // View pixels map back to the image by adding the scroll and dividing by the zoom,
            // rounded down. At zoom 2 with scroll (30,40), view pixel 7 shows image column 37 / 2
            // = 18 and row 47 / 2 = 23.
            const int ix = static_cast<int>((v + c.scrollX) / c.zoom), iy = static_cast<int>((v + c.scrollY) / c.zoom);
            EXPECT_EQ(s.View().GetPixel(v, v), image.At(ix, iy)) << c.zoom << " at " << v;
        }
        EXPECT_EQ(s.Layout().m_Zoom, static_cast<float>(c.zoom));
        EXPECT_EQ(s.Layout().m_ScrollX, c.scrollX);
        EXPECT_EQ(s.Layout().m_DibShowCx, static_cast<int>(400 * c.zoom));
    }
    // Around a page smaller than the view: the background.
    ASSERT_TRUE(s.SetZoom(0.25));
    EXPECT_EQ(s.View().GetPixel(50, 78), RGB(150, 150, 150));
    EXPECT_EQ(s.View().GetPixel(99, 10), image.At(396, 40));
    EXPECT_EQ(s.Layout().m_HScrollBar, 0);
    EXPECT_EQ(s.Layout().GetErrorLayout(), 0);
}

TEST(SessionView, ZoomStepsStayWithinTheLimits) {
    Session s;
    auto doc = std::make_unique<kelhost::Document>();
    doc->NewPage("scan.png", 400, 300);
    s.Adopt(std::move(doc), kelhost::BlankImage(400, 300), "scan.xml");
    ASSERT_TRUE(s.SetZoom(1.0));
    s.Key("+");
    EXPECT_EQ(s.Zoom(), 1.5);
    // The keys walk through fixed levels: from 1.5 down to 1.0, then to 0.75.
    s.Key("-");
    s.Key("-");
    EXPECT_EQ(s.Zoom(), 0.75);
    s.Key("0");
    EXPECT_EQ(s.Zoom(), 1.0);
    // A value out of range is refused as a whole instead of being cut to the limit, and the zoom
    // stays as it was.
    EXPECT_FALSE(s.SetZoom(4.5));
    EXPECT_FALSE(s.SetZoom(0.2));
    EXPECT_EQ(s.Zoom(), 1.0);
    ASSERT_TRUE(s.SetZoom(4.0));
    s.Key("+");
    EXPECT_EQ(s.Zoom(), 4.0);
    ASSERT_TRUE(s.SetZoom(0.25));
    s.Key("-");
    EXPECT_EQ(s.Zoom(), 0.25);
    EXPECT_FALSE(s.SetClientSize(0, 10));
    EXPECT_FALSE(s.SetClientSize(10, kelhost::kMaxClientSide + 1));
}

TEST(SessionKeys, NamesAreNormalised) {
    // Letter case and aliases are evened out, and ctrl comes before shift whatever the order
    // typed. An empty result means the key has no use here, as for 6 or for a modifier that does
    // not belong to the key.
    const std::pair<const char*, const char*> cases[] = {
        {"Delete", "Delete"}, {"delete", "Delete"}, {"DEL", "Delete"},   {"Backspace", "Backspace"},
        {"M", "m"},           {"n", "n"},           {"Return", "Enter"}, {"esc", "Escape"},
        {"Ctrl+A", "ctrl+a"}, {"ctrl+z", "ctrl+z"}, {"Shift+Ctrl+Z", "ctrl+shift+z"},
        {"control+y", "ctrl+y"}, {"ctrl+s", "ctrl+s"}, {"+", "+"}, {"=", "+"}, {"-", "-"}, {"0", "0"},
        {"3", "3"},           {"L", "l"},           {"left", "Left"},     {"Down", "Down"},    {"6", ""},
        {"ctrl+q", ""},       {"alt+m", ""},        {"shift+m", ""},     {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(kelhost::NormaliseKeyName(in), out) << in;
}

TEST(SessionStatus, TitleAndStatusLineFollowTheEdits) {
    TempDir dir;
    auto s = OpenSession(Data("small.xml"), dir.File("small.xml"));
    EXPECT_EQ(s->Title(), "small.xml");
    // Mode and selection, zoom, the kind of new regions, the last action:
    // each once, whatever changed last.
    EXPECT_EQ(s->StatusLine(), "edit | 0 of 4 regions selected | zoom 100% | new: text | opened small.xml");
    s->Key("-");
    EXPECT_EQ(s->StatusLine(), "edit | 0 of 4 regions selected | zoom 75% | new: text | opened small.xml");
    s->Key("0");
    s->Key("ctrl+a");
    EXPECT_EQ(s->StatusLine(), "edit | 4 of 4 regions selected | zoom 100% | new: text | opened small.xml");
    s->Key("Escape");
    // With nothing selected the key changes the kind shown after "new:", but the last action stays
    // the one before it.
    s->Key("5");
    EXPECT_EQ(s->StatusLine(), "edit | 0 of 4 regions selected | zoom 100% | new: other | selection cleared");
    Click(*s, 70, 50);
    s->Key("2");
    EXPECT_EQ(s->StatusLine(), "edit | 1 of 4 regions selected | zoom 100% | new: table | 1 region: table");
    s->Key("t");
    Click(*s, 200, 150);
    EXPECT_EQ(s->StatusLine(), "cells | 1 cell selected | zoom 100% | new: table | cell selection on");
    s->Key("t");
    Click(*s, 70, 50);
    s->Key("Delete");
    EXPECT_EQ(s->Title(), "small.xml*");
    s->Key("ctrl+s");
    EXPECT_EQ(s->Title(), "small.xml");
    EXPECT_NE(s->StatusLine().find("saved small.xml"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir.File("small.xml")));
}

TEST(SessionFiles, ANewPageNeverReplacesAFileItDidNotOpen) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(kelhost::WriteImagePng(kelhost::BlankImage(400, 300), dir.File("scan.png"), error)) << error;
    const std::string theirs = dir.File("scan.xml");
    WriteText(theirs, ReadText(Data("small.xml")));
    const std::string refusal = theirs + " exists; open it or save elsewhere with --out";

    Session s;
    ASSERT_TRUE(s.Open(dir.File("scan.png"), "", "", error)) << error;
    // A new page takes the image's name with the ending xml as its target, which is how it meets a
    // file that is already there.
    EXPECT_EQ(s.Target(), theirs);
    EXPECT_FALSE(s.OwnsTarget());
    EXPECT_EQ(s.LastAction(), refusal);  // said at once, not only at the save
    // This replaces the last action, so the refusal found after the save must come from the save
    // itself.
    s.Key("ctrl+a");
    s.Key("ctrl+s");
    EXPECT_EQ(s.SaveError(), refusal);
    EXPECT_EQ(s.LastAction(), "save failed: " + refusal);
    EXPECT_FALSE(s.Save(std::string(), error));
    EXPECT_EQ(error, refusal);
    EXPECT_EQ(ReadText(theirs), ReadText(Data("small.xml")));
    // Saved elsewhere on purpose, the new file is the session's from then on.
    ASSERT_TRUE(s.Save(dir.File("mine.xml"), error)) << error;
    EXPECT_TRUE(s.SaveError().empty());
    s.Key("ctrl+s");
    EXPECT_TRUE(s.SaveError().empty()) << s.SaveError();

    // The file opened, a target named on purpose, and a file the session
    // wrote itself may all be replaced.
    Session opened;
    ASSERT_TRUE(opened.Open(theirs, dir.File("scan.png"), "", error)) << error;
    EXPECT_TRUE(opened.Save(std::string(), error)) << error;
    Session named;
    ASSERT_TRUE(named.Open(dir.File("scan.png"), "", theirs, error)) << error;
    EXPECT_TRUE(named.Save(std::string(), error)) << error;
    // The file must be gone before the next session opens the image, so that its default target is
    // free. Its second save then meets a file it wrote itself.
    std::filesystem::remove(theirs);
    Session fresh;
    ASSERT_TRUE(fresh.Open(dir.File("scan.png"), "", "", error)) << error;
    EXPECT_EQ(fresh.LastAction(), "new page of scan.png");
    EXPECT_TRUE(fresh.Save(std::string(), error)) << error;
    EXPECT_TRUE(fresh.Save(std::string(), error)) << error;
}

TEST(SessionFiles, AnImageOfAnotherSizeThanThePageIsPointedOut) {
    TempDir dir;
    std::string error;
    WriteText(dir.File("small.xml"), ReadText(Data("small.xml")));  // a page of 400 x 300
    ASSERT_TRUE(kelhost::WriteImagePng(kelhost::BlankImage(200, 150), dir.File("half.png"), error)) << error;
    ASSERT_TRUE(kelhost::WriteImagePng(kelhost::BlankImage(400, 300), dir.File("small.png"), error)) << error;
    Session s;
    // A wrong size is reported but does not make the opening fail.
    ASSERT_TRUE(s.Open(dir.File("small.xml"), dir.File("half.png"), "", error)) << error;
    EXPECT_EQ(s.LastAction(), "the image is 200 x 150 pixels, the page says 400 x 300");
    // The same session is used again, so the earlier remark about the size must not linger.
    ASSERT_TRUE(s.Open(dir.File("small.xml"), "", "", error)) << error;
    EXPECT_EQ(s.LastAction(), "opened small.xml");
}
