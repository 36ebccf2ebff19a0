// The three mouse handlers: what a press-drag-release gesture means, and the
// steps of the other subsystems it drives. Cell-selection mode hands the
// gesture to the cell steps, numbering mode makes the release a numbering
// click; otherwise a press on a handle or frame line of a selected region
// moves or resizes it, and any other press starts a rubber band.
//
// Every handler that sets R2_NOTXORPEN gives the device context its raster
// mode back on every path. The host's answer to a message may call back into
// the object, so nothing read before a send is relied on after it.
//
// A null device context cannot convert the point or draw: the handlers then
// keep m_ButtonDown in step with the button and start or extend no gesture;
// the release still ends a move or resize, without drawing, so that the
// record is not left inverted.
#include "../model/KelGeometry.h"
#include "kel/KelLayoutDraw.h"

namespace {

constexpr int kBand = -1;  // m_HitCode of a rubber-band gesture

CPoint ToLogical(CDC* pDC, CPoint point) {
    pDC->DPtoLP(&point);
    return point;
}

// One side of the band's axis: which edge stays with the anchor and which
// follows the pointer.
struct BandAxis {
    int* anchored;
    int* moving;
};

BandAxis Horizontal(RECT& band, bool growsRight) {
    return growsRight ? BandAxis{&band.left, &band.right} : BandAxis{&band.right, &band.left};
}
BandAxis Vertical(RECT& band, bool growsDown) {
    return growsDown ? BandAxis{&band.top, &band.bottom} : BandAxis{&band.bottom, &band.top};
}

}  // namespace

void CKelLayoutDraw::LButtonDownLayout(CDC* pDC, UINT nFlags, CPoint point) {
    m_ButtonDown = 1;
    if (pDC == nullptr) return;
    point = ToLogical(pDC, point);
    const int oldRop = pDC->SetROP2(R2_NOTXORPEN);

    if (m_CellSelMode != 0) {
        KelCellButtonDown(pDC, nFlags, point, oldRop);
        pDC->SetROP2(oldRop);
        return;
    }

    m_DragOrigin = point;
    m_ButtonDownPoint = point;
    if (m_DragFlag != 0) {
        KelDrawDragRect(pDC);
        m_DragFlag = 0;
    }
    // A pending band becomes a region before the hit test, which then sees
    // the host's list with the new record.
    if (m_DragNoRegn != 0) RegionSet(pDC);

    m_HitCode = KelIsNearPoint(point, m_pEditRegn);
    if (m_HitCode != kBand) {
        // Move and resize keep the press point in zoomed image pixels.
        m_DragOrigin.x = kel::SaturateInt(static_cast<long long>(point.x) + m_ScrollX);
        m_DragOrigin.y = kel::SaturateInt(static_cast<long long>(point.y) + m_ScrollY);
        KelDrawRect(pDC);
        KelMovePoint(point);
        KelDrawRect(pDC);
    } else {
        // The new one-point band replaces the old one; a pending band that
        // RegionSet refused goes with it, so no later press makes a region
        // from this press's point.
        m_DragRect = RECT{point.x, point.y, point.x, point.y};
        m_DragNoRegn = 0;
        KelDrawDragRect(pDC);
    }
    pDC->SetROP2(oldRop);
}

void CKelLayoutDraw::MouseMoveLayout(CDC* pDC, UINT nFlags, CPoint point) {
    if (pDC == nullptr) return;
    point = ToLogical(pDC, point);
    const int oldRop = pDC->SetROP2(R2_NOTXORPEN);

    if (m_CellSelMode != 0) {
        KelCellMouseMove(pDC, nFlags, point, oldRop);
        pDC->SetROP2(oldRop);
        return;
    }

    if (m_HitCode != kBand) {
        KelDrawRect(pDC);
        KelMovePoint(point);
        KelDrawRect(pDC);
        pDC->SetROP2(oldRop);
        return;
    }

    m_DragFlag = 1;
    KelDrawDragRect(pDC);  // after the press this erases its one-point band

    const POINT anchor = m_DragOrigin;
    const bool growsRight = anchor.x < point.x;
    const bool growsDown = anchor.y < point.y;
    m_DragRect.left = growsRight ? anchor.x : point.x;
    m_DragRect.right = growsRight ? point.x : anchor.x;
    m_DragRect.top = growsDown ? anchor.y : point.y;
    m_DragRect.bottom = growsDown ? point.y : anchor.y;
    KelDrawDragRect(pDC);

    SendMessage(m_hDrawView, WM_LAYOUT_AUTOSCROLL, 0, 0);

    // At or beyond an edge of the client area the view is asked to scroll
    // one line; horizontal first, then vertical, both in a corner.
    struct Row {
        bool active;
        UINT message;
        UINT code;
        int edge;
        bool horizontal;
    };
    const Row rows[2] = {
        point.x <= 0 ? Row{true, WM_HSCROLL, SB_LINELEFT, 0, true}
                     : Row{point.x >= m_ClientRect.right, WM_HSCROLL, SB_LINERIGHT, m_ClientRect.right, true},
        point.y <= 0 ? Row{true, WM_VSCROLL, SB_LINEUP, 0, false}
                     : Row{point.y >= m_ClientRect.bottom, WM_VSCROLL, SB_LINEDOWN, m_ClientRect.bottom, false},
    };
    for (const Row& row : rows) {
        if (!row.active) continue;
        SendMessage(m_hDrawView, WM_LAYOUT_AUTOSCROLL, 1, 0);
        SendMessage(m_hDrawView, row.message, row.code, 0);
        // The host's handler may have dropped the band (DeleteLayoutDrag,
        // UndoLayout); then there is nothing left to pin.
        if (m_DragFlag == 0) break;

        // Read the band again: the host's scroll handler moved it with the
        // image. The anchor follows; the moving side stops at the client edge.
        const BandAxis axis = row.horizontal ? Horizontal(m_DragRect, growsRight) : Vertical(m_DragRect, growsDown);
        (row.horizontal ? m_DragOrigin.x : m_DragOrigin.y) = *axis.anchored;
        KelDrawDragRect(pDC);
        *axis.moving = row.edge;
        KelDrawDragRect(pDC);
    }
    pDC->SetROP2(oldRop);
}

void CKelLayoutDraw::LButtonUpLayout(CDC* pDC, UINT nFlags, CPoint point) {
    m_ButtonDown = 0;
    if (pDC == nullptr) {
        if (m_CellSelMode == 0 && m_HitCode != kBand) {
            KelEndMoveRegion(nullptr);  // normalises and reports; draws nothing
        }
        return;
    }

    if (m_YomiJyunMode != 0) {
        // The press and the moves took their normal paths, so a move or
        // resize they drove ends here as well: the record is normalised and
        // the change reported before the click, never left inverted.
        if (m_CellSelMode == 0 && m_HitCode != kBand) {
            const int oldRop = pDC->SetROP2(R2_NOTXORPEN);
            KelEndMoveRegion(pDC);
            pDC->SetROP2(oldRop);
        }
        KelChNumModeClick(point, pDC);  // the point as received
        DrawLayout(pDC);
        return;
    }
    if (m_CellSelMode != 0) {
        KelCellButtonUp(pDC, nFlags, point);  // converts the point itself
        return;
    }

    m_DragOrigin = point;
    point = ToLogical(pDC, point);
    const int oldRop = pDC->SetROP2(R2_NOTXORPEN);

    if (m_HitCode != kBand) {
        KelEndMoveRegion(pDC);
        pDC->SetROP2(oldRop);
        return;
    }

    // Without Shift the band or click selects afresh; with it, it toggles
    // against the selection there is.
    if ((nFlags & MK_SHIFT) == 0) CancelSelLayoutAll(pDC);

    const bool hasArea = m_DragRect.left != m_DragRect.right && m_DragRect.top != m_DragRect.bottom;
    if (m_DragFlag != 0 && hasArea) {
        // The band stays: shown over what it selected, or pending.
        KelImageDrag(pDC);
    } else {
        // A band without area, or the one-point band of the press: erase it
        // and take the release as a click.
        KelDrawDragRect(pDC);
        m_DragFlag = 0;
        KelImageLClick(point, pDC);
    }
    DrawLayout(pDC);
    pDC->SetROP2(oldRop);
}

void CKelLayoutDraw::LClickLayout(CPoint point, CDC* pDC) {
    if (pDC == nullptr) return;
    KelImageLClick(point, pDC);
}
