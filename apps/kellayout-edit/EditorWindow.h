// The window front end of kellayout-edit: an SDL2 window that shows the
// session's view surface pixel for pixel, a status line below it, and maps
// pointer, wheel and key events onto the session.
#pragma once

#include <string>

namespace keledit {

struct WindowOptions {
    std::string page;    // PAGE XML or image
    std::string image;   // page image instead of the one the XML names
    std::string target;  // where saves go; empty: the page itself
    // A recovery file newer than the page: 1 restore it, 0 keep the page as
    // saved, -1 ask.
    int restore = -1;
};

// Runs the editor until the user quits. Returns the exit code: 0 after a
// clean quit, 1 when the page cannot be opened, 2 when there is no display.
int RunEditorWindow(const WindowOptions& options);

}  // namespace keledit
