// The editor core: one page document, one layout object and the view it is
// shown in. It answers every message of the layout object, keeps the undo
// and redo history, paints the view surface, and dispatches keys and
// gestures by name, so that the headless replay and a window front end drive
// it the same way.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KelLayout.h"
#include "kelhost/Document.h"
#include "kelhost/PageImage.h"

namespace kelhost {

// The zoom steps of + and -.
constexpr double kZoomSteps[] = {0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 3.0, 4.0};
constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 4.0;
// Undo points kept; the oldest go first.
constexpr std::size_t kHistoryDepth = 200;
// Largest client area accepted.
constexpr int kMaxClientSide = 16384;
// The kinds keys 1 to 5 give: text, table, figure, separator, other.
constexpr short kKindKeys[5] = {kKindText, kKindTable, kKindImage, kKindSeparator, kKindOther};

class Session {
public:
    enum class Mode { Edit, Numbering, Cells };

    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Opens a PAGE file with its image (imageOverride replaces the one the
    // file names), or an image alone as a new page. target is where a plain
    // save writes; empty: the XML file, or the image's name with ".xml".
    // That derived name of a new page is not the session's to overwrite
    // while a file of that name exists (see OwnsTarget).
    bool Open(const std::string& path, const std::string& imageOverride, const std::string& target,
              std::string& error);
    // Takes a document and its image as they are. ownsTarget: a plain save
    // may replace an existing target file.
    void Adopt(std::unique_ptr<Document> doc, PageImage image, const std::string& target,
               bool ownsTarget = true);

    // ---- view -------------------------------------------------------------
    bool SetClientSize(int width, int height);
    bool SetZoom(double zoom);
    void ZoomIn();
    void ZoomOut();
    void ScrollBy(int dx, int dy);
    double Zoom() const { return m_zoom; }
    int ScrollX() const { return m_scrollX; }
    int ScrollY() const { return m_scrollY; }
    int ClientWidth() const { return m_clientW; }
    int ClientHeight() const { return m_clientH; }

    // ---- input (client coordinates) ---------------------------------------
    void Press(int x, int y, bool shift, bool ctrl);
    void Move(int x, int y, bool shift, bool ctrl);
    void Release(int x, int y, bool shift, bool ctrl);
    // Delete, Backspace, m, ctrl+a, ctrl+z, ctrl+shift+z, ctrl+y, n, Enter,
    // Escape, t, l, 1..5 (the kind of the selected regions and of new ones,
    // kKindKeys), ctrl+s, +, -, 0, Left, Right, Up, Down. False for a name
    // that is none of these.
    bool Key(const std::string& name);

    // ---- files ------------------------------------------------------------
    // Saves to path (a plain save when empty); a save to another path makes
    // that the target. A plain save refuses to replace an existing target
    // the session does not own.
    bool Save(const std::string& path, std::string& error);
    bool WriteSnapshot(const std::string& path, std::string& error);
    const std::string& Target() const { return m_target; }
    // The target may be replaced: it is the file that was opened, was named
    // on purpose, or was written by this session.
    bool OwnsTarget() const { return m_ownsTarget; }
    // Why the last save failed; empty after a successful one.
    const std::string& SaveError() const { return m_saveError; }
    SaveOptions saveOptions;  // tests fix the LastChange stamp here

    // ---- what a front end shows -------------------------------------------
    const KelSurface& View() const { return *m_surface; }
    std::string StatusLine() const;
    std::string Title() const;
    bool Modified() const;
    const std::string& LastAction() const { return m_lastAction; }
    Mode CurrentMode() const;
    short NewRegionKind() const { return m_newKind; }

    // ---- inside -----------------------------------------------------------
    Document& Doc() { return *m_doc; }
    CKelLayoutDraw& Layout() { return m_layout; }
    HWND ViewWindow() const { return m_hView; }
    std::size_t UndoDepth() const { return m_undo.size(); }
    std::size_t RedoDepth() const { return m_redo.size(); }
    // Called with every message after the session answered it.
    std::function<void(UINT, WPARAM, LPARAM)> onMessage;

private:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnAppend(const _APPEND_INFO& info);
    void OnDelete();
    void OnUndo();
    void OnNumberEnd(_APL_REGN* head, bool cancelled);
    void OnChanged(WPARAM index, _APL_REGN* region);
    void OnScroll(bool horizontal, UINT code, int pos);

    void BeginEvent();
    void EndEvent();
    void PushUndo(Snapshot s);
    void Redo();
    void Undo();
    void GiveHead();
    void Attach();
    void PushView();
    void Paint();
    int RangeX() const;
    int RangeY() const;
    void SetScroll(int x, int y);
    void SetAction(std::string text) { m_lastAction = std::move(text); }
    void ChooseKind(short kind, Mode mode);

    CKelLayoutDraw m_layout;
    HWND m_hView = nullptr;
    std::unique_ptr<Document> m_doc;
    PageImage m_image;
    std::unique_ptr<KelSurface> m_surface;
    std::unique_ptr<CDC> m_dc;
    std::string m_target;
    bool m_ownsTarget = true;
    std::string m_saveError;
    std::uint64_t m_savedSerial = 0;

    double m_zoom = 1.0;
    int m_scrollX = 0;
    int m_scrollY = 0;
    int m_clientW = 900;
    int m_clientH = 700;
    short m_newKind = kKindText;
    short m_labels = 0;  // the layout display mode: 1 shows the position labels
    std::string m_lastAction;

    std::deque<Snapshot> m_undo;
    std::deque<Snapshot> m_redo;
    std::size_t m_eventDepth = 0;
    bool m_pressed = false;         // the left button is down
    bool m_pressForwarded = false;  // and the object was told
    std::size_t m_pushedInEvent = 0;
    std::size_t m_numberingDepth = 0;  // history depth with the numbering's undo point

    // A merge in progress: the kind the merged region takes and the regions
    // it replaces.
    struct Merge {
        bool active = false;
        short kind = kKindText;
        std::vector<std::uint32_t> sources;
    } m_merge;
};

// The canonical form of a key name ("Ctrl+Shift+Z" -> "ctrl+shift+z",
// "delete" -> "Delete"); empty when it is not a key the session knows.
std::string NormaliseKeyName(const std::string& name);

}  // namespace kelhost
