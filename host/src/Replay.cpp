// The headless replay of scripts.
#include "kelhost/Replay.h"

#include <charconv>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace kelhost {

namespace {

// Plays a script against a live session, one command per line, so that pointer, key, zoom, scroll,
// size, save and snapshot actions can run without a window. Each line is split into words, the
// first word picks the command, and its arguments are checked before the session is called. The
// lines share one session, so their order matters: a press, a move and a release act on whatever
// state the earlier lines left. The first line that fails ends the run, and what was done before
// it is not undone.
constexpr long long kMaxCoordinate = 1000000;

// A '#' starts a comment only at the start of a word: "key a # note" gives two words, while
// "page#2.xml" stays whole. A blank or comment-only line gives an empty list.
std::vector<std::string> Tokens(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string t;
    while (in >> t) {
        if (t[0] == '#') break;
        out.push_back(t);
    }
    return out;
}

// The whole word must be a number within -limit to limit, so "12px" and an empty word fail.
// Parsing in long long and checking the range first keeps the cast to int from losing digits. On
// failure out is left as it was.
bool ToInt(const std::string& s, long long limit, int& out) {
    long long v = 0;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    // from_chars takes a minus sign but no plus, so "+5" needs its sign skipped.
    if (b < e && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, v);
    if (ec != std::errc() || p != e || v < -limit || v > limit) return false;
    out = static_cast<int>(v);
    return true;
}

// Trailing characters fail the word, but out may already be written by then: "1.5x" stores 1.5 and
// returns false.
bool ToDouble(const std::string& s, double& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

// Returns false with error set to "script:line: reason". commandsRun may be null; otherwise it is
// set on both success and failure.
bool RunScript(Session& session, const std::string& text, const std::string& scriptName,
               std::string& error, int* commandsRun) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    int run = 0;
    auto fail = [&](const std::string& what) {
        error = scriptName + ":" + std::to_string(number) + ": " + what;
        if (commandsRun != nullptr) *commandsRun = run;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> t = Tokens(line);
        if (t.empty()) continue;
        const std::string& cmd = t[0];
        if (cmd == "press" || cmd == "move" || cmd == "release") {
            int x = 0, y = 0;
            // The size test comes first so that t[1] and t[2] are not read on a short line.
            if (t.size() < 3 || !ToInt(t[1], kMaxCoordinate, x) || !ToInt(t[2], kMaxCoordinate, y))
                return fail(cmd + " needs a point: " + cmd + " X Y [shift] [ctrl]");
            bool shift = false, ctrl = false;
            for (std::size_t i = 3; i < t.size(); ++i) {
                // The flags may come in either order, but a repeated one falls through to the
                // error.
                if (t[i] == "shift" && !shift) {
                    shift = true;
                } else if (t[i] == "ctrl" && !ctrl) {
                    ctrl = true;
                } else {
                    return fail("unexpected '" + t[i] + "' (only shift and ctrl may follow the point)");
                }
            }
            if (cmd == "press") session.Press(x, y, shift, ctrl);
            if (cmd == "move") session.Move(x, y, shift, ctrl);
            if (cmd == "release") session.Release(x, y, shift, ctrl);
        } else if (cmd == "key") {
            if (t.size() != 2) return fail("key needs one name: key NAME");
            if (!session.Key(t[1])) return fail("unknown key '" + t[1] + "'");
            // A save that fails fails its line, as the save command does.
            if (NormaliseKeyName(t[1]) == "ctrl+s" && !session.SaveError().empty())
                return fail("save failed: " + session.SaveError());
        } else if (cmd == "zoom") {
            double z = 0;
            if (t.size() != 2 || !ToDouble(t[1], z)) return fail("zoom needs a factor: zoom Z");
            if (!session.SetZoom(z)) return fail("zoom " + t[1] + " is outside 0.25 to 4");
        } else if (cmd == "scroll") {
            int dx = 0, dy = 0;
            if (t.size() != 3 || !ToInt(t[1], kMaxCoordinate, dx) || !ToInt(t[2], kMaxCoordinate, dy))
                return fail("scroll needs two distances: scroll DX DY");
            session.ScrollBy(dx, dy);
        } else if (cmd == "client") {
            int w = 0, h = 0;
            // ToInt lets zero and negative sizes through; SetClientSize has the last word on them.
            if (t.size() != 3 || !ToInt(t[1], kMaxClientSide, w) || !ToInt(t[2], kMaxClientSide, h))
                return fail("client needs a size: client W H");
            if (!session.SetClientSize(w, h))
                return fail("client size must be 1 to " + std::to_string(kMaxClientSide) + " per side");
        } else if (cmd == "save") {
            if (t.size() > 2) return fail("save takes at most one file: save [FILE]");
            std::string why;
            if (!session.Save(t.size() == 2 ? t[1] : std::string(), why)) return fail("save failed: " + why);
        } else if (cmd == "snapshot") {
            if (t.size() != 2) return fail("snapshot needs a file: snapshot FILE");
            std::string why;
            if (!session.WriteSnapshot(t[1], why)) return fail("snapshot failed: " + why);
        } else {
            return fail("unknown command '" + cmd + "'");
        }
        ++run;
    }
    if (commandsRun != nullptr) *commandsRun = run;
    return true;
}

}  // namespace kelhost
