// kellayout-edit: the page-layout editor. With --script it replays a script
// of gestures and commands without a window; otherwise it opens the page (the
// bundled sample page when none is given) in a window.
#include <iostream>

#include "kelhost/EditorCli.h"
#ifdef KELEDIT_WINDOW
#include "EditorWindow.h"
#endif

int main(int argc, char** argv) {
#ifdef KELEDIT_WINDOW
    kelhost::EditorOptions o;
    std::string error;
    if (kelhost::ParseEditorArgs(argc, argv, o, error) && !o.help && o.script.empty()) {
        if (!o.snapshot.empty()) {
            std::cerr << "kellayout-edit: --snapshot needs --script\n";
            return 2;
        }
        return keledit::RunEditorWindow({o.page.empty() ? kelhost::SamplePagePath() : o.page, o.image, o.out, o.restore});
    }
#endif
    return kelhost::EditorMain(argc, argv, std::cout, std::cerr);
}
