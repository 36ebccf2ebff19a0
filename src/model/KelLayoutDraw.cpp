// Construction, destruction, setup calls and error codes of the layout object.
#include <cstring>

#include "KelGeometry.h"
#include "kel/KelLayoutDraw.h"

CKelLayoutDraw::CKelLayoutDraw()
    : m_OrgRegnRect{0, 0, 0, 0},
      m_ButtonDown(0),
      m_ErrorCode(0),
      m_DibShowCx(0),
      m_DibShowCy(0),
      m_hDrawView(nullptr),
      m_HScrollPercent(0),
      m_VScrollPercent(0),
      m_HScrollBar(0),
      m_VScrollBar(0),
      m_DefRegnAttr{},
      m_YomiJyunMode(0),
      m_YomiJyunCount(0),
      m_pEditRegn(nullptr),
      m_DragOrigin{0, 0},
      m_DragRect{0, 0, 0, 0},
      m_HitCode(-1),
      m_DragNoRegn(0),
      m_DragFlag(0),
      m_ClientRect{0, 0, 0, 0},
      m_Zoom(1.0f),
      m_ScrollY(0),
      m_ScrollX(0),
      m_ImageHeight(0),
      m_ImageWidth(0),
      m_LayoutMode(0),
      m_pRegnTop(nullptr),
      m_PenColor{},
      m_EditRegnNo(-1),
      m_CellRedraw(0),
      m_CellInfo{},
      m_pNewCellInfo(nullptr),
      m_pEditLine(nullptr),
      m_pEditLineTop(nullptr),
      m_EditLineCount(0),
      m_CellSelMode(0),
      m_pFirstTableRegn(nullptr),
      m_pCellRegn(nullptr),
      m_TableCount(0),
      m_CellRegnNo(-1),
      m_ButtonDownPoint{0, 0} {
    m_DotPen.CreatePen(PS_DOT, 1, RGB(0, 0, 0));
}

CKelLayoutDraw::~CKelLayoutDraw() {
    m_RegnAttrArray.RemoveAll();
    m_DotPen.DeleteObject();
    m_TableRegnNoArray.RemoveAll();
    // The selected cells and the edit lines are ours; a host that released
    // them already (CancelCellSelect, DelEditInfo) loses nothing here.
    CancelCellSelect();
    DelEditInfo();
    for (CPen& pen : m_Pen) pen.DeleteObject();
}

void CKelLayoutDraw::SetRegnPtr(long** ppRegnTop) {
    if (ppRegnTop == nullptr) return;
    // The variable holds an _APL_REGN*; copy its bytes rather than reading
    // it through a long* lvalue.
    std::memcpy(&m_pRegnTop, ppRegnTop, sizeof(m_pRegnTop));
    KelCheckEditRegn();  // the host may have freed the grabbed region
}

void CKelLayoutDraw::SetImageAttr(int scrollX, int scrollY, int imageWidth, int imageHeight,
                                  float zoom, int hScrollBar, int vScrollBar, int hScrollPercent,
                                  int vScrollPercent) {
    // Each group is stored before it is checked; a failing group stops the
    // groups after it.
    m_ScrollX = scrollX;
    m_ScrollY = scrollY;
    if (scrollX < 0 || scrollY < 0) {
        m_ErrorCode = KEL_ERR_IMAGE_ATTR;
        return;
    }
    m_ImageWidth = imageWidth;
    m_ImageHeight = imageHeight;
    m_Zoom = zoom;
    if (imageWidth < 0 || imageHeight < 0 || zoom < 0.0f || zoom > 4.0f) {
        m_ErrorCode = KEL_ERR_IMAGE_ATTR;
        return;
    }
    m_HScrollBar = hScrollBar;
    m_VScrollBar = vScrollBar;
    m_HScrollPercent = hScrollPercent;
    m_VScrollPercent = vScrollPercent;
    if (hScrollPercent < 0 || vScrollPercent < 0) m_ErrorCode = KEL_ERR_IMAGE_ATTR;
}

void CKelLayoutDraw::SetClientRect(CRect rect) {
    m_ClientRect = rect;
    if (IsRectEmpty(&m_ClientRect)) m_ErrorCode = KEL_ERR_CLIENT_RECT;
}

void CKelLayoutDraw::SetDibShowSize(CSize size) {
    m_DibShowCx = size.cx;
    m_DibShowCy = size.cy;
}

void CKelLayoutDraw::SetDrawViewHandle(HWND hWnd) {
    m_hDrawView = hWnd;
    if (hWnd == nullptr) {
        m_ErrorCode = KEL_ERR_VIEW_HANDLE;
        DispErrorMessage(KEL_ERR_VIEW_HANDLE);
    }
}

void CKelLayoutDraw::SetLayoutMode(short mode) {
    m_LayoutMode = mode;
    if (mode < 0 || mode > 1) {
        m_ErrorCode = KEL_ERR_LAYOUT_MODE;
        DispErrorMessage(KEL_ERR_LAYOUT_MODE);
    }
}

int CKelLayoutDraw::GetLayoutMode() { return m_LayoutMode; }

long CKelLayoutDraw::GetErrorLayout() { return m_ErrorCode; }

_APL_REGN* CKelLayoutDraw::GetLayoutRegn(int index) {
    if (index < 0) {
        m_ErrorCode = KEL_ERR_REGION_NO;
        return nullptr;
    }
    return KelRegionToGet(index);
}

const char* CKelLayoutDraw::GetErrorMessage(long code) {
    switch (code) {
        case KEL_ERR_CLIENT_RECT: return "クライアント領域が不正値です";
        case KEL_ERR_IMAGE_ATTR: return "画像属性の値が不正です";
        case KEL_ERR_LAYOUT_MODE: return "レイアウト表示モードが不正値です";
        case KEL_ERR_VIEW_HANDLE: return "描画ウィンドウハンドルが不定値です";
        case KEL_ERR_REGION_NO: return "領域番号が不定です";
        default: return nullptr;
    }
}

void CKelLayoutDraw::DispErrorMessage(long code) {
    // Selects the text and shows nothing: the host learns of errors through
    // GetErrorLayout and may show GetErrorMessage itself.
    (void)GetErrorMessage(code);
}
