// Reading and writing PAGE XML: round trips, kinds, reading order, tables,
// what a save changes, schema versions, and refused files.
#include <cstring>

#include "HostTestSupport.h"
#include "kelhost/PageImage.h"
#include "kelhost/XmlText.h"

using namespace hosttest;
using kelhost::Document;

namespace {

// A fixed stamp makes the output of an edited save predictable, so tests can compare whole lines
// and repeated saves exactly. It differs from the 2021 stamp in small.xml, which makes a rewritten
// LastChange visible.
constexpr const char* kStamp = "2030-01-01T00:00:00";

// Saves under the given name in the test's folder and returns the bytes read back from disk, so
// comparisons cover line ends and byte order marks too. The name may contain a subfolder, which
// must already exist. A failed save is recorded but does not stop the test; the text returned is
// then whatever the file holds, or empty if there is none.
std::string SaveText(Document& doc, const TempDir& dir, const std::string& name = "out.xml") {
    std::string error;
    kelhost::SaveOptions options;
    options.lastChange = kStamp;
    EXPECT_TRUE(doc.Save(dir.File(name), options, error)) << error;
    return ReadText(dir.File(name));
}

// Walks the list in its current order and returns the document's own record, so writing to the
// result edits the document. An unknown id marks the test as failed and gives null. Most callers
// dereference the result at once, so the id must exist in the fixture.
_APL_REGN* Find(Document& doc, const std::string& id) {
    for (_APL_REGN* r : doc.Regions())
        if (doc.RegionId(*r) == id) return r;
    ADD_FAILURE() << "no region " << id;
    return nullptr;
}

// load_string works on its own copy of the text, so the returned document may outlive the string.
// Nodes taken from it may not outlive the document, which matters when the result is used as a
// temporary.
pugi::xml_document Parse(const std::string& text) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(text.c_str()));
    return doc;
}

}  // namespace

// SaveText always passes the 2030 stamp, so identical bytes also show that a save without edits
// leaves the file's own LastChange alone.
TEST(PageXmlRoundTrip, UneditedSaveIsByteIdentical) {
    const std::string files[] = {Data("every-feature-2019.xml"), Data("page-2013.xml"),
                                 Data("page-2024.xml"), Data("small.xml"),
                                 std::string(KELHOST_SAMPLES) + "/sample-page.xml"};
    for (const std::string& file : files) {
        // Saved in the folder it was read from (another folder may need
        // another image name).
        TempDir dir;
        WriteText(dir.File("in.xml"), ReadText(file));
        auto doc = LoadDoc(dir.File("in.xml"));
        EXPECT_EQ(SaveText(*doc, dir), ReadText(file)) << file;
        // Saving again changes nothing either.
        EXPECT_EQ(SaveText(*doc, dir, "again.xml"), ReadText(file)) << file;
    }
}

TEST(PageXmlRoundTrip, WindowsLineEndsAndByteOrderMarkAreKept) {
    TempDir dir;
    std::string text = ReadText(Data("small.xml"));
    std::string crlf = "\xEF\xBB\xBF";
    // Each line feed becomes a carriage return and line feed, and other characters are copied. The
    // helpers read and write in binary mode, so these bytes reach the loader and come back without
    // translation.
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    WriteText(dir.File("crlf.xml"), crlf);
    auto doc = LoadDoc(dir.File("crlf.xml"));
    EXPECT_EQ(SaveText(*doc, dir), crlf);
}

TEST(PageXmlRead, KindsFollowTheOneTable) {
    auto doc = LoadDoc(Data("every-feature-2019.xml"));
    // Several region types share one kind: r_image, r_chart and r_map are all 3, r_noise and
    // r_maths both 4. The kind alone therefore cannot tell which element a region was read from.
    const std::pair<const char*, short> expected[] = {
        {"r_text", 1},  {"r_lshape", 1}, {"r_image", 3}, {"r_graphic", 3}, {"r_chart", 3}, {"r_drawing", 3},
        {"r_map", 3},   {"r_sep", 5},    {"r_noise", 4}, {"r_maths", 4},   {"r_table", 2},
    };
    for (const auto& [id, kind] : expected) {
        _APL_REGN* r = Find(*doc, id);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->attr.kind, kind) << id;
    }
    auto newer = LoadDoc(Data("page-2024.xml"));
    EXPECT_EQ(Find(*newer, "x1")->attr.kind, kelhost::kKindOther);  // CustomRegion
    // The way back from a kind gives a single element name, so it is not the inverse of reading.
    // Were it applied to unedited regions, those whose element has another name would be renamed
    // on saving.
    EXPECT_STREQ(kelhost::ElementOfKind(1), "TextRegion");
    EXPECT_STREQ(kelhost::ElementOfKind(2), "TableRegion");
    EXPECT_STREQ(kelhost::ElementOfKind(3), "ImageRegion");
    EXPECT_STREQ(kelhost::ElementOfKind(4), "UnknownRegion");
    EXPECT_STREQ(kelhost::ElementOfKind(5), "SeparatorRegion");
}

TEST(PageXmlRead, RegionsBecomeRecordsWithTheirBoundingBoxes) {
    auto doc = LoadDoc(Data("every-feature-2019.xml"));
    // The L-shaped polygon's box; a flat separator still one pixel high.
    EXPECT_EQ(kelhost::BoxOf(*Find(*doc, "r_lshape")), (kelhost::Box{130, 10, 100, 60}));
    // Width and height are plain differences of the extreme coordinates: the L-shape runs from x
    // 130 to 230 and y 10 to 70, which gives 100 x 60. A flat line would come out 0 high by that
    // rule, so its height is raised to 1.
    EXPECT_EQ(kelhost::BoxOf(*Find(*doc, "r_sep")), (kelhost::Box{10, 80, 380, 1}));
    EXPECT_EQ(Find(*doc, "r_text")->pTable, nullptr);
}

TEST(PageXmlRead, ListOrderFollowsTheReadingOrder) {
    // Indices sort the ordered groups, a nested group's own region comes
    // first, unordered members keep document order, the rest follow in
    // document order.
    auto doc = LoadDoc(Data("every-feature-2019.xml"));
    EXPECT_EQ(Ids(*doc), (std::vector<std::string>{"r_text", "r_image", "r_lshape", "r_chart", "r_table", "r_noise",
                                                   "r_graphic", "r_drawing", "r_map", "r_sep", "r_maths"}));
    auto old = LoadDoc(Data("page-2013.xml"));
    EXPECT_EQ(Ids(*old), (std::vector<std::string>{"r2", "r1", "r3"}));
    auto unordered = LoadDoc(Data("page-2024.xml"));  // no reading order at all
    EXPECT_EQ(Ids(*unordered), (std::vector<std::string>{"t1", "x1", "tab"}));
}

TEST(PageXmlRead, TableCellsWithSpansAndPlaceholders) {
    struct Expect {
        int x, y, cx, cy;
    };
    auto doc = LoadDoc(Data("every-feature-2019.xml"));
    _APL_REGN* t = Find(*doc, "r_table");
    ASSERT_NE(t->pTable, nullptr);
    EXPECT_EQ(t->pTable->rows, 3);
    EXPECT_EQ(t->pTable->cols, 3);
    // Row-major, relative to the table; covered and missing places are
    // placeholders.
    const Expect cells[9] = {{0, 0, 100, 100}, {100, 0, 200, 50}, {0, 0, 0, 0},   {0, 0, 0, 0},     {100, 50, 100, 50},
                             {200, 50, 100, 50}, {0, 100, 100, 50}, {0, 0, 0, 0}, {200, 100, 100, 50}};
    // Place i is row * 3 + column. Cell 0 is 100 high over rows of 50, so it covers place 3 below
    // it; cell 1 is 200 wide and covers place 2. Place 7, in the middle of the last row, is
    // covered by no span: the file has no cell there.
    for (int i = 0; i < 9; ++i) {
        const _CELL_REGN& c = t->pTable->pCells[i];
        EXPECT_EQ(c.x, cells[i].x) << i;
        EXPECT_EQ(c.y, cells[i].y) << i;
        EXPECT_EQ(c.cx, cells[i].cx) << i;
        EXPECT_EQ(c.cy, cells[i].cy) << i;
        // A placeholder is recognised by a zero key as well as by its zero size, and the two must
        // agree for each place. Code that skips placeholders by either sign then sees the same
        // cells.
        EXPECT_EQ(kelhost::CellKey(c) == 0, cells[i].cx == 0) << i;
    }
    // Rows and columns from the largest index when the table does not say.
    auto newer = LoadDoc(Data("page-2024.xml"));
    _APL_REGN* tab = Find(*newer, "tab");
    ASSERT_NE(tab->pTable, nullptr);
    EXPECT_EQ(tab->pTable->rows, 1);
    EXPECT_EQ(tab->pTable->cols, 2);
    // The largest column index is 1, which gives two columns although the first place holds no
    // cell. That place must still be in the array, or the cell at x 140 would move to the wrong
    // column.
    EXPECT_EQ(tab->pTable->pCells[0].cx, 0);
    EXPECT_EQ(tab->pTable->pCells[1].x, 140);
    // A table without cells has no grid, whatever its attributes say.
    auto old = LoadDoc(Data("page-2013.xml"));
    EXPECT_EQ(Find(*old, "r3")->pTable, nullptr);
}

TEST(PageXmlWrite, MovedAndResizedRegionsCarryTheirPolygons) {
    TempDir dir;
    auto doc = LoadDoc(Data("every-feature-2019.xml"));
    // The edits are made on the records' boxes, not on polygons. Saving has to work out the new
    // points from the change of box: a shift for the L-shape and the table, a scaling for the
    // image.
    _APL_REGN* l = Find(*doc, "r_lshape");
    l->x += 5;
    l->y += 7;
    _APL_REGN* image = Find(*doc, "r_image");
    image->cx *= 2;
    _APL_REGN* table = Find(*doc, "r_table");
    table->y += 10;
    doc->Touch();
    const std::string original = ReadText(Data("every-feature-2019.xml"));
    const std::string saved = SaveText(*doc, dir);
    const pugi::xml_document out = Parse(saved);
    // Not flattened: the six corners move with the box.
    EXPECT_EQ(PointsOf(out, "r_lshape"), "135,17 235,17 235,37 175,37 175,77 135,77");
    // The image was 40 wide and is now 80. Points are scaled from the left edge, so x 250 stays
    // and x 290 becomes 250 + 40 * 2 = 330, while y is untouched.
    EXPECT_EQ(PointsOf(out, "r_image"), "250,10 330,10 330,50 250,50");
    EXPECT_EQ(PointsOf(out, "r_table"), "100,110 400,110 400,260 100,260");
    // The cells move with their table; their text lines stay as they were.
    EXPECT_EQ(PointsOf(out, "c00"), "100,110 200,110 200,210 100,210");
    // This cell lies at (200, 100) inside the table. With the table moved from (100, 100) to (100,
    // 110), its corner becomes (300, 210), and its size of 100 x 50 gives the opposite corner
    // (400, 260).
    EXPECT_EQ(PointsOf(out, "c22"), "300,210 400,210 400,260 300,260");
    EXPECT_EQ(PointsOf(out, "c00_l1"), "105,105 195,105 195,120 105,120");
    // Nothing else differs from the file that was read.
    std::vector<std::string> changed = LinesOnlyIn(saved, original);
    // Ten lines are three region outlines, the outlines of the six real cells in the table, and
    // LastChange. Placeholders have no element and add none.
    EXPECT_EQ(changed.size(), 10u);
    for (const std::string& line : changed)
        EXPECT_TRUE(line.find("<Coords points=") != std::string::npos ||
                    line.find("<LastChange>2030-01-01T00:00:00</LastChange>") != std::string::npos)
            << line;
    // The comparison the other way round catches lines that were lost, which the first one cannot
    // see.
    EXPECT_EQ(LinesOnlyIn(original, saved).size(), 10u);
}

TEST(PageXmlWrite, DeletedRegionsAndTheirReferencesGo) {
    TempDir dir;
    auto doc = LoadDoc(Data("every-feature-2019.xml"));
    for (const char* id : {"r_chart", "r_noise", "r_graphic"}) Find(*doc, id)->del = 1;
    // Deleting takes two steps: del marks the records, and DeleteMarked takes the marked ones out
    // of the list and returns them. The save then drops their elements and whatever refers to
    // them.
    EXPECT_EQ(doc->DeleteMarked().size(), 3u);
    const pugi::xml_document out = Parse(SaveText(*doc, dir));
    // rel1 and ro_misc are not regions. They have to disappear as a consequence of the deletions,
    // or the saved file would keep a relation or a group without its members.
    for (const char* id : {"r_chart", "r_noise", "r_graphic", "rel1", "ro_misc"})
        EXPECT_FALSE(ById(out, id)) << id;
    // The relation went with its source, and the Relations left empty too.
    EXPECT_FALSE(out.select_node("//Relations"));
    // The reading order keeps its structure: the order did not change.
    EXPECT_EQ(ReadingOrderRefs(out), (std::vector<std::string>{"r_table", "r_text", "r_image", "r_lshape"}));
    // The references above are in file order with r_table first, although the list itself starts
    // with r_text. An order rebuilt from the list would start with r_text, so that result and the
    // surviving nested group both show that the original structure was kept.
    EXPECT_TRUE(ById(out, "ro_fig"));
}

TEST(PageXmlWrite, NewRegionsGetRectanglesAndFreshIds) {
    TempDir dir;
    // A file that already uses the first fresh id.
    std::string text = ReadText(Data("small.xml"));
    // This renames the region's id and the references to it alike. The loop searches from the
    // start each time and ends because the replacement does not contain the quoted text it looks
    // for.
    for (std::size_t at; (at = text.find("\"c\"")) != std::string::npos;) text.replace(at, 3, "\"kr1\"");
    WriteText(dir.File("in.xml"), text);
    auto doc = LoadDoc(dir.File("in.xml"));
    _REGN_ATTR attr{};
    // The same attr is changed and used again for the second region. The first must keep its
    // separator kind, as the element name checked below shows, so Append has to take the values at
    // the time of the call.
    attr.kind = kelhost::kKindSeparator;
    doc->Append(10, 250, 300, 4, attr);
    attr.kind = kelhost::kKindText;
    doc->Append(300, 10, 80, 90, attr);
    const std::string saved = SaveText(*doc, dir);
    const pugi::xml_document out = Parse(saved);
    pugi::xml_node sep = ById(out, "kr2");
    EXPECT_STREQ(sep.name(), "SeparatorRegion");
    // A new region has no polygon of its own, so its box is written as four corners clockwise from
    // the top left: 10 + 300 = 310 and 250 + 4 = 254.
    EXPECT_EQ(PointsOf(out, "kr2"), "10,250 310,250 310,254 10,254");
    EXPECT_STREQ(ById(out, "kr3").name(), "TextRegion");
    EXPECT_EQ(PointsOf(out, "kr3"), "300,10 380,10 380,100 300,100");
    // New regions at the end of the list are where the file puts them
    // anyway: the reading order stays as it was.
    EXPECT_EQ(ReadingOrderRefs(out), (std::vector<std::string>{"a", "b", "kr1", "t"}));
    // The ids stay the same from save to save.
    EXPECT_EQ(SaveText(*doc, dir, "again.xml"), saved);
    auto reread = LoadDoc(dir.File("out.xml"));
    EXPECT_EQ(Ids(*reread), (std::vector<std::string>{"a", "b", "kr1", "t", "kr2", "kr3"}));
}

TEST(PageXmlWrite, ANewKindRenamesTheElementAndKeepsItsContent) {
    TempDir dir;
    WriteText(dir.File("in.xml"), ReadText(Data("small.xml")));
    auto doc = LoadDoc(dir.File("in.xml"));
    Find(*doc, "a")->attr.kind = kelhost::kKindImage;  // a text region with a text line
    Find(*doc, "t")->attr.kind = kelhost::kKindText;   // a table with its cells
    Find(*doc, "c")->attr.kind = kelhost::kKindTable;  // a figure: a table without cells
    _REGN_ATTR attr{};
    attr.kind = kelhost::kKindText;
    // Append returns the new record, so its kind can still change before the first save. The
    // element is then created under the final kind and never exists as a TextRegion.
    doc->Append(300, 240, 50, 30, attr)->attr.kind = kelhost::kKindSeparator;
    const std::string original = ReadText(Data("small.xml"));
    const std::string saved = SaveText(*doc, dir);
    const pugi::xml_document out = Parse(saved);
    EXPECT_STREQ(ById(out, "a").name(), "ImageRegion");
    EXPECT_TRUE(ById(out, "a").find_child_by_attribute("TextLine", "id", "a_l1"));
    EXPECT_STREQ(ById(out, "t").name(), "TextRegion");
    EXPECT_STREQ(ById(out, "t").attribute("rows").value(), "2");
    for (const char* cell : {"t00", "t01", "t10", "t11"}) EXPECT_EQ(ById(out, cell).parent(), ById(out, "t")) << cell;
    EXPECT_STREQ(ById(out, "c").name(), "TableRegion");
    // The XPath star selects child elements alone, not text or white space. A region turned into a
    // table gets no invented cells, which is why reading it back below gives a null pTable.
    EXPECT_EQ(ById(out, "c").select_nodes("*").size(), 1u);  // its Coords alone
    EXPECT_STREQ(ById(out, "kr1").name(), "SeparatorRegion");
    // Only the renamed tags and the stamp differ from the file read (the new
    // region adds lines of its own; closing tags are counted as a pool).
    EXPECT_EQ(LinesOnlyIn(original, saved),
              (std::vector<std::string>{"    <LastChange>2021-01-01T00:00:00</LastChange>",
                                        "    <TextRegion id=\"a\">", "    <ImageRegion id=\"c\">",
                                        "    <TableRegion id=\"t\" rows=\"2\" columns=\"2\">"}));
    EXPECT_NE(saved.find("    <ImageRegion id=\"a\">\n      <Coords points=\"20,20 120,20 120,80 20,80\"/>\n"
                         "      <TextLine id=\"a_l1\">"),
              std::string::npos);
    // The three changes pass the names round among a, c and t: text to image, image to table,
    // table to text. The number of closing tags of each name stays the same, so the line
    // comparison cannot notice a wrong one. This checks that c really closes as a TableRegion,
    // just before t.
    EXPECT_NE(saved.find("    </TableRegion>\n    <TextRegion id=\"t\" rows=\"2\" columns=\"2\">"), std::string::npos);
    // Read again, the regions have their new kinds; a kind put back gives the
    // element that was read, byte for byte.
    auto reread = LoadDoc(dir.File("out.xml"));
    EXPECT_EQ(Find(*reread, "a")->attr.kind, kelhost::kKindImage);
    EXPECT_EQ(Find(*reread, "c")->attr.kind, kelhost::kKindTable);
    EXPECT_EQ(Find(*reread, "c")->pTable, nullptr);
    auto every = LoadDoc(Data("every-feature-2019.xml"));
    // The kind is changed and put back before saving. Kind 3 stands for several element names, so
    // the save has to go by whether the kind differs from the one read, not simply write the name
    // ElementOfKind gives.
    Find(*every, "r_graphic")->attr.kind = kelhost::kKindText;
    Find(*every, "r_graphic")->attr.kind = kelhost::kKindImage;
    EXPECT_EQ(SaveText(*every, dir, "every.xml"), ReadText(Data("every-feature-2019.xml")));
    // A prefixed file keeps its prefix.
    auto prefixed = LoadDoc(Data("page-2024.xml"));
    Find(*prefixed, "t1")->attr.kind = kelhost::kKindSeparator;
    const std::string withPrefix = SaveText(*prefixed, dir, "prefixed.xml");
    // Opening and closing tags are checked separately, since both must carry the prefix for the
    // file to stay well formed.
    EXPECT_NE(withPrefix.find("<pc:SeparatorRegion id=\"t1\">"), std::string::npos) << withPrefix;
    EXPECT_NE(withPrefix.find("</pc:SeparatorRegion>"), std::string::npos);
}

TEST(PageXmlWrite, APageSavedElsewhereStillFindsItsImage) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("a"));
    std::filesystem::create_directories(dir.File("b"));
    const std::string original = ReadText(Data("small.xml"));
    WriteText(dir.File("a/page.xml"), original);
    std::string error;
    // The image must really exist beside the page. A save into another folder adjusts the name for
    // an image that is there, while a missing one keeps its name, as the orphan case at the end
    // shows.
    ASSERT_TRUE(kelhost::WriteImagePng(kelhost::BlankImage(400, 300), dir.File("a/small.png"), error)) << error;
    auto doc = LoadDoc(dir.File("a/page.xml"));
    // Beside the page: as it was.
    EXPECT_EQ(SaveText(*doc, dir, "a/copy.xml"), original);
    // In another folder: the image named from there, nothing else changed.
    const std::string moved = SaveText(*doc, dir, "b/page.xml");
    EXPECT_EQ(LinesOnlyIn(moved, original),
              std::vector<std::string>{
                  "  <Page imageFilename=\"../a/small.png\" imageWidth=\"400\" imageHeight=\"300\">"});
    // equivalent asks whether two paths lead to the same file, so it does not matter if ImagePath
    // still contains the step through the parent folder.
    EXPECT_TRUE(std::filesystem::equivalent(LoadDoc(dir.File("b/page.xml"))->ImagePath(), dir.File("a/small.png")));
    // An image that was not there to begin with keeps its name.
    auto orphan = LoadDoc(Data("small.xml"));
    EXPECT_EQ(SaveText(*orphan, dir, "b/orphan.xml"), original);
}

TEST(PageXmlWrite, ReadingOrderIsRewrittenFromTheListOrder) {
    struct Case {
        std::string file;
        std::string prefix;
    };
    const Case cases[] = {{Data("every-feature-2019.xml"), ""}, {Data("page-2013.xml"), ""},
                          {Data("page-2024.xml"), "pc:"}};
    for (const Case& c : cases) {
        TempDir dir;
        auto doc = LoadDoc(c.file);
        kelhost::Snapshot s = doc->TakeSnapshot();
        // The order is changed through a snapshot: reverse its regions, then restore it. The save
        // sees a list order that differs from the one the file gives, and that is what makes it
        // rewrite the reading order.
        std::reverse(s.regions.begin(), s.regions.end());
        doc->Restore(s);
        std::vector<std::string> ids = Ids(*doc);
        const pugi::xml_document out = Parse(SaveText(*doc, dir));
        // The rewritten order names the whole list, including regions such as r_sep that had no
        // reference before. Otherwise reading the file again would put those after the rest and
        // lose the new order.
        EXPECT_EQ(ReadingOrderRefs(out), ids) << c.file;
        // local-name() ignores the prefix, so one query finds the element in prefixed and
        // unprefixed files. The name of the group is then compared with its prefix.
        pugi::xml_node group = out.select_node("//*[local-name()='ReadingOrder']/*").node();
        EXPECT_EQ(std::string(group.name()), c.prefix + "OrderedGroup") << c.file;
        // Re-read, the file gives the same list.
        auto reread = LoadDoc(dir.File("out.xml"));
        EXPECT_EQ(Ids(*reread), ids) << c.file;
    }
    // The group keeps its id; a file without a reading order gets one before
    // its first region.
    TempDir dir;
    auto doc = LoadDoc(Data("page-2024.xml"));
    kelhost::Snapshot s = doc->TakeSnapshot();
    std::swap(s.regions[0], s.regions[1]);
    doc->Restore(s);
    const std::string saved = SaveText(*doc, dir);
    EXPECT_NE(saved.find("  <pc:Page imageFilename=\"new.png\" imageWidth=\"300\" imageHeight=\"200\">\n"
                         "    <pc:ReadingOrder>\n      <pc:OrderedGroup id=\"ro1\" caption=\"Regions reading order\">\n"
                         "        <pc:RegionRefIndexed index=\"0\" regionRef=\"x1\"/>\n"),
              std::string::npos)
        << saved;
    auto every = LoadDoc(Data("every-feature-2019.xml"));
    kelhost::Snapshot e = every->TakeSnapshot();
    std::swap(e.regions[0], e.regions[1]);
    every->Restore(e);
    EXPECT_TRUE(ById(Parse(SaveText(*every, dir)), "ro1"));
}

TEST(PageXmlVersions, EachFileIsWrittenBackInItsOwnVersion) {
    struct Case {
        const char* file;
        const char* ns;
        const char* firstId;
        const char* newElement;
    };
    const Case cases[] = {
        {"page-2013.xml", "http://schema.primaresearch.org/PAGE/gts/pagecontent/2013-07-15", "r2", "TextRegion"},
        {"every-feature-2019.xml", "http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15", "r_text",
         "TextRegion"},
        {"page-2024.xml", "http://schema.primaresearch.org/PAGE/gts/pagecontent/2024-07-15", "t1", "pc:TextRegion"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        auto doc = LoadDoc(Data(c.file));
        EXPECT_EQ(doc->Namespace(), c.ns);
        _APL_REGN* first = doc->Head();
        ASSERT_EQ(doc->RegionId(*first), c.firstId);
        // BoxOf is taken before the move, so this copy keeps the old position for comparison with
        // the file read back.
        const kelhost::Box box = kelhost::BoxOf(*first);
        first->x += 1;
        _REGN_ATTR attr{};
        attr.kind = kelhost::kKindText;
        doc->Append(5, 5, 2, 2, attr);
        const std::string saved = SaveText(*doc, dir);
        const pugi::xml_document out = Parse(saved);
        const pugi::xml_node root = out.document_element();
        // The namespace is declared under xmlns:pc when the root is prefixed and under plain xmlns
        // otherwise. pugixml treats both as ordinary attributes, so the test has to pick the right
        // name itself.
        EXPECT_EQ(std::string(root.attribute(std::string(root.name()) == "pc:PcGts" ? "xmlns:pc" : "xmlns").value()), c.ns);
        EXPECT_NE(saved.find("<" + std::string(c.newElement) + " id=\"kr1\">"), std::string::npos) << c.file;
        auto reread = LoadDoc(dir.File("out.xml"));
        EXPECT_EQ(kelhost::BoxOf(*reread->Head()), (kelhost::Box{box.x + 1, box.y, box.cx, box.cy})) << c.file;
        EXPECT_EQ(reread->Count(), doc->Count());
    }
    // A new page is written as PAGE 2019-07-15.
    TempDir dir;
    Document fresh;
    // NewPage is given the full path of the image, yet the file is expected to hold just scan.png,
    // because the page is saved in the same folder.
    fresh.NewPage(dir.File("scan.png"), 640, 480);
    const pugi::xml_document out = Parse(SaveText(fresh, dir));
    EXPECT_STREQ(out.document_element().attribute("xmlns").value(),
                 "http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15");
    EXPECT_STREQ(out.select_node("//Page").node().attribute("imageFilename").value(), "scan.png");
    EXPECT_STREQ(out.select_node("//Page").node().attribute("imageWidth").value(), "640");
}

TEST(PageXmlErrors, RefusedFilesNameTheFileAndLine) {
    struct Case {
        std::string name;
        std::string text;  // empty: the fixture of that name
        std::string expect;
    };
    const std::string head =
        "<?xml version=\"1.0\"?>\n<PcGts xmlns=\"http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15\">\n"
        "<Page imageFilename=\"x.png\" imageWidth=\"10\" imageHeight=\"10\">\n";
    const std::string tail = "</Page>\n</PcGts>\n";
    // The cases stop at different stages: the XML itself, the root element, a region's points, a
    // cell's role and the table's size. The last table has one cell, but its attributes ask for
    // 30000 * 30000 = 900 million places, so it must be refused before a grid is made.
    const Case cases[] = {
        {"malformed.xml", "", "malformed.xml:7: malformed XML"},
        {"no-coords.xml", "", "no-coords.xml:7: region ImageRegion 'r2' has no Coords"},
        {"bad-point.xml", head + "<TextRegion id=\"p\">\n<Coords points=\"1,1 x,2\"/>\n</TextRegion>\n" + tail,
         "bad-point.xml:4: region TextRegion 'p' malformed point 'x,2'"},
        {"empty-points.xml", head + "<TextRegion id=\"p\">\n<Coords points=\"\"/>\n</TextRegion>\n" + tail,
         "empty-points.xml:4: region TextRegion 'p' has no coordinates"},
        {"too-far.xml", head + "<TextRegion id=\"p\">\n<Coords points=\"1,1 40000,1 40000,5\"/>\n</TextRegion>\n" + tail,
         "too-far.xml:4: region TextRegion 'p' coordinates outside the 16-bit range"},
        {"bad-role.xml",
         head + "<TableRegion id=\"t\">\n<Coords points=\"0,0 9,0 9,9\"/>\n<TextRegion id=\"c\">\n"
                "<Coords points=\"0,0 4,4\"/>\n<Roles>\n<TableCellRole rowIndex=\"-1\" columnIndex=\"0\"/>\n"
                "</Roles>\n</TextRegion>\n</TableRegion>\n" + tail,
         "bad-role.xml:9: table cell TextRegion 'c': bad TableCellRole"},
        {"huge-table.xml",
         head + "<TableRegion id=\"t\" rows=\"30000\" columns=\"30000\">\n<Coords points=\"0,0 9,0 9,9\"/>\n"
                "<TextRegion id=\"c\">\n<Coords points=\"0,0 4,4\"/>\n<Roles>\n"
                "<TableCellRole rowIndex=\"0\" columnIndex=\"0\"/>\n</Roles>\n</TextRegion>\n</TableRegion>\n" + tail,
         "huge-table.xml:4: table TableRegion 't' has 30000 x 30000 cells"},
        {"not-page.xml", "<?xml version=\"1.0\"?>\n<html>\n</html>\n", "not-page.xml:2: not a PAGE file"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = c.text.empty() ? Data(c.name) : dir.File(c.name);
        if (!c.text.empty()) WriteText(path, c.text);
        // A failed load leaves the document as it was.
        auto doc = LoadDoc(Data("small.xml"));
        std::string error;
        EXPECT_FALSE(doc->LoadXml(path, error)) << c.name;
        // Cutting the file name off the path leaves the folder with its slash, and the expected
        // text begins with the name. The message must therefore contain the full path followed by
        // the line number.
        EXPECT_NE(error.find(path.substr(0, path.size() - c.name.size()) + c.expect), std::string::npos)
            << c.name << ": " << error;
        // The ids are still those of small.xml, so a load must not replace the document's content
        // until the new file has passed every check.
        EXPECT_EQ(Ids(*doc), (std::vector<std::string>{"a", "b", "c", "t"}));
    }
}

TEST(PageXmlErrors, OversizedFilesAreRefusedUnread) {
    TempDir dir;
    WriteText(dir.File("big.xml"), "");
    // The file is grown to 67108865 bytes, one more than 64 MiB, without writing that much data.
    // Its content is not XML, so the message about size shows that the limit is tested before
    // parsing.
    std::filesystem::resize_file(dir.File("big.xml"), (std::uintmax_t(64) << 20) + 1);
    Document doc;
    std::string error;
    EXPECT_FALSE(doc.LoadXml(dir.File("big.xml"), error));
    EXPECT_NE(error.find("larger than 64 MiB are refused"), std::string::npos) << error;
    EXPECT_FALSE(doc.LoadXml(dir.File("missing.xml"), error));
    EXPECT_NE(error.find("missing.xml: cannot read"), std::string::npos) << error;
}

TEST(PageXmlErrors, AFailedSaveLeavesTheTargetAlone) {
    TempDir dir;
    auto doc = LoadDoc(Data("small.xml"));
    // The record is edited directly, without a call to Touch. The save at the end must still
    // notice the new position and write it.
    doc->Head()->x += 3;
    // The target is a folder: the temporary file cannot replace it.
    std::filesystem::create_directory(dir.File("taken.xml"));
    std::string error;
    EXPECT_FALSE(doc->Save(dir.File("taken.xml"), {}, error));
    EXPECT_NE(error.find("taken.xml"), std::string::npos) << error;
    EXPECT_NE(error.find("the old file is unchanged"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("taken.xml")));
    // This listing has to come before page.xml is written below, since it expects the folder to
    // hold the one entry.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"taken.xml"});  // no temporary file left
    EXPECT_FALSE(doc->Save(dir.File("no/such/folder/out.xml"), {}, error));
    // A save over a file replaces it whole and keeps its permissions.
    WriteText(dir.File("page.xml"), "old");
    // 0640 is set explicitly so that it can be told apart from the usual mode of a new file. As
    // the save puts a new file in place of the old one, the permissions have to be carried over.
    std::filesystem::permissions(dir.File("page.xml"), std::filesystem::perms(0640));
    EXPECT_TRUE(doc->Save(dir.File("page.xml"), {}, error)) << error;
    EXPECT_EQ(std::filesystem::status(dir.File("page.xml")).permissions(), std::filesystem::perms(0640));
    EXPECT_NE(ReadText(dir.File("page.xml")).find("<Coords points=\"23,20 123,20 123,80 23,80\"/>"), std::string::npos);
}
