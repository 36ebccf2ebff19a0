// Painting of the whole layout: colour classes, class pens, selection marks
// and the paint pass over the image the host has drawn.
//
// Frames of unselected regions and the position labels replace the pixels;
// the selection marks are drawn under R2_NOTXORPEN, so a second painting
// without the host restoring the image removes them again.
#include <climits>
#include <cstring>
#include <vector>

#include "../model/KelGeometry.h"
#include "kel/KelLayoutDraw.h"

namespace {

constexpr int kClassCount = 7;
constexpr COLORREF kHandleColour = 0x0000FF;
constexpr int kLabelChars = 4;

// A view value moved by a small offset; the value is held within the view
// limit first so that no sum overflows.
int Shift(int v, int d) { return kel::SaturateView(static_cast<long long>(v)) + d; }

}  // namespace

int CKelLayoutDraw::KelGetNumberFromDlgAttr(_APL_REGN* pRegn) {
    if (pRegn == nullptr) return -1;
    const _REGN_ATTR& a = pRegn->attr;
    switch (a.kind) {
        case 1:
            if (a.colourFlag == 1) return 2;  // the flag wins over subKind
            return a.subKind == 2 ? 1 : 0;
        case 2:
            return 3;
        case 3:
            return 4;
        case 5:
            return 6;
        default:
            return 5;
    }
}

void CKelLayoutDraw::CreatePenColor(long* pColors) {
    if (pColors == nullptr) return;
    // The host passes 32-bit COLORREFs behind a long*, whatever width long has.
    COLORREF colours[kClassCount];
    std::memcpy(colours, pColors, sizeof(colours));
    for (int n = 0; n < kClassCount; ++n) {
        m_Pen[n].DeleteObject();
        m_PenColor[n] = colours[n];
        m_Pen[n].CreatePen(PS_INSIDEFRAME, 3, colours[n]);
    }
}

void CKelLayoutDraw::KelDrawOneRect(CDC* pDC, int x, int y) {
    if (pDC == nullptr) return;
    const int cx = kel::SaturateView(x);
    const int cy = kel::SaturateView(y);
    CBrush brush(kHandleColour);
    CBrush* previous = pDC->SelectObject(&brush);
    pDC->Rectangle(cx - 2, cy - 2, cx + 3, cy + 3);
    if (previous != nullptr) pDC->SelectObject(previous);
    brush.DeleteObject();
}

void CKelLayoutDraw::KelDrawSelectedOneRegion(CDC* pDC, CRect frame, int colourClass) {
    if (pDC == nullptr || colourClass < 0 || colourClass >= kClassCount) return;
    const int L = kel::SaturateView(frame.left);
    const int T = kel::SaturateView(frame.top);
    const int R = kel::SaturateView(frame.right);
    const int B = kel::SaturateView(frame.bottom);
    const int MX = (L + R) / 2;
    const int MY = (T + B) / 2;

    // Handles: the corners, then the middles of the edges.
    const POINT handles[8] = {{L, T}, {R, T}, {L, B}, {R, B}, {MX, T}, {MX, B}, {L, MY}, {R, MY}};
    for (const POINT& h : handles) KelDrawOneRect(pDC, h.x, h.y);

    // Edge bars: three pixels thick, centred on the frame line, each running
    // between two handles.
    CBrush brush(m_PenColor[colourClass]);
    CBrush* previous = pDC->SelectObject(&brush);
    pDC->Rectangle(Shift(L, 2), Shift(T, -1), Shift(MX, -2), Shift(T, 2));
    pDC->Rectangle(Shift(MX, 2), Shift(T, -1), Shift(R, -2), Shift(T, 2));
    pDC->Rectangle(Shift(L, 2), Shift(B, -1), Shift(MX, -2), Shift(B, 2));
    pDC->Rectangle(Shift(MX, 2), Shift(B, -1), Shift(R, -2), Shift(B, 2));
    pDC->Rectangle(Shift(L, -1), Shift(T, 2), Shift(L, 2), Shift(MY, -2));
    pDC->Rectangle(Shift(L, -1), Shift(MY, 2), Shift(L, 2), Shift(B, -2));
    pDC->Rectangle(Shift(R, -1), Shift(T, 2), Shift(R, 2), Shift(MY, -2));
    pDC->Rectangle(Shift(R, -1), Shift(MY, 2), Shift(R, 2), Shift(B, -2));
    if (previous != nullptr) pDC->SelectObject(previous);
    brush.DeleteObject();
}

namespace {

// The text of a position label: " %d  " cut to its first four characters,
// formatted by hand (position >= 1): a blank, then the leading digits, then
// blanks.
void LabelText(int position, char (&text)[kLabelChars]) {
    char digits[10];
    int count = 0;
    for (unsigned v = static_cast<unsigned>(position); v != 0; v /= 10u) {
        digits[count++] = static_cast<char>('0' + v % 10u);
    }
    text[0] = ' ';
    for (int i = 1; i < kLabelChars; ++i) text[i] = i <= count ? digits[count - i] : ' ';
}

// The position label of the numbering display on an opaque box inside the
// frame's top-left corner. Font and colours are the host's settings of the
// device context; tm holds its text metrics.
void DrawPositionLabel(CDC* pDC, const TEXTMETRIC& tm, const CRect& frame, int position) {
    char text[kLabelChars];
    LabelText(position + 1, text);
    const long long right = static_cast<long long>(frame.left) + 4LL * tm.tmAveCharWidth;
    const long long bottom = static_cast<long long>(frame.top) + tm.tmHeight;
    const CRect box(frame.left + 1, frame.top + 1, kel::SaturateView(right),
                    kel::SaturateView(bottom));
    pDC->ExtTextOut(box.left, box.top, ETO_OPAQUE | ETO_CLIPPED, &box, text, kLabelChars,
                    nullptr);
}

}  // namespace

void CKelLayoutDraw::DrawLayout(CDC* pDC) {
    if (pDC == nullptr) return;
    if (IsRectEmpty(&m_ClientRect)) {
        m_ErrorCode = KEL_ERR_CLIENT_RECT;
        return;
    }
    const int previousRop = pDC->SetROP2(R2_NOTXORPEN);
    // The labels' font cannot change while the layout is painted.
    TEXTMETRIC tm{};
    pDC->GetTextMetrics(&tm);

    // One region: its label (numbering display only, position >= 0), then
    // its marks or its frame, then the grid of a table region.
    auto paintOne = [&](_APL_REGN* r, int position) {
        const CRect f = kel::ClippedViewFrame(*this, *r);
        if (position >= 0) DrawPositionLabel(pDC, tm, f, position);

        const int n = KelGetNumberFromDlgAttr(r);
        const long originX = kel::GridOrigin(f.left, m_ScrollX);
        const long originY = kel::GridOrigin(f.top, m_ScrollY);
        if (r->select != 0) {
            CPen* previousPen = pDC->SelectObject(&m_Pen[n]);
            KelDrawSelectedOneRegion(pDC, f, n);
            if (previousPen != nullptr) pDC->SelectObject(previousPen);
            if (n == 3) DrawCell(r, pDC, 1, originX, originY);
        } else {
            CBrush brush(m_PenColor[n]);
            pDC->FrameRect(&f, &brush);
            if (n == 3) DrawCell(r, pDC, 2, originX, originY);
            brush.DeleteObject();
        }
    };

    if (m_LayoutMode == 1 || m_YomiJyunMode != 0) {
        // Numbering display: last position first, so the head of the list is
        // drawn last. The list is collected once per call, in one allocation.
        std::size_t count = 0;
        for (_APL_REGN* p = m_pRegnTop; p != nullptr; p = p->next) ++count;
        std::vector<_APL_REGN*> regions;
        regions.reserve(count);
        for (_APL_REGN* p = m_pRegnTop; p != nullptr; p = p->next) regions.push_back(p);
        for (std::size_t i = regions.size(); i-- > 0;) {
            // Held below INT_MAX so the label's position + 1 stays an int.
            const int position = i >= static_cast<std::size_t>(INT_MAX) ? INT_MAX - 1
                                                                          : static_cast<int>(i);
            paintOne(regions[i], position);
        }
    } else {
        for (_APL_REGN* p = m_pRegnTop; p != nullptr; p = p->next) paintOne(p, -1);
    }

    if (m_DragFlag != 0) KelDrawDragRect(pDC);
    if (m_CellSelMode != 0 && m_SelCellArray.GetSize() > 0) SelectCell(pDC);

    pDC->SetROP2(previousRop);
}
