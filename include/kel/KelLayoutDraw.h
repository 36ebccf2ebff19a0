// CKelLayoutDraw: shows and edits the layout of one page view.
//
// The host owns the region list (_APL_REGN records linked by next), the image
// and its display, and the undo storage. The object draws the layout over the
// image the host painted, hit-tests the pointer, edits the host's records in
// place, and asks the host for every change of the list by sending messages to
// the view window given with SetDrawViewHandle.
//
// Decisions a host should know:
//  * Zoom 0 (accepted by SetImageAttr): every image-to-view product is 0, and
//    every view-to-image quotient is taken as 0, so a gesture at zoom 0 works
//    on image pixel 0 instead of dividing by zero. Any product or quotient that
//    leaves the int range (huge offsets, a NaN zoom) saturates; a NaN gives 0.
//    View coordinates computed from a region are held within +-2^29, so the
//    marks and tolerances around them never overflow. What each use gives at
//    zoom 0: every frame, grid and label lies at the view point (-m_ScrollX,
//    -m_ScrollY); a dragged handle puts its edges on image pixel 0 (then the
//    clamps apply), and a dragged frame line moves the region by nothing; a
//    band makes the region (0, 0, 1, 1); a numbering click maps to pixel
//    (0, 0); CheckCell takes the cells touching pixel (0, 0); SaveEditLine
//    stores 0; the scroll range is minus the client size, so steps towards
//    its end do nothing. A zoom stored despite error 2002 (above 4, negative,
//    infinite) follows the same rules, saturating.
//  * Values stored into the 16-bit record fields keep their low 16 bits. Host
//    values of any size are widened before arithmetic: no offset, size, point
//    or zoom passed in overflows.
//  * Null CDC or region pointers never crash: where nothing else is said, the
//    call does nothing. Without a device context the mouse handlers only keep
//    m_ButtonDown in step, except that a release still ends a move or resize
//    (normalised and reported, nothing drawn).
//  * A band lying wholly left of or above the image makes no region: RegionSet
//    beeps and changes nothing, as for a band starting right of or below it.
//    A band ending exactly on the image's left or top edge makes a region one
//    pixel wide or high there.
//  * A merge whose bounding box the 16-bit fields cannot hold (a selected
//    region reaching past 32767, a box more than 32767 pixels wide or high)
//    or that has no positive size is refused like a merge of fewer than two:
//    MargeSelectLayout returns 0 and sends nothing.
//  * A move or resize ends with its release, in numbering mode too (before the
//    numbering click). The release gives the record a positive size; an
//    extent of -32768 turned round keeps 32767, the most the field holds.
//  * ScrollHLayout and ScrollVLayout move the object's offset whether or not a
//    band is shown; the band is moved (and, on line steps, redrawn) only while
//    it is shown.
//  * The band is always drawn outline only, with its own pen and raster mode,
//    whatever pen, brush and mode the device context holds (the line steps of
//    scrolling too). Position labels use the device context's font and text
//    and background colours: set them before DrawLayout to change them.
//  * Messages go synchronously to the window made with KelCreateMessageWindow
//    (KelUser.h); the library never reads a handler's result.
//  * Record layout: a 32-bit build has the exchange layout of KelRecords.h; a
//    64-bit build widens every pointer field to 8 bytes with natural alignment
//    (_APL_REGN is then 256 bytes), and host and library must agree on it.
//  * Destruction releases the selected-cell records (m_SelCellArray) and the
//    edit-line nodes still held; a host that released them first loses
//    nothing, and pointers it kept into them are invalid afterwards. Records
//    the host owns are never touched.
//  * The spare edit-line node behind the last line is all zero.
//  * A host that misbehaves stays safe:
//    - A null or destroyed view window makes every message a no-op; the state
//      changes around it are made all the same (del marks, cleared flags, the
//      end of numbering). A handler that does not answer (no append, no
//      deletion, no undo) leaves the list as it is.
//    - Handlers may call back: repaint, SetRegnPtr, ScrollHLayout and
//      ScrollVLayout, SetImageAttr, DeleteLayoutDrag, UndoLayout, and the
//      commands that delete or select (DeleteSelLayout, DeleteLayoutAll,
//      SelectLayoutAll, CancelSelLayoutAll). After every message the list is
//      walked again from the head and the band re-read; a grabbed record the
//      host freed meanwhile is dropped, and the drag then moves nothing.
//    - SetRegnPtr(nullptr) is ignored; a head variable holding null gives an
//      empty list until the host passes its head again.
//    - While numbering is on, the clicks re-link the list and m_pRegnTop is
//      its head; the host's own head variable is stale until
//      WM_LAYOUT_NUMBER_END. A host that changes its list during numbering
//      (an append from a pending band, a deletion, a merge) or destroys the
//      object takes its head from m_pRegnTop first.
//    - A press must be followed by its release. A gesture the host cuts short
//      (a second press, m_CellSelMode switched between press and release,
//      CheckNearLayoutPoint during the drag, a null head) leaves the grabbed
//      record as its last step left it, possibly with a zero or negative
//      extent, until a later drag or the host corrects it.
#pragma once

#include "KelPlatform.h"
#include "KelRecords.h"

// Messages to the host's view window.
constexpr UINT WM_LAYOUT_NUMBER_END = WM_USER + 1;
constexpr UINT WM_LAYOUT_DELETE = WM_USER + 2;
constexpr UINT WM_LAYOUT_APPEND = WM_USER + 3;
constexpr UINT WM_LAYOUT_UNDO_CREATE = WM_USER + 4;
constexpr UINT WM_LAYOUT_UNDO_CLEAR = WM_USER + 5;
constexpr UINT WM_LAYOUT_UNDO = WM_USER + 6;
constexpr UINT WM_LAYOUT_AUTOSCROLL = WM_USER + 7;
constexpr UINT WM_LAYOUT_CHANGED = WM_USER + 8;
// WM_USER + 9 is not used.
constexpr UINT WM_LAYOUT_CELLSEL = WM_USER + 10;

// Error codes, read with GetErrorLayout.
constexpr long KEL_ERR_CLIENT_RECT = 2001;
constexpr long KEL_ERR_IMAGE_ATTR = 2002;
constexpr long KEL_ERR_LAYOUT_MODE = 2003;
constexpr long KEL_ERR_VIEW_HANDLE = 2004;
constexpr long KEL_ERR_REGION_NO = 2005;

class CKelLayoutDraw : public CObject {
public:
    CKelLayoutDraw();
    virtual ~CKelLayoutDraw();
    CKelLayoutDraw(const CKelLayoutDraw&) = delete;
    CKelLayoutDraw& operator=(const CKelLayoutDraw&) = delete;

    // ---- data members (public: the host reads and writes some directly) ----
    RECT m_OrgRegnRect;
    int m_ButtonDown;
    long m_ErrorCode;
    int m_DibShowCx;
    int m_DibShowCy;
    HWND m_hDrawView;
    int m_HScrollPercent;
    int m_VScrollPercent;
    int m_HScrollBar;
    int m_VScrollBar;
    CArray<_REGN_ATTR, _REGN_ATTR&> m_RegnAttrArray;
    _REGN_ATTR m_DefRegnAttr;
    int m_YomiJyunMode;
    int m_YomiJyunCount;
    _APL_REGN* m_pEditRegn;
    POINT m_DragOrigin;
    RECT m_DragRect;
    CPen m_DotPen;
    int m_HitCode;
    int m_DragNoRegn;
    int m_DragFlag;
    RECT m_ClientRect;
    float m_Zoom;
    int m_ScrollY;
    int m_ScrollX;
    int m_ImageHeight;
    int m_ImageWidth;
    short m_LayoutMode;
    _APL_REGN* m_pRegnTop;
    CPen m_Pen[8];
    COLORREF m_PenColor[8];
    int m_EditRegnNo;
    int m_CellRedraw;
    _CELL_INFO m_CellInfo;
    _CELL_INFO* m_pNewCellInfo;
    CPtrArray m_SelCellArray;
    _EDIT_LINE* m_pEditLine;
    _EDIT_LINE* m_pEditLineTop;
    int m_EditLineCount;
    int m_CellSelMode;
    _APL_REGN* m_pFirstTableRegn;
    _APL_REGN* m_pCellRegn;
    int m_TableCount;
    int m_CellRegnNo;
    CUIntArray m_TableRegnNoArray;
    POINT m_ButtonDownPoint;

    // ---- setup and queries --------------------------------------------------
    // Takes the address of the host's head variable (an _APL_REGN*), read once.
    void SetRegnPtr(long** ppRegnTop);
    void SetImageAttr(int scrollX, int scrollY, int imageWidth, int imageHeight, float zoom,
                      int hScrollBar, int vScrollBar, int hScrollPercent, int vScrollPercent);
    void SetClientRect(CRect rect);
    void SetDibShowSize(CSize size);
    void SetDrawViewHandle(HWND hWnd);
    void SetLayoutMode(short mode);
    int GetLayoutMode();
    long GetErrorLayout();
    _APL_REGN* GetLayoutRegn(int index);
    // The message text of an error code (UTF-8), or nullptr for another code.
    static const char* GetErrorMessage(long code);

    // ---- painting -----------------------------------------------------------
    // Reads seven 32-bit COLORREF values, one per colour class.
    void CreatePenColor(long* pColors);
    void DrawLayout(CDC* pDC);
    void KelClearSelectRegion(_APL_REGN* pRegn, CDC* pDC);
    void SelectLayoutRectOne(int index, CDC* pDC);
    void CancelSelLayoutAll(CDC* pDC);
    void DrawOneLine(CDC* pDC, CRect line1, CRect line2, int lineType);

    // ---- pointer ------------------------------------------------------------
    int CheckNearLayoutPoint(CPoint point);
    long GetRegnNoFromPoint(CPoint point);
    int GetReSizeRegionNo();
    CRect GetSelLayoutRect();
    void LButtonDownLayout(CDC* pDC, UINT nFlags, CPoint point);
    void MouseMoveLayout(CDC* pDC, UINT nFlags, CPoint point);
    void LButtonUpLayout(CDC* pDC, UINT nFlags, CPoint point);
    void LClickLayout(CPoint point, CDC* pDC);
    void SetRectLayout(CDC* pDC);
    void DeleteLayoutDrag(CDC* pDC);
    void OffsetLayoutDrag(int dx, int dy);
    CRect GetDrawRect();
    void SelectLayoutAll(CDC* pDC);
    int GetDragFlag();
    void SetDragFlag(int flag);
    int GetDragNoRegnFlag();
    void SetDragNoRegnFlag(int flag);
    void ScrollVLayout(CDC* pDC, UINT nSBCode, int nPos);
    void ScrollHLayout(CDC* pDC, UINT nSBCode, int nPos);

    // ---- editing ------------------------------------------------------------
    void CreateUndoRegn();
    void ClearUndoRegn();
    void UndoLayout();
    int DeleteSelLayout(CDC* pDC);
    int DeleteLayoutAll();
    int MargeSelectLayout(CDC* pDC);
    int GetSelectLayoutCount();
    void SetDefaultRegnAttr(_REGN_ATTR attr);
    _REGN_ATTR GetDefaultRegnAttr();
    void GetSelLayoutAttr(_REGN_ATTR& attr, int unused);
    void SetSelLayoutAttrAll(_REGN_ATTR attr);
    void SetLayoutAttrInfo(int index, _REGN_ATTR attr);
    _REGN_ATTR GetLayoutAttrInfo(int index);
    void SetLayoutExAttr(int index, _REGN_EXATTR exAttr);
    _REGN_EXATTR GetLayoutExAttr(int index);
    void SetLayoutDispAttr(int index, _DISP_ATTR dispAttr);
    _DISP_ATTR GetLayoutDispAttr(int index);
    void SetLayoutTableRow(int index, int rows);
    int GetLayoutTableRow(int index);
    void SetLayoutTableCol(int index, int cols);
    int GetLayoutTableCol(int index);
    void ChangeDispNumberLayout(CDC* pDC, HWND hWnd);
    void OKChangeNumber(CDC* pDC);
    void CancelChangeNumber();
    int GetYomiJyunMode();

    // ---- table cells --------------------------------------------------------
    int CheckSelectTable();
    _CELL_INFO* GetCellRegn(_APL_REGN* pRegn, CPoint& point);
    int CheckCell(CPoint& point);
    void GetCheckCell(_APL_REGN* pRegn, CRect& rect);
    int CheckCommonData(_CELL_INFO* pInfo);
    void CancelCellSelect();
    void SelectCell(CDC* pDC);
    void ReverseCell(CDC* pDC, CRect rect);
    void SaveEditLine(CRect line, int type);
    void DelEditInfo();

protected:
    void DispErrorMessage(long code);
    // Sets error 2005 and passes it to DispErrorMessage.
    void KelReportRegionNo();
    // The region an index-based setter writes: a negative index is reported,
    // one past the end is passed over silently (null either way).
    _APL_REGN* KelRegionToSet(int index);
    // The region an index-based getter reads: any bad index is reported.
    _APL_REGN* KelRegionToGet(int index);

    // painting
    int KelGetNumberFromDlgAttr(_APL_REGN* pRegn);
    void KelDrawOneRect(CDC* pDC, int x, int y);
    void KelDrawSelectedOneRegion(CDC* pDC, CRect frame, int colourClass);
    void KelSetSelectRegion(_APL_REGN* pRegn, CDC* pDC);
    void KelReverseSelectRegion(_APL_REGN* pRegn, CDC* pDC);
    void DrawCell(_APL_REGN* pRegn, CDC* pDC, int drawType, long originX, long originY);
    void DrawLine(CDC* pDC, CRect cell, int colour, int firstCol, int firstRow);

    // pointer
    int KelWhichLayer(int v, int start, int length);
    int KelIsNearPoint(CPoint point, _APL_REGN*& pRegn);
    _APL_REGN* KelGetRegionPtr(CPoint point);
    void KelMovePoint(CPoint point);
    void KelDrawRect(CDC* pDC);
    // The release of a move or resize: normalise, redraw, report a change.
    void KelEndMoveRegion(CDC* pDC);
    // Forgets the grabbed region when the host's list no longer holds it;
    // run whenever the host may have freed records (a new head, a delete, an
    // undo), so that no later move or release writes into a freed record.
    void KelCheckEditRegn();
    // Draws m_DragRect with m_DotPen under R2_NOTXORPEN, outline only; the
    // device context gets its raster mode, pen and brush back.
    void KelDrawDragRect(CDC* pDC);
    void RegionSet(CDC* pDC);
    void KelImageDrag(CDC* pDC);
    void KelImageLClick(CPoint point, CDC* pDC);

    // host protocol and commands
    int KelAppendOneRegion(short x, short y, short cx, short cy);
    void KelCreateUndoRegion();
    void KelClearUndoRegion();
    void KelDeleteSelectRegion();
    void KelChNumModeClick(CPoint point, CDC* pDC);
    void KelOKChangeNumber(CDC* pDC);

    // cell-selection steps of the mouse handlers; savedRop is the raster
    // mode the handler saved on entry
    void KelCellButtonDown(CDC* pDC, UINT nFlags, CPoint point, int savedRop);
    void KelCellMouseMove(CDC* pDC, UINT nFlags, CPoint point, int savedRop);
    void KelCellButtonUp(CDC* pDC, UINT nFlags, CPoint point);
};
