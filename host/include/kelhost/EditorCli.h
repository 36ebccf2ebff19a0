// The command-line core of kellayout-edit:
//   kellayout-edit --script FILE [--snapshot OUT.png] [--out OUT.xml]
//                  [--image IMAGE] [--restore|--no-restore] [PAGE.xml|IMAGE]
#pragma once

#include <ostream>
#include <string>

namespace kelhost {

struct EditorOptions {
    std::string script;    // replay this script without a window
    std::string snapshot;  // PNG of the view at the end
    std::string out;       // where the document is saved (and saved at the end)
    std::string image;     // page image instead of the one the XML names
    std::string page;      // PAGE XML or image; the bundled sample when empty
    // A newer recovery file of the page: 1 restore it (--restore), 0 keep
    // the page as saved (--no-restore), -1 not said: the window asks, a
    // script keeps the page.
    int restore = -1;
    bool help = false;
};

// The bundled sample page.
std::string SamplePagePath();

bool ParseEditorArgs(int argc, const char* const* argv, EditorOptions& options, std::string& error);
// Opens the page, runs the script, saves to --out and writes the snapshot.
// Returns the exit code: 0 done, 1 a file or script failed.
int RunHeadless(const EditorOptions& options, std::ostream& out, std::ostream& err);
// The whole command line: 2 for bad usage, and for a run without --script
// (the program built with its window takes those runs before this).
int EditorMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace kelhost
