// The command-line core of kellayout-edit.
#include "kelhost/EditorCli.h"

#include "kelhost/Recovery.h"
#include "kelhost/Replay.h"
#include "kelhost/Session.h"
#include "kelhost/XmlText.h"

namespace kelhost {

namespace {

// Turns a command line into one scripted editing run and an exit status. EditorMain parses the
// arguments into EditorOptions, answers help, refuses a run without a script and otherwise calls
// RunHeadless. That reads the script, opens the page in a Session, restores a recovery file if
// asked, replays the script and then saves and writes the snapshot. A failing step returns false
// with its reason in an error string, which the caller prints after the program name. The status
// is 0 for success, 1 for a run that failed and 2 for a command line that cannot be run.
constexpr std::size_t kMaxScriptBytes = std::size_t(16) << 20;

const char* const kUsage =
    "usage: kellayout-edit [--image IMAGE] [--out OUT.xml] [--restore|--no-restore] [PAGE.xml|IMAGE]\n"
    "       kellayout-edit --script FILE [--snapshot OUT.png] [--out OUT.xml] [--image IMAGE] "
    "[--restore|--no-restore] [PAGE.xml|IMAGE]\n"
    "  without --script  edit the page in a window\n"
    "  --script FILE     replay the gestures and commands of FILE without a window\n"
    "  --snapshot PNG    write the view as PNG at the end\n"
    "  --out XML         save the page there (plain saves go there too)\n"
    "  --image IMAGE     the page image, instead of the one the XML names\n"
    "  --restore         take the page's recovery file when it is newer than the page\n"
    "  --no-restore      open the page as saved (a script's default; the window asks)\n"
    "Without a page the bundled sample page is opened.\n";

}  // namespace

std::string SamplePagePath() {
#ifdef KELHOST_SAMPLE_PAGE
    return KELHOST_SAMPLE_PAGE;
#else
    return "samples/sample-page.xml";
#endif
}

bool ParseEditorArgs(int argc, const char* const* argv, EditorOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the argument after the option and moves i past it, so that the loop does not read
        // it again as a page. The argument is taken as it stands, even with a leading dash: "--out
        // --script" sets out to "--script".
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            into = argv[++i];
            return true;
        };
        if (a == "--script") {
            if (!value(options.script)) return false;
        } else if (a == "--snapshot") {
            if (!value(options.snapshot)) return false;
        } else if (a == "--out") {
            if (!value(options.out)) return false;
        } else if (a == "--image") {
            if (!value(options.image)) return false;
        } else if (a == "--restore" || a == "--no-restore") {
            // When both switches are given the last one wins. RunHeadless acts on the value 1
            // alone.
            options.restore = a == "--restore" ? 1 : 0;
        } else if (a == "-h" || a == "--help") {
            options.help = true;
        } else if (!a.empty() && a[0] == '-') {
            error = "unknown option " + a;
            return false;
        } else if (options.page.empty()) {
            // An empty argument also lands here and leaves page empty, so a later page is still
            // accepted.
            options.page = a;
        } else {
            error = "more than one page given (" + options.page + ", " + a + ")";
            return false;
        }
    }
    return true;
}

int RunHeadless(const EditorOptions& options, std::ostream& out, std::ostream& err) {
    std::string script;
    std::string error;
    if (!ReadFileLimited(options.script, kMaxScriptBytes, script, error)) {
        err << "kellayout-edit: " << error << "\n";
        return 1;
    }
    const std::string page = options.page.empty() ? SamplePagePath() : options.page;
    Session session;
    if (!session.Open(page, options.image, options.out, error)) {
        err << "kellayout-edit: " << error << "\n";
        return 1;
    }
    // Restoring comes before the script, so that its commands act on the recovered page. Finding
    // no newer recovery file is not an error: the run goes on with the page as opened.
    if (options.restore == 1) {
        const std::string found = FindNewerRecovery(session.Target(), page);
        if (!found.empty()) {
            if (!RestoreRecovery(session, found, options.image, session.Target(), error)) {
                err << "kellayout-edit: " << error << "\n";
                return 1;
            }
            out << "kellayout-edit: restored " << found << "\n";
        }
    }
    int run = 0;
    if (!RunScript(session, script, options.script, error, &run)) {
        err << "kellayout-edit: " << error << "\n";
        return 1;
    }
    out << "kellayout-edit: " << run << " commands from " << options.script << " run on " << page << "\n";
    // Both outputs wait for the whole script, so a script that fails part way produces neither
    // here. The page goes first: a snapshot that fails leaves the saved page in place.
    if (!options.out.empty()) {
        if (!session.Save(options.out, error)) {
            err << "kellayout-edit: " << error << "\n";
            return 1;
        }
        out << "saved " << options.out << "\n";
    }
    if (!options.snapshot.empty()) {
        if (!session.WriteSnapshot(options.snapshot, error)) {
            err << "kellayout-edit: " << error << "\n";
            return 1;
        }
        out << "snapshot " << options.snapshot << "\n";
    }
    out << session.StatusLine() << "\n";
    return 0;
}

int EditorMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    EditorOptions options;
    std::string error;
    if (!ParseEditorArgs(argc, argv, options, error)) {
        err << "kellayout-edit: " << error << "\n" << kUsage;
        return 2;
    }
    // Help is looked at after parsing has succeeded, so a bad option next to --help still ends in
    // the error and status 2.
    if (options.help) {
        out << kUsage;
        return 0;
    }
    if (options.script.empty()) {
        err << "kellayout-edit: built without its window (SDL2 and SDL2_ttf were not found); "
               "run a script with --script FILE\n"
            << kUsage;
        return 2;
    }
    return RunHeadless(options, out, err);
}

}  // namespace kelhost
