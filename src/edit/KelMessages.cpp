// The small wrappers that only ask the host: append a region, take, drop or
// restore an undo point.
//
// Every message goes to m_hDrawView with SendMessage and is answered before
// the call returns; the host's handler may call back into the object, so
// nothing read before a send is relied on after it. A null or dead window
// makes the send a no-op, and the state changes around it happen all the same.
#include "kel/KelLayoutDraw.h"

int CKelLayoutDraw::KelAppendOneRegion(short x, short y, short cx, short cy) {
    // Each short is widened with its sign; the block lives for this message
    // only, and the host copies what it needs while handling it.
    _APPEND_INFO info{x, y, cx, cy};
    SendMessage(m_hDrawView, WM_LAYOUT_APPEND, reinterpret_cast<WPARAM>(&info), 0);
    // The callers treat the append as done, whatever the host did.
    return 1;
}

void CKelLayoutDraw::KelCreateUndoRegion() { SendMessage(m_hDrawView, WM_LAYOUT_UNDO_CREATE, 0, 0); }

void CKelLayoutDraw::KelClearUndoRegion() { SendMessage(m_hDrawView, WM_LAYOUT_UNDO_CLEAR, 0, 0); }

void CKelLayoutDraw::CreateUndoRegn() { KelCreateUndoRegion(); }

void CKelLayoutDraw::ClearUndoRegn() { KelClearUndoRegion(); }

void CKelLayoutDraw::UndoLayout() {
    SendMessage(m_hDrawView, WM_LAYOUT_UNDO, 0, 0);
    KelCheckEditRegn();
    // The restored list knows no band: it is forgotten, not erased, and the
    // host's next repaint removes its outline.
    m_DragFlag = 0;
    m_DragNoRegn = 0;
}
