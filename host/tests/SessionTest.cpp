// The session's answer to every message of the layout object, driven by real
// gestures and keys through the library; the undo history; the view.
#include "HostTestSupport.h"

using namespace hosttest;
using kelhost::Session;

namespace {

// small.xml at zoom 1: a (20,20)-(120,80), b (150,20)-(250,80),
// c (20,120)-(120,200), table t (150,120)-(350,220) with 2 x 2 cells.
struct SmallPage : ::testing::Test {
    TempDir dir;
    std::unique_ptr<Session> s = OpenSession(Data("small.xml"), dir.File("small.xml"));
    std::vector<UINT> messages;
    void SetUp() override {
        s->onMessage = [this](UINT m, WPARAM, LPARAM) { messages.push_back(m); };
    }
    kelhost::Document& Doc() { return s->Doc(); }
    _APL_REGN* Region(const std::string& id) {
        for (_APL_REGN* r : Doc().Regions())
            if (Doc().RegionId(*r) == id) return r;
        return nullptr;
    }
    // A band over empty space, left pending, then made a region.
    void DrawRegion(int x0, int y0, int x1, int y1) {
        Drag(*s, x0, y0, x1, y1);
        s->Key("Enter");
    }
    // Grabs the selected region at its top frame line and moves it by dy.
    void MoveDown(_APL_REGN* r, int dy) {
        const int x = r->x + 25, y = r->y - 1;
        Drag(*s, x, y, x, y + dy);
    }
};

}  // namespace

TEST_F(SmallPage, ABandAppendsARegionOfTheChosenKind) {
    s->Key("5");
    Drag(*s, 200, 240, 300, 280);  // encloses nothing: a pending band
    EXPECT_EQ(Doc().Count(), 4);
    s->Press(390, 290, false, false);  // the next press makes it a region
    s->Release(390, 290, false, false);
    ASSERT_EQ(Doc().Count(), 5);
    _APL_REGN* r = Doc().Regions().back();
    EXPECT_EQ(kelhost::BoxOf(*r), (kelhost::Box{200, 240, 100, 40}));
    EXPECT_EQ(r->attr.kind, kelhost::kKindSeparator);
    EXPECT_EQ(Doc().ElementName(*r), "SeparatorRegion");
    const std::vector<UINT> expected = {WM_LAYOUT_UNDO_CREATE, WM_LAYOUT_APPEND};
    EXPECT_TRUE(std::search(messages.begin(), messages.end(), expected.begin(), expected.end()) != messages.end());
    EXPECT_EQ(s->UndoDepth(), 1u);
    EXPECT_EQ(s->Title(), "small.xml*");
    EXPECT_NE(s->StatusLine().find("separator region added"), std::string::npos) << s->StatusLine();
    s->Key("ctrl+z");
    EXPECT_EQ(Doc().Count(), 4);
    EXPECT_EQ(s->Title(), "small.xml");
    s->Key("ctrl+y");
    EXPECT_EQ(Doc().Count(), 5);
}

TEST_F(SmallPage, DeleteFreesTheRecordsAndHandsOverTheNewHead) {
    Click(*s, 70, 50);
    ASSERT_EQ(Region("a")->select, 1);
    s->Key("Delete");
    EXPECT_EQ(Ids(Doc()), (std::vector<std::string>{"b", "c", "t"}));
    EXPECT_EQ(s->Layout().m_pRegnTop, Doc().Head());
    EXPECT_NE(s->StatusLine().find("1 region deleted"), std::string::npos);
    // Gestures after the delete walk the new list (a stale head would show
    // under the address sanitizer).
    Click(*s, 200, 50);
    EXPECT_EQ(Region("b")->select, 1);
    s->Key("Escape");
    s->Key("ctrl+z");
    EXPECT_EQ(Ids(Doc()), (std::vector<std::string>{"a", "b", "c", "t"}));
    EXPECT_EQ(Region("a")->select, 1);  // it comes back selected
    EXPECT_EQ(Region("a")->del, 0);
    EXPECT_EQ(s->Layout().m_pRegnTop, Doc().Head());
    // Nothing selected: nothing to delete, no undo point.
    s->Key("Escape");
    const std::size_t depth = s->UndoDepth();
    s->Key("Backspace");
    EXPECT_EQ(s->UndoDepth(), depth);
    EXPECT_EQ(Doc().Count(), 4);
}

TEST_F(SmallPage, MergeMakesOneRegionOfTheKindItsPartsShare) {
    Click(*s, 70, 50);
    Click(*s, 200, 50, true);
    ASSERT_EQ(s->Layout().GetSelectLayoutCount(), 2);
    messages.clear();
    s->Key("m");
    EXPECT_EQ(messages, (std::vector<UINT>{WM_LAYOUT_UNDO_CREATE, WM_LAYOUT_DELETE, WM_LAYOUT_APPEND}));
    ASSERT_EQ(Doc().Count(), 3);
    _APL_REGN* merged = Doc().Regions().back();
    EXPECT_EQ(kelhost::BoxOf(*merged), (kelhost::Box{20, 20, 230, 60}));
    EXPECT_EQ(merged->attr.kind, kelhost::kKindText);
    EXPECT_NE(s->StatusLine().find("2 regions merged"), std::string::npos);
    EXPECT_EQ(s->UndoDepth(), 1u);  // one step for the whole merge
    // Saved, the merged region holds the text lines of its parts.
    std::string error;
    ASSERT_TRUE(s->Save(std::string(), error)) << error;
    pugi::xml_document out;
    ASSERT_TRUE(out.load_file(dir.File("small.xml").c_str()));
    pugi::xml_node region = ById(out, "kr1");
    EXPECT_STREQ(region.name(), "TextRegion");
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

TEST_F(SmallPage, AMoveLeavesAnUndoPointWithTheOldRectangle) {
    Click(*s, 70, 50);
    messages.clear();
    Drag(*s, 45, 19, 55, 29);
    EXPECT_EQ(kelhost::BoxOf(*Region("a")), (kelhost::Box{30, 30, 100, 60}));
    EXPECT_NE(std::find(messages.begin(), messages.end(), WM_LAYOUT_CHANGED), messages.end());
    EXPECT_EQ(s->UndoDepth(), 1u);
    EXPECT_NE(s->StatusLine().find("region moved"), std::string::npos);
    s->Key("ctrl+z");
    EXPECT_EQ(kelhost::BoxOf(*Region("a")), (kelhost::Box{20, 20, 100, 60}));
    s->Key("ctrl+shift+z");
    EXPECT_EQ(kelhost::BoxOf(*Region("a")), (kelhost::Box{30, 30, 100, 60}));
}

TEST_F(SmallPage, ResizingATableFitsItsCells) {
    Click(*s, 200, 150);
    ASSERT_EQ(Region("t")->select, 1);
    const kelhost::Snapshot before = Doc().TakeSnapshot();
    Drag(*s, 351, 221, 251, 171);  // the bottom-right handle, half the size
    _APL_REGN* t = Region("t");
    ASSERT_LT(t->cx, 200);
    const _CELL_REGN* c = t->pTable->pCells;
    // The grid still fills the table.
    EXPECT_EQ(c[0].x, 0);
    EXPECT_EQ(c[1].x + c[1].cx, t->cx);
    EXPECT_EQ(c[3].y + c[3].cy, t->cy);
    EXPECT_EQ(c[0].x + c[0].cx, c[1].x);
    EXPECT_NE(s->StatusLine().find("region resized"), std::string::npos);
    // Saved, the cell polygons follow.
    std::string error;
    ASSERT_TRUE(s->Save(std::string(), error)) << error;
    pugi::xml_document out;
    ASSERT_TRUE(out.load_file(dir.File("small.xml").c_str()));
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
    EXPECT_EQ(messages, std::vector<UINT>{WM_LAYOUT_NUMBER_END});
    EXPECT_EQ(s->CurrentMode(), Session::Mode::Edit);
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
    EXPECT_EQ(Ids(Doc()), (std::vector<std::string>{"c", "b", "a", "t"}));
    s->Key("Escape");
    EXPECT_EQ(s->CurrentMode(), Session::Mode::Edit);
    EXPECT_EQ(Ids(Doc()), (std::vector<std::string>{"a", "b", "c", "t"}));
    EXPECT_EQ(s->Layout().m_pRegnTop, Doc().Head());
    EXPECT_EQ(s->Layout().GetSelectLayoutCount(), 0);
    EXPECT_EQ(s->UndoDepth(), 0u);
    EXPECT_FALSE(s->Modified());
}

TEST_F(SmallPage, WhileNumberingADragOnAPlacedRegionMovesNothing) {
    s->Key("n");
    Click(*s, 70, 50);
    ASSERT_EQ(Region("a")->select, 1);
    messages.clear();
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

TEST_F(SmallPage, OpeningAnotherPageEndsTheNumbering) {
    s->Key("n");
    Click(*s, 70, 160);
    s->Adopt(LoadDoc(Data("page-2013.xml")), kelhost::BlankImage(300, 200), dir.File("old.xml"));
    EXPECT_EQ(s->CurrentMode(), Session::Mode::Edit);
    EXPECT_EQ(s->Layout().m_pRegnTop, Doc().Head());
    EXPECT_EQ(s->UndoDepth(), 0u);
    Click(*s, 100, 100);  // the new page's r2
    EXPECT_EQ(s->Layout().GetSelectLayoutCount(), 1);
}

TEST_F(SmallPage, NumberingEndsWhenTheLastRegionIsPlaced) {
    s->Key("n");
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
    Click(*s, 300, 195);
    EXPECT_NE(std::find(messages.begin(), messages.end(), WM_LAYOUT_CELLSEL), messages.end());
    ASSERT_EQ(s->Layout().m_SelCellArray.GetSize(), 1);
    const auto* info = static_cast<_CELL_INFO*>(s->Layout().m_SelCellArray[0]);
    EXPECT_EQ(info->index, 3);
    EXPECT_NE(s->StatusLine().find("cells | 1 cell selected"), std::string::npos) << s->StatusLine();
    s->Key("t");
    EXPECT_EQ(s->CurrentMode(), Session::Mode::Edit);
    EXPECT_EQ(s->Layout().m_SelCellArray.GetSize(), 0);
}

TEST_F(SmallPage, ABandAtTheEdgeScrollsTheViewAndTheBandFollows) {
    ASSERT_TRUE(s->SetClientSize(200, 150));
    messages.clear();
    s->Press(135, 100, false, false);
    s->Move(160, 105, false, false);
    s->Move(205, 105, false, false);
    const std::vector<UINT> expected = {WM_LAYOUT_AUTOSCROLL, WM_LAYOUT_AUTOSCROLL, WM_HSCROLL};
    EXPECT_TRUE(std::search(messages.begin(), messages.end(), expected.begin(), expected.end()) != messages.end());
    EXPECT_EQ(s->ScrollX(), 30);
    EXPECT_EQ(s->Layout().m_ScrollX, 30);
    EXPECT_EQ(s->Layout().m_DragRect.left, 105);  // the anchor stays on its image pixel
    EXPECT_EQ(s->Layout().m_DragRect.right, 200);
    s->Release(205, 105, false, false);
    // Arrow keys scroll one line the same way, within the range.
    s->Key("Down");
    EXPECT_EQ(s->ScrollY(), 30);
    s->Key("Up");
    s->Key("Up");
    EXPECT_EQ(s->ScrollY(), 0);
    EXPECT_EQ(s->Layout().m_ScrollY, 0);
}

TEST_F(SmallPage, ClearingTheUndoPointDropsTheLastOne) {
    Click(*s, 70, 50);
    s->Key("Delete");
    ASSERT_EQ(s->UndoDepth(), 1u);
    s->Layout().ClearUndoRegn();
    EXPECT_EQ(s->UndoDepth(), 0u);
    s->Key("ctrl+z");
    EXPECT_EQ(Doc().Count(), 3);
    EXPECT_NE(s->StatusLine().find("nothing to undo"), std::string::npos);
}

TEST_F(SmallPage, UndoAndRedoRestoreEveryStepExactly) {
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
    MoveDown(Doc().Regions().back(), 10);
    record();
    s->Key("n");  // renumber: table, merged region, then the new one
    Click(*s, 200, 150);
    Click(*s, 70, 60);
    s->Key("Enter");
    record();
    for (std::size_t i = 1; i < states.size(); ++i)
        ASSERT_FALSE(kelhost::SameContent(states[i], states[i - 1])) << "step " << i << " changed nothing";
    ASSERT_EQ(s->UndoDepth(), 5u);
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
    EXPECT_EQ(s->UndoDepth(), kelhost::kHistoryDepth);
}

TEST(SessionView, PaintsTheImageScaledUnderTheLayout) {
    kelhost::PageImage image = kelhost::BlankImage(400, 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            image.pixels[static_cast<std::size_t>(y) * 400 + x] =
                RGB(static_cast<BYTE>(x % 256), static_cast<BYTE>(y % 256), static_cast<BYTE>(x / 256 + 7));
    auto doc = std::make_unique<kelhost::Document>();
    doc->NewPage("scan.png", 400, 300);
    Session s;
    ASSERT_TRUE(s.SetClientSize(100, 80));
    s.Adopt(std::move(doc), image, "scan.xml");
    struct Case {
        double zoom;
        int scrollX, scrollY;
    };
    for (const Case& c : {Case{0.5, 0, 0}, Case{2.0, 30, 40}, Case{1.5, 7, 0}}) {
        ASSERT_TRUE(s.SetZoom(c.zoom));
        s.ScrollBy(-100000, -100000);
        s.ScrollBy(c.scrollX, c.scrollY);
        ASSERT_EQ(s.ScrollX(), c.scrollX);
        for (int v = 0; v < 80; v += 7) {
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
    s.Key("-");
    s.Key("-");
    EXPECT_EQ(s.Zoom(), 0.75);
    s.Key("0");
    EXPECT_EQ(s.Zoom(), 1.0);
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
    EXPECT_EQ(s->StatusLine(), "edit | 0 of 4 regions selected | zoom 100% | new: text | zoom 100%");
    Click(*s, 70, 50);
    s->Key("2");
    EXPECT_EQ(s->StatusLine(), "edit | 1 of 4 regions selected | zoom 100% | new: table | new regions: table");
    s->Key("Delete");
    EXPECT_EQ(s->Title(), "small.xml*");
    s->Key("ctrl+s");
    EXPECT_EQ(s->Title(), "small.xml");
    EXPECT_NE(s->StatusLine().find("saved small.xml"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir.File("small.xml")));
}
