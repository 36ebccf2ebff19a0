// Test fixtures shared by the library's tests: an object whose protected
// steps are reachable, and a recording host that owns a region list, answers
// the messages as a real host does, and logs them.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "KelLayout.h"

// The protected steps, opened for tests.
class KelTestDraw : public CKelLayoutDraw {
public:
    using CKelLayoutDraw::DispErrorMessage;
    using CKelLayoutDraw::DrawCell;
    using CKelLayoutDraw::DrawLine;
    using CKelLayoutDraw::KelAppendOneRegion;
    using CKelLayoutDraw::KelCellButtonDown;
    using CKelLayoutDraw::KelCellButtonUp;
    using CKelLayoutDraw::KelCellMouseMove;
    using CKelLayoutDraw::KelChNumModeClick;
    using CKelLayoutDraw::KelClearUndoRegion;
    using CKelLayoutDraw::KelCreateUndoRegion;
    using CKelLayoutDraw::KelDeleteSelectRegion;
    using CKelLayoutDraw::KelDrawDragRect;
    using CKelLayoutDraw::KelDrawOneRect;
    using CKelLayoutDraw::KelDrawRect;
    using CKelLayoutDraw::KelDrawSelectedOneRegion;
    using CKelLayoutDraw::KelEndMoveRegion;
    using CKelLayoutDraw::KelGetNumberFromDlgAttr;
    using CKelLayoutDraw::KelGetRegionPtr;
    using CKelLayoutDraw::KelImageDrag;
    using CKelLayoutDraw::KelImageLClick;
    using CKelLayoutDraw::KelIsNearPoint;
    using CKelLayoutDraw::KelMovePoint;
    using CKelLayoutDraw::KelOKChangeNumber;
    using CKelLayoutDraw::KelReverseSelectRegion;
    using CKelLayoutDraw::KelSetSelectRegion;
    using CKelLayoutDraw::KelWhichLayer;
    using CKelLayoutDraw::RegionSet;
};

// The class colours the tests give: all distinct, none white or black.
constexpr COLORREF kTestClassColours[7] = {
    0x0000FF,  // class 0: red
    0x00C000,  // class 1: green
    0xFF0000,  // class 2: blue
    0x00C0C0,  // class 3 (tables): olive
    0xC000C0,  // class 4: purple
    0x808080,  // class 5: grey
    0x004080,  // class 6: brown
};
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;

// Gives the object the class colours and a plain view of width x height at
// zoom 1: client rectangle, displayed size and image size all the same, no
// scroll bars, no scroll.
void SetupView(CKelLayoutDraw& o, int width, int height, float zoom = 1.0f);

struct LoggedMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    _APPEND_INFO append{};  // copied while WM_LAYOUT_APPEND is handled
    // select and del of every record at the moment the message arrived
    std::vector<std::pair<int, int>> selectDel;
};

class RecordingHost {
public:
    explicit RecordingHost(CKelLayoutDraw& object);
    ~RecordingHost();
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    HWND Window() const { return m_hWnd; }
    _APL_REGN* Head() const { return m_head; }
    // Links a new record at the end of the list and hands the head over.
    _APL_REGN* Add(int x, int y, int cx, int cy, short kind = 1);
    // Gives a region a table of rows x cols cells; cells holds (x, y, cx, cy)
    // relative to the region, row-major. Empty cells: a uniform grid over the
    // region. The host keeps the table.
    _TABLE_INFO* AddTable(_APL_REGN* region, int rows, int cols,
                          std::vector<std::array<int, 4>> cells = {});
    std::vector<_APL_REGN*> Regions() const;
    int Count() const { return static_cast<int>(Regions().size()); }
    void GiveHead();  // SetRegnPtr with the current head

    std::vector<UINT> Messages() const;
    void ClearLog() { log.clear(); }

    std::vector<LoggedMessage> log;
    // How the host answers; all on by default except scrolling.
    bool answerAppend = true;
    bool answerDelete = true;
    bool answerUndo = true;
    bool answerNumberEnd = true;
    // When set, WM_HSCROLL / WM_VSCROLL are answered by calling ScrollHLayout
    // / ScrollVLayout with this device context and the message's code.
    CDC* scrollDC = nullptr;
    short appendKind = 1;
    // Called after the host's own answer to every message.
    std::function<void(const LoggedMessage&)> onMessage;

private:
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    _APL_REGN* NewRecord();
    void FreeRecord(_APL_REGN* r);

    CKelLayoutDraw& m_object;
    HWND m_hWnd = nullptr;
    _APL_REGN* m_head = nullptr;
    std::vector<_APL_REGN*> m_live;                       // records we own
    std::vector<std::unique_ptr<_TABLE_INFO>> m_tables;   // kept till the end
    std::vector<std::unique_ptr<std::vector<_CELL_REGN>>> m_cells;
    std::vector<_APL_REGN> m_undo;                        // one undo point
    bool m_hasUndo = false;
};
