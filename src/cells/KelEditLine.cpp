// Edit lines: segments the host drew in the view, kept in image pixels in a
// list the host walks through m_pEditLineTop and m_EditLineCount.
//
// A non-empty list holds m_EditLineCount stored lines followed by one spare
// node (coordinates, type and next all 0) that the next SaveEditLine fills;
// a reader takes exactly m_EditLineCount nodes and never looks for a null
// next.
#include <cstdint>

#include "../model/KelGeometry.h"
#include "kel/KelLayoutDraw.h"

namespace {

_EDIT_LINE* NewBlankLine() { return new _EDIT_LINE{}; }

}  // namespace

void CKelLayoutDraw::SaveEditLine(CRect line, int type) {
    // Start and end keep their order: a line drawn right to left has x1 > x2.
    const int x1 = kel::ViewToImage(line.left, m_ScrollX, m_Zoom);
    const int y1 = kel::ViewToImage(line.top, m_ScrollY, m_Zoom);
    const int x2 = kel::ViewToImage(line.right, m_ScrollX, m_Zoom);
    const int y2 = kel::ViewToImage(line.bottom, m_ScrollY, m_Zoom);

    _EDIT_LINE* node = nullptr;
    if (m_pEditLine == nullptr) {
        node = NewBlankLine();
        m_pEditLineTop = node;
    } else {
        node = m_pEditLine->next;  // the spare node
    }

    node->x1 = x1;
    node->y1 = y1;
    node->x2 = x2;
    node->y2 = y2;
    node->type = static_cast<std::uint8_t>(static_cast<unsigned int>(type) & 0xFFu);
    node->next = NewBlankLine();

    ++m_EditLineCount;
    m_pEditLine = node;
}

void CKelLayoutDraw::DelEditInfo() {
    if (m_pEditLine == nullptr && m_EditLineCount == 0) return;

    // The stored lines and the spare node behind them; the spare's next is
    // not followed.
    _EDIT_LINE* node = m_pEditLineTop;
    const long long nodes = static_cast<long long>(m_EditLineCount) + 1;
    for (long long i = 0; i < nodes && node != nullptr; ++i) {
        _EDIT_LINE* next = (i + 1 < nodes) ? node->next : nullptr;
        delete node;
        node = next;
    }
    m_pEditLine = nullptr;
    m_pEditLineTop = nullptr;
    m_EditLineCount = 0;
}
