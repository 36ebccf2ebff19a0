// Headless replay: a text script of gestures and commands run on a session.
//
//   press X Y [shift] [ctrl]     left button down at client point (X, Y)
//   move X Y [shift] [ctrl]      pointer move with the button held
//   release X Y [shift] [ctrl]   left button up
//   key NAME                     a key the session knows (Delete, m, ctrl+z, ...)
//   zoom Z                       zoom factor, 0.25 to 4
//   scroll DX DY                 scroll the view by view pixels
//   client W H                   client area size
//   save [FILE]                  save (to FILE: save as)
//   snapshot FILE                write the view as PNG
// One command per line; '#' starts a comment; blank lines are skipped.
#pragma once

#include <string>

#include "kelhost/Session.h"

namespace kelhost {

// Runs the script text; scriptName names it in messages. Stops at the first
// bad or failing line with error "NAME:LINE: what".
bool RunScript(Session& session, const std::string& text, const std::string& scriptName,
               std::string& error, int* commandsRun = nullptr);

}  // namespace kelhost
