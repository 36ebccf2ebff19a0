// The window front end of kellayout-edit.
//
// The session holds everything: the page, the layout object, the view
// surface, key dispatch, the status line and the title. The window copies the
// surface into its client area unchanged (so a screenshot of the window and a
// headless snapshot of the same gestures are the same pixels), draws the
// status line below it, and turns SDL events into session calls.
#include "EditorWindow.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kelhost/Document.h"
#include "kelhost/Recovery.h"
#include "kelhost/Session.h"

#ifndef KELEDIT_FONT
// The build can define KELEDIT_FONT itself to name another font file; this path is the default.
#define KELEDIT_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif

namespace keledit {

namespace {

constexpr int kFontSize = 13;
constexpr int kWheelStep = 60;         // view pixels per wheel notch
constexpr Uint32 kAutoScrollMs = 60;   // repeat of a drag held beyond an edge
// These limits apply to the page view alone; Create adds the status bar's height before it hands
// them to SDL.
constexpr int kMinViewWidth = 240;
constexpr int kMinViewHeight = 160;
const char* const kProgram = "kellayout-edit";

// Lets SurfacePtr free a surface on each way out of a function. The surface from
// SDL_GetWindowSurface belongs to the window and must not be put into a SurfacePtr.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// TTF_CloseFont has to run before TTF_Quit. RunEditorWindow keeps that order by declaring its
// Libraries object before the window.
struct FontDeleter {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using FontPtr = std::unique_ptr<TTF_Font, FontDeleter>;

// Keeps the last path component for messages: "/scans/a/page.xml" becomes "page.xml".
std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The session's name for a key press; empty for keys it does not take.
std::string SessionKeyName(SDL_Keycode sym, Uint16 mod) {
    const bool ctrl = (mod & KMOD_CTRL) != 0;
    const bool shift = (mod & KMOD_SHIFT) != 0;
    // Tested after the first switch, so Alt or the GUI key blocks the letters and the digits 1 to
    // 5, but not the named keys, the zoom keys or 0.
    const bool other = (mod & (KMOD_ALT | KMOD_GUI)) != 0;
    // This switch ignores the modifiers: "=" and Ctrl+= both give "+", and Ctrl+0 gives "0" just
    // as 0 does.
    switch (sym) {
        case SDLK_DELETE: return "Delete";
        case SDLK_BACKSPACE: return "Backspace";
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return "Enter";
        case SDLK_ESCAPE: return "Escape";
        case SDLK_LEFT: return "Left";
        case SDLK_RIGHT: return "Right";
        case SDLK_UP: return "Up";
        case SDLK_DOWN: return "Down";
        // "+" is Shift+= on many keyboards; Ctrl+= zooms in most programs.
        case SDLK_PLUS:
        case SDLK_EQUALS:
        case SDLK_KP_PLUS: return "+";
        case SDLK_MINUS:
        case SDLK_KP_MINUS: return "-";
        case SDLK_0:
        case SDLK_KP_0: return "0";
        default: break;
    }
    if (other) return std::string();
    // With Ctrl held, a key not listed here ends as an empty name and does not fall through to the
    // plain letters; otherwise Ctrl+M would merge regions.
    if (ctrl) {
        switch (sym) {
            case SDLK_a: return "ctrl+a";
            case SDLK_z: return shift ? "ctrl+shift+z" : "ctrl+z";
            case SDLK_y: return "ctrl+y";
            case SDLK_s: return "ctrl+s";
            default: return std::string();
        }
    }
    switch (sym) {
        case SDLK_m: return "m";
        case SDLK_n: return "n";
        case SDLK_t: return "t";
        case SDLK_l: return "l";
        default: break;
    }
    // The key codes of 1 to 5 follow one another, so the distance from SDLK_1 gives the character:
    // SDLK_3 - SDLK_1 is 2, and '1' + 2 is '3'. The keypad line works the same way.
    if (sym >= SDLK_1 && sym <= SDLK_5) return std::string(1, static_cast<char>('1' + (sym - SDLK_1)));
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_5) return std::string(1, static_cast<char>('1' + (sym - SDLK_KP_1)));
    return std::string();
}

// Held keys repeat only where a repeat means "more of the same".
bool Repeats(const std::string& key) {
    // OnKey drops the repeats of other names: a held "t" would flip its switch back and forth, and
    // a held "ctrl+z" would run through the undo steps.
    return key == "Left" || key == "Right" || key == "Up" || key == "Down" || key == "+" || key == "-";
}

// An empty keys field marks a continuation of the line above; DrawHelp then fills just the right
// column.
struct HelpLine {
    std::string keys;
    std::string what;
};

std::vector<HelpLine> HelpLines() {
    std::string kinds;
    // Keys 1 to 5 stand for kKindKeys[0] to kKindKeys[4], the same digits that SessionKeyName lets
    // through. The labels are joined into one line, separated by commas.
    for (int key = 1; key <= 5; ++key) {
        if (!kinds.empty()) kinds += ", ";
        kinds += std::to_string(key) + " " + kelhost::KindLabel(kelhost::kKindKeys[key - 1]);
    }
    return {
        {"drag on the page", "band: selects the regions wholly inside it"},
        {"", "a band around no region becomes one at the next press"},
        {"drag a handle or the frame", "resize or move a selected region"},
        {"Shift+click, Shift+drag", "add to or take from the selection"},
        {"Delete, Backspace", "delete the selected regions"},
        {"M", "merge the selected regions"},
        {"Ctrl+A", "select all regions"},
        {"Ctrl+Z", "undo"},
        {"Ctrl+Shift+Z, Ctrl+Y", "redo"},
        {"N", "reading order: click the regions in turn,"},
        {"", "Enter accepts, Escape cancels"},
        {"T", "table cell selection on or off"},
        {"1 to 5", "kind of the selected regions and of new ones:"},
        {"", kinds},
        {"L", "reading-order labels on or off"},
        {"Enter", "make the pending band a region"},
        {"Escape", "clear the selection and the band"},
        {"+, -, 0", "zoom in, zoom out, 100%"},
        {"Ctrl+wheel", "zoom"},
        {"wheel, Shift+wheel, arrows", "scroll"},
        {"Ctrl+S", "save"},
        {"Ctrl+Q, closing the window", "quit (asks before dropping changes)"},
        {"F1, Escape", "hide these keys"},
    };
}

// Shows a modal box and returns the id of the chosen button. SDL_MessageBoxData holds bare
// pointers into title, text and buttons, so these must stay alive until SDL_ShowMessageBox
// returns.
int Ask(SDL_Window* parent, Uint32 flags, const std::string& title, const std::string& text,
        const std::vector<SDL_MessageBoxButtonData>& buttons, int fallback) {
    SDL_MessageBoxData box{};
    box.flags = flags;
    box.window = parent;
    box.title = title.c_str();
    box.message = text.c_str();
    box.numbuttons = static_cast<int>(buttons.size());
    box.buttons = buttons.data();
    // Callers pass the choice that loses nothing as fallback (cancel, or keep the saved page) and
    // test for the ids that act, so an unexpected id ends in the cautious branch as well.
    int chosen = fallback;
    if (SDL_ShowMessageBox(&box, &chosen) < 0) {
        std::fprintf(stderr, "%s: cannot ask \"%s\": %s\n", kProgram, title.c_str(), SDL_GetError());
        return fallback;
    }
    return chosen;
}

// The parent may be null, as it is before the window exists. If no box can be shown, the text goes
// to stderr so that it is not lost.
void Tell(SDL_Window* parent, const std::string& title, const std::string& text) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), parent) < 0)
        std::fprintf(stderr, "%s: %s\n", kProgram, text.c_str());
}

// Holds references to the session and the recovery file, so both must outlive it. Create has to
// succeed before Run. The handlers change the session and set m_dirty; AfterEvents then paints
// once for the whole batch.
class EditorWindow {
public:
    EditorWindow(kelhost::Session& session, kelhost::RecoveryFile& recovery)
        : m_session(session), m_recovery(recovery) {}
    ~EditorWindow();

    bool Create(std::string& error);
    void Run();
    // A note in the status line until the session reports something new.
    void Notice(std::string text);

private:
    void Handle(const SDL_Event& e);
    void OnKey(const SDL_KeyboardEvent& key);
    void OnButton(const SDL_MouseButtonEvent& button, bool down);
    void OnMotion(const SDL_MouseMotionEvent& motion);
    void OnWheel(const SDL_MouseWheelEvent& wheel);
    void OnResize(int width, int height);
    void EndDrag(int x, int y);
    void AutoScroll();
    bool BeyondEdge(int x, int y) const;
    bool ConfirmQuit();
    void AfterEvents();
    void Present();
    void DrawText(SDL_Surface* to, const std::string& text, int x, int y, SDL_Color colour);
    void DrawStatus(SDL_Surface* to);
    void DrawHelp(SDL_Surface* to);
    std::string StatusText();
    // SDL's mouse button, motion and wheel events carry no modifiers, so those handlers ask for
    // the current state; OnKey uses the modifiers stored in the key event.
    static bool Shift() { return (SDL_GetModState() & KMOD_SHIFT) != 0; }
    static bool Ctrl() { return (SDL_GetModState() & KMOD_CTRL) != 0; }

    kelhost::Session& m_session;
    kelhost::RecoveryFile& m_recovery;
    SDL_Window* m_window = nullptr;
    FontPtr m_font;
    // 22 pixels at least; Create may raise it for a taller font. It stays fixed after that, since
    // OnResize subtracts it and DrawStatus centres the text in it.
    int m_barHeight = 22;
    bool m_running = true;
    // Starts true so that the first AfterEvents paints the window.
    bool m_dirty = true;
    bool m_help = false;
    // True from an accepted left press until EndDrag. Meanwhile a second press and the wheel are
    // ignored and a new window size is held back.
    bool m_dragging = false;
    // The pointer position last seen in the current drag: Run tests it against the edges and
    // AutoScroll passes it on again.
    int m_lastX = 0;
    int m_lastY = 0;
    // A window size that arrived during a drag. m_pendingW and m_pendingH include the status bar,
    // as OnResize expects.
    bool m_resizePending = false;
    int m_pendingW = 0;
    int m_pendingH = 0;
    std::string m_title;
    std::string m_notice;
    // The session's last action at the time of the notice; once LastAction differs, StatusText
    // drops the notice.
    std::string m_noticeAction;
    std::string m_recoveryError;
};

EditorWindow::~EditorWindow() {
    m_font.reset();
    if (m_window != nullptr) SDL_DestroyWindow(m_window);
}

// The font comes first because the bar height it decides is part of the window height. A missing
// font is no failure; a missing window is, and then error holds the reason.
bool EditorWindow::Create(std::string& error) {
    m_font.reset(TTF_OpenFont(KELEDIT_FONT, kFontSize));
    if (!m_font) {
        // Editing works without text; the status line stays blank.
        std::fprintf(stderr, "%s: no status line: cannot open the font %s: %s\n", kProgram, KELEDIT_FONT,
                     TTF_GetError());
    } else {
        // Three pixels above and below a text line: a line skip of 20 gives a bar of 26, while 16
        // gives 22, the minimum.
        m_barHeight = std::max(m_barHeight, TTF_FontLineSkip(m_font.get()) + 6);
    }
    int width = m_session.ClientWidth();
    int height = m_session.ClientHeight();
    SDL_Rect usable{};
    // The usable bounds leave out areas such as task bars. The lower limit is applied last and so
    // wins on a tiny screen. With 1040 usable lines and a bar of 22, a view of 1200 lines is cut
    // to 1018. If the query fails, the session's own size is used.
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        width = std::max(kMinViewWidth, std::min(width, usable.w));
        height = std::max(kMinViewHeight, std::min(height, usable.h - m_barHeight));
    }
    m_window = SDL_CreateWindow(m_session.Title().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                height + m_barHeight, SDL_WINDOW_RESIZABLE);
    if (m_window == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(m_window, kMinViewWidth, kMinViewHeight + m_barHeight);
    // Keys are commands here, not text.
    SDL_StopTextInput();
    // The window may come out in another size than requested, so the real size is read back and
    // given to the session through OnResize.
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    OnResize(w, h);
    return true;
}

void EditorWindow::Notice(std::string text) {
    m_notice = std::move(text);
    m_noticeAction = m_session.LastAction();
    m_dirty = true;
}

// Waits for one event, handles what else is queued, then calls AfterEvents once, so a burst of
// pointer moves costs a single repaint.
void EditorWindow::Run() {
    AfterEvents();
    while (m_running) {
        SDL_Event e;
        // A drag held beyond an edge keeps scrolling without pointer moves.
        const bool repeat = m_dragging && BeyondEdge(m_lastX, m_lastY);
        // A drag beyond an edge waits 60 ms at most; a result of 0 then means that nothing arrived
        // and AutoScroll takes a step. Otherwise the wait has no limit and an idle window uses no
        // processor time.
        const int got = repeat ? SDL_WaitEventTimeout(&e, static_cast<int>(kAutoScrollMs)) : SDL_WaitEvent(&e);
        if (got != 0) {
            Handle(e);
            while (m_running && SDL_PollEvent(&e) != 0) Handle(e);
        } else if (repeat) {
            AutoScroll();
        }
        AfterEvents();
    }
}

void EditorWindow::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            // If the user declines, m_running stays true and the loop goes on as if the event had
            // not come.
            if (ConfirmQuit()) m_running = false;
            break;
        case SDL_WINDOWEVENT:
            // data1 and data2 are the size of the whole window, status bar included; OnResize
            // takes the bar off.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                OnResize(e.window.data1, e.window.data2);
            } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                // Single window: SDL_QUIT follows and asks.
            } else {
                m_dirty = true;  // exposed, shown, restored
            }
            break;
        case SDL_KEYDOWN:
            OnKey(e.key);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            OnButton(e.button, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_MOUSEMOTION:
            OnMotion(e.motion);
            break;
        case SDL_MOUSEWHEEL:
            OnWheel(e.wheel);
            break;
        default:
            break;
    }
}

// The window takes its own keys first: F1, Escape while the key list is shown, and Ctrl+Q. What is
// left goes to the session by name. With the list open, Escape must stop here, or it would also
// reach the session and clear the selection.
void EditorWindow::OnKey(const SDL_KeyboardEvent& key) {
    const SDL_Keycode sym = key.keysym.sym;
    const Uint16 mod = key.keysym.mod;
    if (sym == SDLK_F1) {
        // Without the repeat test a held F1 would make the key list flicker.
        if (key.repeat == 0) m_help = !m_help;
        m_dirty = true;
        return;
    }
    if (m_help && sym == SDLK_ESCAPE) {
        m_help = false;
        m_dirty = true;
        return;
    }
    if ((mod & KMOD_CTRL) != 0 && sym == SDLK_q) {
        // A held Ctrl+Q must not bring the question up again right after it was cancelled.
        if (key.repeat == 0 && ConfirmQuit()) m_running = false;
        return;
    }
    const std::string name = SessionKeyName(sym, mod);
    if (name.empty() || (key.repeat != 0 && !Repeats(name))) return;
    m_session.Key(name);
    m_dirty = true;
    // The status line says so too, but a failed or refused save must not
    // pass unseen.
    if (name == "ctrl+s" && !m_session.SaveError().empty())
        Tell(m_window, "Save failed", m_session.SaveError());
}

// The first row and column already count as beyond, the last ones do not: in a view 800 pixels
// wide, x = 0 and x = 800 are beyond, while 1 and 799 are inside.
bool EditorWindow::BeyondEdge(int x, int y) const {
    return x <= 0 || y <= 0 || x >= m_session.ClientWidth() || y >= m_session.ClientHeight();
}

// A release counts only when a press started a drag. A press on the status line or on the key list
// therefore sends the session neither Press nor Release.
void EditorWindow::OnButton(const SDL_MouseButtonEvent& button, bool down) {
    if (button.button != SDL_BUTTON_LEFT) return;
    if (down) {
        if (m_help) {
            m_help = false;  // a click takes the key list away and does nothing else
            m_dirty = true;
            return;
        }
        if (m_dragging) return;
        // The status line is no part of the view.
        if (button.y >= m_session.ClientHeight() || button.x >= m_session.ClientWidth()) return;
        m_dragging = true;
        m_lastX = button.x;
        m_lastY = button.y;
        // With the mouse captured, moves and the release outside the window still arrive here;
        // EndDrag gives the capture back.
        SDL_CaptureMouse(SDL_TRUE);
        m_session.Press(button.x, button.y, Shift(), Ctrl());
        m_dirty = true;
        return;
    }
    if (m_dragging) EndDrag(button.x, button.y);
}

// The order matters: the release goes to the session while the view still has the size the gesture
// was measured in, and m_dragging is cleared first because OnResize would otherwise put the size
// off again.
void EditorWindow::EndDrag(int x, int y) {
    m_dragging = false;
    SDL_CaptureMouse(SDL_FALSE);
    m_session.Release(x, y, Shift(), Ctrl());
    m_dirty = true;
    if (m_resizePending) {
        m_resizePending = false;
        OnResize(m_pendingW, m_pendingH);
    }
}

void EditorWindow::OnMotion(const SDL_MouseMotionEvent& motion) {
    if (!m_dragging) return;
    // The release went elsewhere (a grab taken away): end the gesture here.
    if ((motion.state & SDL_BUTTON_LMASK) == 0) {
        EndDrag(motion.x, motion.y);
        return;
    }
    m_lastX = motion.x;
    m_lastY = motion.y;
    m_session.Move(motion.x, motion.y, Shift(), Ctrl());
    m_dirty = true;
}

// A pointer that stands still sends no motion events, so the last position is passed to Move
// again. If the button is already up, ending the drag is left to OnButton or OnMotion.
void EditorWindow::AutoScroll() {
    if ((SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) == 0) return;
    m_session.Move(m_lastX, m_lastY, Shift(), Ctrl());
    m_dirty = true;
}

void EditorWindow::OnWheel(const SDL_MouseWheelEvent& wheel) {
    // Scrolling under a held button would move the view under a gesture that
    // is measured in view pixels.
    if (m_dragging) return;
    int dx = wheel.x;
    int dy = wheel.y;
    // SDL reports reversed values for a flipped wheel; changing the sign gives both settings the
    // same direction.
    if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
        dx = -dx;
        dy = -dy;
    }
    if (Ctrl()) {
        // At most one of the two loops runs: dy = 2 zooms in twice, dy = -1 zooms out once, and 0
        // does nothing.
        for (int i = 0; i < dy; ++i) m_session.ZoomIn();
        for (int i = 0; i > dy; --i) m_session.ZoomOut();
    } else if (Shift() && dx == 0) {
        // Shift turns a vertical wheel sideways unless the wheel already moves sideways: one notch
        // up scrolls by -60 horizontally.
        m_session.ScrollBy(-dy * kWheelStep, 0);
    } else {
        // A positive wheel y means a turn away from the user, which is up, so the sign is changed
        // for the view offset.
        m_session.ScrollBy(dx * kWheelStep, -dy * kWheelStep);
    }
    m_dirty = true;
}

// Takes the size of the whole window: 700 lines with a bar of 22 leave a view of 678. The view is
// kept at least 1 by 1.
void EditorWindow::OnResize(int width, int height) {
    const int viewW = std::max(1, width);
    const int viewH = std::max(1, height - m_barHeight);
    m_dirty = true;
    if (viewW == m_session.ClientWidth() && viewH == m_session.ClientHeight()) return;
    if (m_dragging) {
        // The view keeps its size under a gesture; it follows at the release.
        m_resizePending = true;
        m_pendingW = width;
        m_pendingH = height;
        return;
    }
    m_session.SetClientSize(viewW, viewH);
}

// True means the window may close: nothing was modified, the user dropped the changes, or the save
// succeeded. RunEditorWindow discards the recovery file after that, so a cancel or a failed save
// has to return false.
bool EditorWindow::ConfirmQuit() {
    if (!m_session.Modified()) return true;
    enum { kCancel = 0, kSave = 1, kDiscard = 2 };
    const std::vector<SDL_MessageBoxButtonData> buttons = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kSave, "Save"},
        {0, kDiscard, "Discard changes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kCancel, "Cancel"},
    };
    const std::string name = FileName(m_session.Target());
    const int choice = Ask(m_window, SDL_MESSAGEBOX_WARNING, "Unsaved changes",
                           name + " has unsaved changes. Save them before quitting?", buttons, kCancel);
    if (choice == kDiscard) return true;
    if (choice != kSave) return false;
    std::string error;
    if (m_session.Save(std::string(), error)) return true;
    Tell(m_window, "Save failed", error);
    m_dirty = true;
    return false;
}

// Runs after each batch of events. The recovery file is updated before painting because its
// outcome shows in the status line.
void EditorWindow::AfterEvents() {
    std::string error;
    if (!m_recovery.Update(error)) {
        std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
        m_recoveryError = error;
        m_dirty = true;
    } else if (!m_recoveryError.empty() && !m_session.Modified()) {
        // A successful update does not take the warning away while changes are still unsaved.
        m_recoveryError.clear();
        m_dirty = true;
    }
    const std::string title = m_session.Title() + " - " + kProgram;
    // Touches the window title only when its text has changed, not after each batch.
    if (title != m_title) {
        m_title = title;
        SDL_SetWindowTitle(m_window, title.c_str());
    }
    if (m_dirty) Present();
}

// Not const, because it forgets an outdated notice. Once cleared, the notice does not return even
// if the session later reports the same action again.
std::string EditorWindow::StatusText() {
    std::string s = m_session.StatusLine();
    if (!m_notice.empty() && m_session.LastAction() == m_noticeAction) {
        s += " | " + m_notice;
    } else {
        m_notice.clear();
    }
    if (!m_recoveryError.empty()) s += " | recovery file not written";
    return s;
}

// Repaints everything: background, view, status line, key list on top. The window surface is
// fetched anew each time because a resize makes the earlier one invalid.
void EditorWindow::Present() {
    m_dirty = false;
    SDL_Surface* window = SDL_GetWindowSurface(m_window);
    if (window == nullptr) return;
    const KelSurface& view = m_session.View();
    // COLORREF is 0x00BBGGRR: byte order R, G, B, unused.
    SurfacePtr source(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<COLORREF*>(view.Pixels()), view.Width(),
                                                         view.Height(), 32, static_cast<int>(view.PitchBytes()),
                                                         SDL_PIXELFORMAT_XBGR8888));
    // The grey shows where the view does not reach, as when the window has grown during a drag and
    // the view has not followed yet.
    SDL_FillRect(window, nullptr, SDL_MapRGB(window->format, 150, 150, 150));
    if (source) {
        SDL_SetSurfaceBlendMode(source.get(), SDL_BLENDMODE_NONE);
        SDL_Rect to{0, 0, view.Width(), view.Height()};
        SDL_BlitSurface(source.get(), nullptr, window, &to);
    }
    DrawStatus(window);
    if (m_help) DrawHelp(window);
    SDL_UpdateWindowSurface(m_window);
}

// x and y are the top-left corner. Without a font, or with empty text, nothing is drawn, so
// callers need not test for either.
void EditorWindow::DrawText(SDL_Surface* to, const std::string& text, int x, int y, SDL_Color colour) {
    if (!m_font || text.empty()) return;
    SurfacePtr rendered(TTF_RenderUTF8_Blended(m_font.get(), text.c_str(), colour));
    if (!rendered) return;
    SDL_Rect at{x, y, rendered->w, rendered->h};
    SDL_BlitSurface(rendered.get(), nullptr, to, &at);
}

void EditorWindow::DrawStatus(SDL_Surface* to) {
    const int top = m_session.ClientHeight();
    // While a smaller window size is held back, the view can cover the whole window and leave no
    // room for the bar.
    if (top >= to->h) return;
    SDL_Rect bar{0, top, to->w, to->h - top};
    SDL_FillRect(to, &bar, SDL_MapRGB(to->format, 236, 236, 236));
    SDL_Rect rule{0, top, to->w, 1};
    SDL_FillRect(to, &rule, SDL_MapRGB(to->format, 180, 180, 180));
    if (!m_font) return;
    // Centres the text: a bar of 22 and a font height of 16 put it 3 pixels below the top.
    const int y = top + (m_barHeight - TTF_FontHeight(m_font.get())) / 2;
    const char* hint = "F1 keys";
    int hintW = 0, hintH = 0;
    TTF_SizeUTF8(m_font.get(), hint, &hintW, &hintH);
    // Cuts a long status text before it runs into the hint: with a width of 800 and a hint of 50,
    // text ends at 734 and the hint starts at 744.
    SDL_Rect clip{0, top, std::max(0, to->w - hintW - 16), to->h - top};
    SDL_SetClipRect(to, &clip);
    DrawText(to, StatusText(), 6, y, SDL_Color{25, 25, 25, 255});
    // The clip belongs to the surface and would otherwise cut off the hint and the key list drawn
    // later.
    SDL_SetClipRect(to, nullptr);
    DrawText(to, hint, to->w - hintW - 6, y, SDL_Color{90, 90, 90, 255});
}

// Measures both columns over all lines first, because the box size and the start of the right
// column depend on the widest entry of each.
void EditorWindow::DrawHelp(SDL_Surface* to) {
    if (!m_font) return;
    const std::vector<HelpLine> lines = HelpLines();
    const int skip = TTF_FontLineSkip(m_font.get());
    int keysW = 0, whatW = 0;
    for (const HelpLine& l : lines) {
        int w = 0, h = 0;
        TTF_SizeUTF8(m_font.get(), l.keys.c_str(), &w, &h);
        keysW = std::max(keysW, w);
        TTF_SizeUTF8(m_font.get(), l.what.c_str(), &w, &h);
        whatW = std::max(whatW, w);
    }
    const int pad = 14;
    const int boxW = keysW + whatW + 3 * pad;
    // The two extra lines are the heading and the gap below it; with 20 entries and a line skip of
    // 16 the box is 22 * 16 + 28 = 380 high.
    const int boxH = static_cast<int>(lines.size() + 2) * skip + 2 * pad;
    // If the box is larger than the view it starts at the corner, so the heading stays visible and
    // the far end is cut off.
    const int x0 = std::max(0, (m_session.ClientWidth() - boxW) / 2);
    const int y0 = std::max(0, (m_session.ClientHeight() - boxH) / 2);
    SurfacePtr shade(SDL_CreateRGBSurfaceWithFormat(0, boxW, boxH, 32, SDL_PIXELFORMAT_ARGB8888));
    if (shade) {
        SDL_FillRect(shade.get(), nullptr, SDL_MapRGBA(shade->format, 20, 24, 32, 228));
        SDL_SetSurfaceBlendMode(shade.get(), SDL_BLENDMODE_BLEND);
        SDL_Rect at{x0, y0, boxW, boxH};
        SDL_BlitSurface(shade.get(), nullptr, to, &at);
    }
    const SDL_Color heading{255, 255, 255, 255};
    const SDL_Color key{255, 214, 120, 255};
    const SDL_Color text{230, 230, 230, 255};
    int y = y0 + pad;
    DrawText(to, "Keys of kellayout-edit", x0 + pad, y, heading);
    y += 2 * skip;
    for (const HelpLine& l : lines) {
        DrawText(to, l.keys, x0 + pad, y, key);
        DrawText(to, l.what, x0 + 2 * pad + keysW, y, text);
        y += skip;
    }
}

// Offers a recovery file newer than the page; true when it was restored.
bool OfferRecovery(kelhost::Session& session, kelhost::RecoveryFile& recovery, const WindowOptions& options,
                   std::string& notice) {
    // Must run after the session is open, since it looks for a recovery file of the session's
    // target.
    if (options.restore == 0) return false;
    const std::string found = kelhost::FindNewerRecovery(session.Target(), options.page);
    if (found.empty()) return false;
    enum { kKeep = 0, kRestore = 1 };
    const std::vector<SDL_MessageBoxButtonData> buttons = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kRestore, "Restore"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kKeep, "Open the saved page"},
    };
    const std::string name = FileName(session.Target());
    const std::string text = "Changes to " + name + " that were never saved are in " + FileName(found) +
                             ", written after the page was last saved.\n\nRestore them?";
    // With restore set to 1 the question is skipped through the short circuit; with -1 it is
    // asked, and a box that cannot be shown counts as "keep".
    if (options.restore != 1 &&
        Ask(nullptr, SDL_MESSAGEBOX_WARNING, "Restore unsaved changes?", text, buttons, kKeep) != kRestore)
        return false;
    std::string error;
    if (!kelhost::RestoreRecovery(session, found, options.image, session.Target(), error)) {
        Tell(nullptr, "Cannot restore", error);
        return false;
    }
    // Adopted after a successful restore only; when the user declines or the restore fails, the
    // file found is not handed to recovery.
    recovery.Adopt(found);
    notice = "restored from " + FileName(found);
    return true;
}

// SDL falls back to drivers that draw into memory when there is no display;
// a window there would wait for events that never come. Only when asked for
// by name (SDL_VIDEODRIVER) are they taken.
bool OnADisplay() {
    // Needs a completed SDL_Init; before that there is no current driver and the answer is false.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    if (SDL_strcasecmp(driver, "offscreen") != 0 && SDL_strcasecmp(driver, "dummy") != 0) return true;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return asked != nullptr && SDL_strcasecmp(asked, driver) == 0;
}

// SDL and SDL_ttf for the length of a run.
struct Libraries {
    // Each flag is set after its library started, so the destructor shuts down what is running:
    // SDL_ttf first, then SDL.
    bool video = false;
    bool ttf = false;
    ~Libraries() {
        if (ttf) TTF_Quit();
        if (video) SDL_Quit();
    }
};

}  // namespace

int RunEditorWindow(const WindowOptions& options) {
    // Locals are destroyed in reverse order, so this one, declared first, goes last, after the
    // window and its font.
    Libraries libs;
    // Lets the click that brings the window to the front also act as a click on the page.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    const bool initialised = SDL_Init(SDL_INIT_VIDEO) == 0;
    libs.video = initialised;
    if (!initialised || !OnADisplay()) {
        const std::string why = initialised ? std::string("SDL found none, only its ") + SDL_GetCurrentVideoDriver() +
                                                  " driver"
                                            : std::string(SDL_GetError());
        std::fprintf(stderr,
                     "%s: no display to open a window on (%s).\n"
                     "Without a display, replay a script: %s --script FILE [--snapshot OUT.png] [--out OUT.xml]\n",
                     kProgram, why.c_str(), kProgram);
        return 2;
    }
    // Not fatal: Create then finds no font either and the editor runs without text.
    libs.ttf = TTF_Init() == 0;
    if (!libs.ttf) std::fprintf(stderr, "%s: no status line: %s\n", kProgram, TTF_GetError());

    kelhost::Session session;
    std::string error;
    if (!session.Open(options.page, options.image, options.target, error)) {
        std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
        Tell(nullptr, "Cannot open the page", error);
        return 1;
    }
    kelhost::RecoveryFile recovery(session);
    std::string notice;
    // The result is not needed here: notice is filled exactly when a restore succeeded.
    OfferRecovery(session, recovery, options, notice);

    EditorWindow window(session, recovery);
    if (!window.Create(error)) {
        std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
        return 2;
    }
    // Comes after Create and before Run, so the note is part of the first picture.
    if (!notice.empty()) window.Notice(notice);
    window.Run();
    // Quitting was confirmed: saved, unchanged, or changes dropped on purpose.
    recovery.Discard();
    return 0;
}

}  // namespace keledit
