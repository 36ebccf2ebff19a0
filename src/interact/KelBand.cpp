// SKELETON: to be implemented.
#include "../model/KelGeometry.h"
#include "kel/KelLayoutDraw.h"

void CKelLayoutDraw::KelDrawDragRect(CDC* pDC) { (void)pDC;  }
void CKelLayoutDraw::RegionSet(CDC* pDC) { (void)pDC;  }
void CKelLayoutDraw::KelImageDrag(CDC* pDC) { (void)pDC;  }
void CKelLayoutDraw::KelImageLClick(CPoint point, CDC* pDC) { (void)point; (void)pDC;  }
void CKelLayoutDraw::SetRectLayout(CDC* pDC) { (void)pDC;  }
void CKelLayoutDraw::DeleteLayoutDrag(CDC* pDC) { (void)pDC;  }
void CKelLayoutDraw::OffsetLayoutDrag(int dx, int dy) { (void)dx; (void)dy;  }
CRect CKelLayoutDraw::GetDrawRect() {  return CRect(); }
void CKelLayoutDraw::SelectLayoutAll(CDC* pDC) { (void)pDC;  }
int CKelLayoutDraw::GetDragFlag() {  return m_DragFlag; }
void CKelLayoutDraw::SetDragFlag(int flag) {  m_DragFlag = flag; }
int CKelLayoutDraw::GetDragNoRegnFlag() {  return m_DragNoRegn; }
void CKelLayoutDraw::SetDragNoRegnFlag(int flag) {  m_DragNoRegn = flag; }
