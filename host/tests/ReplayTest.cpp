// The headless replay and the command-line core of kellayout-edit.
#include <sstream>

#include "HostTestSupport.h"
#include "kelhost/EditorCli.h"
#include "kelhost/PageImage.h"
#include "kelhost/Replay.h"

using namespace hosttest;

namespace {

// small.xml and a white small.png in a fresh folder.
struct PageFolder {
    TempDir dir;
    // Uses EXPECT because the fatal ASSERT macros cannot be used in a constructor. A failed image
    // write is reported, and the test goes on.
    PageFolder() {
        WriteText(dir.File("small.xml"), ReadText(Data("small.xml")));
        std::string error;
        EXPECT_TRUE(kelhost::WriteImagePng(kelhost::BlankImage(400, 300), dir.File("small.png"), error)) << error;
    }
    std::string File(const std::string& name) const { return dir.File(name); }
};

// Runs the editor in this process and returns its exit code. The arguments are taken by value so
// that the program name can be put in front, and out and err are replaced by each call.
int Cli(std::vector<std::string> args, std::string& out, std::string& err) {
    args.insert(args.begin(), "kellayout-edit");
    std::vector<const char*> argv;
    // The pointers refer to the strings in args, so they are taken after the insert, which may
    // move those strings, and args is not changed afterwards.
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream o, e;
    const int code = kelhost::EditorMain(static_cast<int>(argv.size()), argv.data(), o, e);
    out = o.str();
    err = e.str();
    return code;
}

}  // namespace

// Plays a whole editing session from a script and checks the saved file. The first block draws a
// region, the second moves region a, the third merges it with b, and the last renumbers by
// clicking the merged region, c, the drawn region and t in turn before saving.
TEST(Replay, DrawMoveMergeRenumberAndSave) {
    PageFolder page;
    WriteText(page.File("edit.kls"), R"(# draw a region, move one, merge two, renumber, save
client 400 300
zoom 1
key 3
press 200 240
move 250 260
move 300 280
release 300 280
key Enter

press 70 50
release 70 50
press 45 19
move 50 24
move 55 29
release 55 29

press 80 60
release 80 60
press 200 50 shift
release 200 50 shift
key m

key n
press 80 60
release 80 60
press 70 160
release 70 160
press 250 260
release 250 260
press 200 150
release 200 150
save
)");
    std::string out, err;
    // No --out is given, so the script's save command writes over small.xml in the temporary
    // folder. The checks below read that file again from disk.
    ASSERT_EQ(Cli({"--script", page.File("edit.kls"), page.File("small.xml")}, out, err), 0) << err;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(page.File("small.xml").c_str()));
    // The merged text region holds both text lines; its parts are gone.
    pugi::xml_node merged = doc.select_node("//TextRegion[TextLine/@id='a_l1']").node();
    ASSERT_TRUE(merged);
    EXPECT_TRUE(merged.find_child_by_attribute("TextLine", "id", "b_l1"));
    // Region a starts as 20,20 to 120,80. The drag from 45,19 to 55,29 moves it by 10,10 to 30,30
    // to 130,90, which gives the merged left and bottom edges. The top at 20 and the right at 250
    // come from b.
    EXPECT_STREQ(merged.child("Coords").attribute("points").value(), "30,20 250,20 250,90 30,90");
    // Neither old id is reused, so the merged region has a new one. That is why it was looked up
    // above by the text line it contains.
    EXPECT_FALSE(ById(doc, "a"));
    EXPECT_FALSE(ById(doc, "b"));
    // The drawn region is an image region with the band's rectangle.
    pugi::xml_node drawn = doc.select_node("//ImageRegion[@id!='c']").node();
    ASSERT_TRUE(drawn);
    // The corners are the press at 200,240 and the release at 300,280, going round from the top
    // left.
    EXPECT_STREQ(drawn.child("Coords").attribute("points").value(), "200,240 300,240 300,280 200,280");
    // The order clicked.
    EXPECT_EQ(ReadingOrderRefs(doc), (std::vector<std::string>{merged.attribute("id").value(), "c",
                                                               drawn.attribute("id").value(), "t"}));
    // Saving has to put a new time in place of the one the fixture came with.
    EXPECT_STRNE(doc.select_node("//LastChange").node().child_value(), "2021-01-01T00:00:00");
    // What was not edited is as it was.
    EXPECT_EQ(PointsOf(doc, "t10"), "150,170 250,170 250,220 150,220");
    // The four blocks hold 8, 6, 5 and 10 commands, which makes 29. The comment and the blank
    // lines are not counted.
    EXPECT_NE(out.find("29 commands"), std::string::npos) << out;
}

// Runs one faulty script per row. The message starts with the script's name and the line of the
// fault, so that an author can find it.
TEST(Replay, BadLinesAreReportedWithTheirNumber) {
    struct Case {
        const char* script;
        const char* expect;
    };
    const Case cases[] = {
        {"# comment\n\nbogus 1 2\n", "s.kls:3: unknown command 'bogus'"},
        {"press 1\n", "s.kls:1: press needs a point"},
        {"move 1 2 alt\n", "s.kls:1: unexpected 'alt'"},
        {"release 1 2 shift shift\n", "s.kls:1: unexpected 'shift'"},
        {"key\n", "s.kls:1: key needs one name"},
        {"key nope\n", "s.kls:1: unknown key 'nope'"},
        {"zoom 9\n", "s.kls:1: zoom 9 is outside 0.25 to 4"},
        {"zoom x\n", "s.kls:1: zoom needs a factor"},
        {"scroll 1\n", "s.kls:1: scroll needs two distances"},
        {"client 0 10\n", "s.kls:1: client size must be 1 to 16384 per side"},
        {"client 10\n", "s.kls:1: client needs a size"},
        {"press 1 2\r\nsave a b\n", "s.kls:2: save takes at most one file"},
        {"snapshot\n", "s.kls:1: snapshot needs a file"},
        {"press 99999999 1\n", "s.kls:1: press needs a point"},
    };
    for (const Case& c : cases) {
        // A new session for each row keeps commands that ran before a fault from affecting the
        // next script.
        kelhost::Session session;
        std::string error;
        EXPECT_FALSE(kelhost::RunScript(session, c.script, "s.kls", error)) << c.script;
        // Searching backwards from position 0 can match just at the start, so this tests that the
        // error begins with the expected text.
        EXPECT_EQ(error.rfind(c.expect, 0), 0u) << c.script << " -> " << error;
    }
    kelhost::Session session;
    std::string error;
    int run = 0;
    // The count of commands run is returned through the last argument: two here, as the comment
    // and the empty line do not count. The zoom is set to 2 and the + key takes it to 3.
    EXPECT_TRUE(kelhost::RunScript(session, "# only\n\n  zoom 2 # trailing comment\nkey +\n", "s.kls", error, &run));
    EXPECT_EQ(run, 2);
    EXPECT_EQ(session.Zoom(), 3.0);
}

// Exit code 2 stands for a wrong command line, as opposed to 1 for a run that failed and 0 for
// success. Asking for help is a success and prints to the normal output.
TEST(EditorCli, UsageAndTheMissingWindowFrontEnd) {
    std::string out, err;
    EXPECT_EQ(Cli({}, out, err), 2);
    EXPECT_NE(err.find("built without its window"), std::string::npos) << err;
    EXPECT_EQ(Cli({"--frobnicate"}, out, err), 2);
    EXPECT_NE(err.find("unknown option --frobnicate"), std::string::npos);
    // An option without its value and, below, two pages at once are both refused as usage errors.
    EXPECT_EQ(Cli({"--script"}, out, err), 2);
    EXPECT_EQ(Cli({"a.xml", "b.xml", "--script", "s"}, out, err), 2);
    EXPECT_EQ(Cli({"--help"}, out, err), 0);
    EXPECT_NE(out.find("usage: kellayout-edit"), std::string::npos);
    EXPECT_NE(out.find("--script FILE"), std::string::npos);
}

// Each run fails at a later stage than the one before: reading the page, loading its image, then
// running the script. The output names are checked together once these runs are over.
TEST(EditorCli, FailuresWriteNothing) {
    PageFolder page;
    WriteText(page.File("s.kls"), "key Delete\n");
    std::string out, err;
    // Malformed XML: the file and line, and no output.
    EXPECT_EQ(Cli({"--script", page.File("s.kls"), "--out", page.File("o.xml"), "--snapshot", page.File("o.png"),
                   Data("malformed.xml")},
                  out, err),
              1);
    EXPECT_NE(err.find("malformed.xml:7: malformed XML"), std::string::npos) << err;
    // The image the page names is missing.
    std::filesystem::remove(page.File("small.png"));
    EXPECT_EQ(Cli({"--script", page.File("s.kls"), "--out", page.File("o.xml"), page.File("small.xml")}, out, err), 1);
    EXPECT_NE(err.find("small.xml:8: " + page.File("small.png") + ": cannot open the image"), std::string::npos) << err;
    // A script that fails part way saves nothing.
    WriteText(page.File("bad.kls"), "key Delete\nkey nope\n");
    // The image beside the page was removed above, so another is named with --image. Otherwise the
    // run would stop at the missing image and not reach the script.
    EXPECT_EQ(Cli({"--script", page.File("bad.kls"), "--out", page.File("o.xml"), "--image", std::string(KELHOST_SAMPLES) + "/sample-page.png",
                   page.File("small.xml")},
                  out, err),
              1);
    EXPECT_NE(err.find("bad.kls:2: unknown key 'nope'"), std::string::npos) << err;
    // The script had already run key Delete when its second line failed, so this also shows that a
    // partly edited page is not saved.
    EXPECT_FALSE(std::filesystem::exists(page.File("o.xml")));
    EXPECT_FALSE(std::filesystem::exists(page.File("o.png")));
    EXPECT_EQ(Cli({"--script", page.File("missing.kls"), page.File("small.xml")}, out, err), 1);
    EXPECT_NE(err.find("missing.kls: cannot read"), std::string::npos) << err;
}

TEST(EditorCli, AnImageAloneStartsANewPage) {
    PageFolder page;
    // The drag goes from 10,10 to 110,70, so the box expected below is 10,10 with a width of 100
    // and a height of 60.
    WriteText(page.File("s.kls"), "client 400 300\nzoom 1\npress 10 10\nmove 60 40\nmove 110 70\nrelease 110 70\nkey Enter\n");
    std::string out, err;
    ASSERT_EQ(Cli({"--script", page.File("s.kls"), "--out", page.File("new.xml"), page.File("small.png")}, out, err), 0)
        << err;
    auto doc = LoadDoc(page.File("new.xml"));
    EXPECT_EQ(doc->Namespace(), "http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15");
    EXPECT_EQ(doc->ImagePath(), page.File("small.png"));
    ASSERT_EQ(doc->Count(), 1);
    EXPECT_EQ(kelhost::BoxOf(*doc->Head()), (kelhost::Box{10, 10, 100, 60}));
}

TEST(EditorCli, AnImageAloneLeavesAnExistingPageFileAlone) {
    PageFolder page;
    const std::string theirs = page.File("small.xml");
    const std::string before = ReadText(theirs);
    std::string out, err;
    // Both ways to save are tried, the script command and the key, as each has to respect the
    // existing file.
    for (const char* save : {"save", "key ctrl+s"}) {
        // The save stands on the second line, which is the line the error must name.
        WriteText(page.File("s.kls"), std::string("key ctrl+a\n") + save + "\n");
        EXPECT_EQ(Cli({"--script", page.File("s.kls"), page.File("small.png")}, out, err), 1) << save;
        EXPECT_NE(err.find("s.kls:2: save failed: " + theirs + " exists; open it or save elsewhere with --out"),
                  std::string::npos)
            << err;
        EXPECT_EQ(ReadText(theirs), before);
    }
    // Named with --out, it is replaced.
    EXPECT_EQ(Cli({"--script", page.File("s.kls"), "--out", theirs, page.File("small.png")}, out, err), 0) << err;
    // The page started from the image has no regions, so a count of zero shows that the old
    // content is gone.
    EXPECT_EQ(LoadDoc(theirs)->Count(), 0);
}

TEST(EditorCli, TheDemoRunsOnTheBundledSample) {
    TempDir dir;
    std::string out, err;
    // No page is named among the arguments, yet the run ends up with the sample page, as the image
    // path checked below shows.
    ASSERT_EQ(Cli({"--script", std::string(KELHOST_SAMPLES) + "/demo.kls", "--out", dir.File("demo.xml"), "--snapshot",
                   dir.File("demo.png")},
                  out, err),
              0)
        << err;
    kelhost::PageImage shot;
    std::string error;
    ASSERT_TRUE(kelhost::LoadPageImage(dir.File("demo.png"), shot, error)) << error;
    EXPECT_EQ(shot.width, 620);
    EXPECT_EQ(shot.height, 877);
    auto doc = LoadDoc(dir.File("demo.xml"));
    EXPECT_EQ(doc->Count(), 10);
    // Saved in another folder, the page still names its image.
    EXPECT_TRUE(std::filesystem::equivalent(doc->ImagePath(), std::string(KELHOST_SAMPLES) + "/sample-page.png"));
    const std::vector<std::string> ids = Ids(*doc);
    // Compares the first four ids in the order of the saved page. The id kr1 is not in the sample
    // page, so it belongs to a region made during the demo.
    EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 4),
              (std::vector<std::string>{"r_heading", "kr1", "r_column2", "r_column1"}));
}
