// The recovery file: written after changes, removed when nothing is left to
// recover, offered when newer than the page, restored as unsaved changes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>

#include "HostTestSupport.h"
#include "kelhost/EditorCli.h"
#include "kelhost/PageImage.h"
#include "kelhost/Recovery.h"
#include "kelhost/Session.h"

namespace {

using namespace hosttest;
namespace fs = std::filesystem;

// The fixture page with a real image beside it, opened at zoom 1 so that
// client points are image pixels.
class RecoveryTest : public ::testing::Test {
protected:
    // The page names small.png, so the image is written beside it before the session opens the
    // page. The ASSERT ends the setup early if that write fails.
    void SetUp() override {
        page = dir.File("page.xml");
        fs::copy_file(Data("small.xml"), page);
        std::string error;
        ASSERT_TRUE(kelhost::WriteImagePng(kelhost::BlankImage(400, 300), dir.File("small.png"), error)) << error;
        // The page was saved well before anything below happens.
        SetAge(page, std::chrono::hours(1));
        original = ReadText(page);
        session = Open(page);
    }

    // Sets the timestamp relative to the file clock, so two files can be put in order of age
    // without sleeping: one set to hours(2) is older than one set to hours(1).
    static void SetAge(const std::string& path, std::chrono::seconds age) {
        fs::last_write_time(path, fs::file_time_type::clock::now() - age);
    }

    // An empty target leaves the session to choose where saves go: a page is saved to itself, and
    // scan.png to scan.xml. A failed open is recorded as a test failure, but the session is still
    // returned.
    static std::unique_ptr<kelhost::Session> Open(const std::string& path, const std::string& target = "") {
        auto s = std::make_unique<kelhost::Session>();
        s->SetClientSize(400, 300);
        std::string error;
        EXPECT_TRUE(s->Open(path, "", target, error)) << error;
        // Set after the open. With a client of 400 by 300 and an image of the same size, a client
        // point such as 270,30 is then the same point of the image.
        s->SetZoom(1.0);
        s->saveOptions.lastChange = "2030-01-01T00:00:00";
        return s;
    }

    // A band over empty page, then a press elsewhere: one new region.
    static void AddRegion(kelhost::Session& s, int x0 = 270, int y0 = 30) {
        // Counting first lets the helper run several times on one session, whatever the page
        // already holds.
        const int before = s.Doc().Count();
        // With the defaults the band runs from 270,30 to 360,80. A second call on the same session
        // needs another start, or its press would land on the region made before.
        Drag(s, x0, y0, x0 + 90, y0 + 50);
        Click(s, 390, 290);
        // A failed ASSERT in a helper leaves the helper, not the test that called it.
        ASSERT_EQ(before + 1, s.Doc().Count());
    }

    // Spells the expected path out by hand, so that RecoveryFile::Path is compared with something
    // it did not compute itself.
    std::string Recovery() const { return page + ".kelrecover"; }

    // Declared before the session and so destroyed after it, as members go in reverse order.
    TempDir dir;
    std::string page;
    // The page's text as it was at setup. Comparing the file with it later shows that editing and
    // recovery did not write to the page.
    std::string original;
    std::unique_ptr<kelhost::Session> session;
};

// Takes one session through edit, undo, redo, a second edit and a save, with an Update after each
// step. The session does not touch the recovery file by itself here; Update compares its state
// with what is on disk and writes or removes the file.
TEST_F(RecoveryTest, FollowsTheUnsavedChanges) {
    kelhost::RecoveryFile recovery(*session);
    std::string error;
    EXPECT_EQ(Recovery(), recovery.Path());
    // True means that nothing went wrong, not that a file was written: the session is unmodified
    // here and the folder gains nothing.
    ASSERT_TRUE(recovery.Update(error)) << error;
    EXPECT_FALSE(fs::exists(Recovery())) << "nothing to recover yet";

    AddRegion(*session);
    ASSERT_TRUE(recovery.Update(error)) << error;
    ASSERT_TRUE(fs::exists(Recovery()));
    // The fixture page has four regions and the new one makes five, so the recovery file holds the
    // whole page and not just the change.
    EXPECT_EQ(5, LoadDoc(Recovery())->Count());
    EXPECT_EQ(original, ReadText(page)) << "the page itself is untouched";

    // Undone to the saved state: nothing to recover; redone: back again.
    ASSERT_TRUE(session->Key("ctrl+z"));
    // The removal below depends on this: undoing back to the saved state has to clear the modified
    // flag, although an edit and an undo have taken place.
    ASSERT_FALSE(session->Modified());
    ASSERT_TRUE(recovery.Update(error)) << error;
    EXPECT_FALSE(fs::exists(Recovery()));
    ASSERT_TRUE(session->Key("ctrl+y"));
    ASSERT_TRUE(recovery.Update(error)) << error;
    ASSERT_TRUE(fs::exists(Recovery()));
    EXPECT_EQ(5, LoadDoc(Recovery())->Count());

    // Every change rewrites it.
    AddRegion(*session, 270, 230);
    ASSERT_TRUE(recovery.Update(error)) << error;
    EXPECT_EQ(6, LoadDoc(Recovery())->Count());

    ASSERT_TRUE(session->Key("ctrl+s"));
    ASSERT_TRUE(recovery.Update(error)) << error;
    EXPECT_FALSE(fs::exists(Recovery())) << "a save leaves nothing to recover";
    EXPECT_EQ(6, LoadDoc(page)->Count());
    // No temporary file is left behind by the writes.
    EXPECT_EQ(2u, dir.Names().size());
}

// The recovery path is not fixed when the object is built. It follows the session's target, so a
// save under another name moves later recovery files beside that other page.
TEST_F(RecoveryTest, FollowsASaveUnderAnotherName) {
    kelhost::RecoveryFile recovery(*session);
    std::string error;
    AddRegion(*session);
    ASSERT_TRUE(recovery.Update(error)) << error;
    ASSERT_TRUE(fs::exists(Recovery()));

    const std::string other = dir.File("other.xml");
    ASSERT_TRUE(session->Save(other, error)) << error;
    ASSERT_TRUE(recovery.Update(error)) << error;
    // The Update after the save has to clean up under the old name, even though the session's
    // target is already other.xml. A file left there would be offered again for page.xml, which is
    // older.
    EXPECT_FALSE(fs::exists(Recovery()));
    // Just saved, the session has no changes, so the new name has no recovery file yet either.
    EXPECT_FALSE(fs::exists(other + ".kelrecover"));

    AddRegion(*session, 270, 230);
    ASSERT_TRUE(recovery.Update(error)) << error;
    EXPECT_EQ(other + ".kelrecover", recovery.Path());
    EXPECT_TRUE(fs::exists(other + ".kelrecover"));
    EXPECT_FALSE(fs::exists(Recovery()));
}

// Two sessions stand for two runs of the editor. The first leaves a recovery file and ends; the
// second opens the page, finds the file, restores it and saves.
TEST_F(RecoveryTest, RestoresAfterACrash) {
    {
        kelhost::RecoveryFile recovery(*session);
        std::string error;
        AddRegion(*session);
        ASSERT_TRUE(recovery.Update(error)) << error;
        session.reset();  // gone without Discard, as in a crash
    }
    // The first argument is where saves go and the second the file that was opened; for an
    // existing page they are the same. The page is an hour old and the recovery file was written
    // just now, so it is found.
    const std::string found = kelhost::FindNewerRecovery(page, page);
    ASSERT_EQ(Recovery(), found);

    auto next = Open(page);
    // Opening the page does not restore anything by itself: the four saved regions are there until
    // RestoreRecovery is called.
    ASSERT_EQ(4, next->Doc().Count());
    std::string error;
    // The content comes from the recovery file, but the target passed in is the page's own. Saves
    // therefore go to page.xml and not to the .kelrecover file.
    ASSERT_TRUE(kelhost::RestoreRecovery(*next, found, "", next->Target(), error)) << error;
    EXPECT_EQ(5, next->Doc().Count());
    EXPECT_TRUE(next->Modified());
    EXPECT_EQ(page, next->Target());
    EXPECT_EQ("page.xml*", next->Title());
    EXPECT_EQ(400, next->View().Width()) << "the view stays as it was";

    kelhost::RecoveryFile recovery(*next);
    // Hands the file already on disk to the new object. A file that the object neither wrote nor
    // adopted is left in place by Update, as ACleanQuitRemovesIt shows.
    recovery.Adopt(found);
    ASSERT_TRUE(recovery.Update(error)) << error;
    EXPECT_TRUE(fs::exists(Recovery())) << "kept until the restored changes are saved";

    ASSERT_TRUE(next->Key("ctrl+s"));
    ASSERT_TRUE(recovery.Update(error)) << error;
    EXPECT_FALSE(fs::exists(Recovery()));
    auto saved = LoadDoc(page);
    EXPECT_EQ(5, saved->Count());
    EXPECT_EQ(dir.File("small.png"), saved->ImagePath());
    // Untouched regions keep their bytes.
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_file(page.c_str()));
    EXPECT_EQ("20,20 120,20 120,80 20,80", PointsOf(xml, "a"));
}

// Opening an image alone starts an empty page whose target, scan.xml, does not exist yet. There is
// no page to compare the recovery file with, so the image's age is used instead.
TEST_F(RecoveryTest, RestoresANewPageOfAnImage) {
    const std::string image = dir.File("scan.png");
    std::string error;
    ASSERT_TRUE(kelhost::WriteImagePng(kelhost::BlankImage(400, 300), image, error)) << error;
    SetAge(image, std::chrono::hours(1));
    const std::string target = dir.File("scan.xml");
    {
        auto first = Open(image);
        ASSERT_EQ(target, first->Target());
        kelhost::RecoveryFile recovery(*first);
        AddRegion(*first);
        ASSERT_TRUE(recovery.Update(error)) << error;
    }
    const std::string found = kelhost::FindNewerRecovery(target, image);
    ASSERT_EQ(target + ".kelrecover", found);
    auto next = Open(image);
    ASSERT_TRUE(kelhost::RestoreRecovery(*next, found, "", next->Target(), error)) << error;
    // The new page began with no regions, so the one restored is the one drawn in the first
    // session.
    EXPECT_EQ(1, next->Doc().Count());
    ASSERT_TRUE(next->Key("ctrl+s"));
    auto saved = LoadDoc(target);
    EXPECT_EQ(1, saved->Count());
    EXPECT_EQ(image, saved->ImagePath());
}

// A restore must not count as permission to overwrite. The session was opened from small.png, so
// small.xml stays protected even though the recovery file found is named after it.
TEST_F(RecoveryTest, ARestoredNewPageStillLeavesSomeoneElsesFileAlone) {
    // small.png's page name small.xml is taken by a file this page never was.
    const std::string theirs = dir.File("small.xml");
    WriteText(theirs, original);
    SetAge(theirs, std::chrono::hours(1));
    std::string error;
    {
        auto first = Open(dir.File("small.png"));
        kelhost::RecoveryFile recovery(*first);
        AddRegion(*first);
        ASSERT_TRUE(recovery.Update(error)) << error;
    }
    auto next = Open(dir.File("small.png"));
    // The target exists this time, so its age of one hour is what the fresh recovery file has to
    // beat.
    const std::string found = kelhost::FindNewerRecovery(next->Target(), dir.File("small.png"));
    ASSERT_EQ(theirs + ".kelrecover", found);
    ASSERT_TRUE(kelhost::RestoreRecovery(*next, found, "", next->Target(), error)) << error;
    EXPECT_EQ(1, next->Doc().Count());
    // An empty path asks for a save to the session's own target, which is refused because that
    // file is already there.
    EXPECT_FALSE(next->Save(std::string(), error));
    EXPECT_NE(std::string::npos, error.find("exists; open it or save elsewhere with --out")) << error;
    EXPECT_EQ(original, ReadText(theirs));
}

TEST_F(RecoveryTest, OffersOnlyAFileNewerThanThePage) {
    const std::string image = dir.File("small.png");
    struct Case {
        const char* what;
        bool recovery;
        int recoveryAge;  // hours; the page is 1 hour old
        bool targetExists;
        int referenceAge;  // hours, of the file opened when the target is missing
        bool offered;
    };
    const Case cases[] = {
        {"no recovery file", false, 0, true, 0, false},
        {"newer than the page", true, 0, true, 0, true},
        {"older than the page", true, 2, true, 0, false},
        {"new page, newer than its image", true, 0, false, 2, true},
        {"new page, older than its image", true, 3, false, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // page.xml is there from the setup, while small.xml is not created in this test, so the
        // choice of name decides whether the target exists.
        const std::string target = c.targetExists ? page : dir.File("small.xml");
        const std::string reference = c.targetExists ? page : image;
        const std::string recovery = target + ".kelrecover";
        std::error_code ec;
        // The overload with an error code does not throw when removing fails, and a missing file
        // is no error for it.
        fs::remove(recovery, ec);
        if (c.recovery) {
            WriteText(recovery, "<PcGts/>");
            SetAge(recovery, std::chrono::hours(c.recoveryAge));
        }
        // Matters just for the rows without a target. For example, a recovery file of 0 hours
        // against an image of 2 hours is offered, and one of 3 hours is not.
        SetAge(image, std::chrono::hours(c.referenceAge));
        // An empty string is the answer for no offer, both when the file is missing and when it is
        // too old.
        EXPECT_EQ(c.offered ? recovery : std::string(), kelhost::FindNewerRecovery(target, reference));
        fs::remove(recovery, ec);
    }
}

TEST_F(RecoveryTest, ABrokenRecoveryFileLeavesTheSessionAlone) {
    WriteText(Recovery(), "<PcGts><Page imageFilename=\"small.png\"\n  <oops/>");
    std::string error;
    // The file has to be read and checked before the session is changed, so that a failure leaves
    // the four regions and the unmodified state as they were. The error names the recovery file,
    // not the page.
    EXPECT_FALSE(kelhost::RestoreRecovery(*session, Recovery(), "", page, error));
    EXPECT_NE(std::string::npos, error.find("page.xml.kelrecover")) << error;
    EXPECT_EQ(4, session->Doc().Count());
    EXPECT_FALSE(session->Modified());

    // A recovery file whose image is gone.
    std::string text = original;
    // The 9 is the length of small.png, so the name is replaced and the rest of the page stays
    // well formed. This gets past the parser and fails at the image.
    text.replace(text.find("small.png"), 9, "missing.png");
    WriteText(Recovery(), text);
    error.clear();
    EXPECT_FALSE(kelhost::RestoreRecovery(*session, Recovery(), "", page, error));
    EXPECT_NE(std::string::npos, error.find("missing.png")) << error;
    EXPECT_EQ(4, session->Doc().Count());
}

TEST_F(RecoveryTest, AFailedWriteIsTriedAgainAtTheNextChange) {
    // The page opens normally, but saves would go to a folder that does not exist, so a recovery
    // file cannot be written beside the target.
    auto s = Open(page, dir.File("gone/page.xml"));
    kelhost::RecoveryFile recovery(*s);
    std::string error;
    AddRegion(*s);
    EXPECT_FALSE(recovery.Update(error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(recovery.Written());
    error.clear();
    // The session has not changed since the failed attempt, so Update does not try again and
    // reports no error. True here does not mean that the changes are on disk; Written tells that.
    EXPECT_TRUE(recovery.Update(error)) << "not again for the same state: " << error;
    AddRegion(*s, 270, 230);
    EXPECT_FALSE(recovery.Update(error));

    fs::create_directories(dir.File("gone"));
    // Creating the folder is not enough, since a new attempt waits for a new change. This third
    // region provides it.
    AddRegion(*s, 150, 240);
    ASSERT_TRUE(recovery.Update(error)) << error;
    EXPECT_TRUE(fs::exists(dir.File("gone/page.xml.kelrecover")));
}

TEST_F(RecoveryTest, ACleanQuitRemovesIt) {
    // One left by an earlier session that was not restored...
    WriteText(Recovery(), "<PcGts/>");
    kelhost::RecoveryFile recovery(*session);
    std::string error;
    ASSERT_TRUE(recovery.Update(error)) << error;
    EXPECT_TRUE(fs::exists(Recovery())) << "not ours to remove while the session runs";
    // ...and one of our own changes.
    AddRegion(*session);
    ASSERT_TRUE(recovery.Update(error)) << error;
    // The session still has unsaved changes here, so Update would keep the file. Discard removes
    // it regardless, which is what separates a quit from a crash.
    recovery.Discard();
    EXPECT_FALSE(fs::exists(Recovery()));
    EXPECT_EQ(original, ReadText(page));
}

// The headless replay takes a newer recovery file only when told to.
TEST_F(RecoveryTest, AScriptRestoresOnlyWhenAsked) {
    {
        kelhost::RecoveryFile recovery(*session);
        std::string error;
        AddRegion(*session);
        ASSERT_TRUE(recovery.Update(error)) << error;
        session.reset();
    }
    // The script holds just a comment, so the number of regions in the output depends on the
    // restore alone: four without it, five with it.
    const std::string script = dir.File("nothing.kls");
    WriteText(script, "# no gestures\n");
    struct Case {
        const char* flag;
        int regions;
    };
    const Case cases[] = {{nullptr, 4}, {"--no-restore", 4}, {"--restore", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag != nullptr ? c.flag : "no flag");
        // Saves go to --out, and the recovery file belongs to where saves go.
        const std::string out = dir.File("out.xml");
        // Copied anew for each round, because a run may remove the recovery file once it has
        // saved.
        fs::copy_file(Recovery(), out + ".kelrecover", fs::copy_options::overwrite_existing);
        std::error_code ec;
        // Without this, the output of the round before would be the existing target, and the
        // recovery file would be compared with it instead of with the page.
        fs::remove(out, ec);
        std::vector<const char*> argv = {"kellayout-edit", "--script", script.c_str(), "--out", out.c_str()};
        if (c.flag != nullptr) argv.push_back(c.flag);
        argv.push_back(page.c_str());
        std::ostringstream said, complaints;
        ASSERT_EQ(0, kelhost::EditorMain(static_cast<int>(argv.size()), argv.data(), said, complaints))
            << complaints.str();
        EXPECT_EQ(c.regions, LoadDoc(out)->Count());
        // The message has to appear exactly when the fifth region does, so a restore is not silent
        // and is not announced when it did not happen.
        EXPECT_EQ(c.regions == 5, said.str().find("restored") != std::string::npos) << said.str();
    }
    EXPECT_EQ(original, ReadText(page));
}

}  // namespace
