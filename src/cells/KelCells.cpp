// SKELETON: to be implemented.
#include "../model/KelGeometry.h"
#include "kel/KelLayoutDraw.h"

int CKelLayoutDraw::CheckSelectTable() {  return 0; }
_CELL_INFO* CKelLayoutDraw::GetCellRegn(_APL_REGN* pRegn, CPoint& point) { (void)pRegn; (void)point; return &m_CellInfo; }
int CKelLayoutDraw::CheckCell(CPoint& point) { (void)point; return 0; }
void CKelLayoutDraw::GetCheckCell(_APL_REGN* pRegn, CRect& rect) { (void)pRegn; (void)rect;  }
int CKelLayoutDraw::CheckCommonData(_CELL_INFO* pInfo) { (void)pInfo; return 0; }
void CKelLayoutDraw::CancelCellSelect() {   }
void CKelLayoutDraw::SelectCell(CDC* pDC) { (void)pDC;  }
void CKelLayoutDraw::ReverseCell(CDC* pDC, CRect rect) { (void)pDC; (void)rect;  }
void CKelLayoutDraw::KelCellButtonDown(CDC* pDC, UINT nFlags, CPoint point, int savedRop) { (void)pDC; (void)nFlags; (void)point; (void)savedRop;  }
void CKelLayoutDraw::KelCellMouseMove(CDC* pDC, UINT nFlags, CPoint point, int savedRop) { (void)pDC; (void)nFlags; (void)point; (void)savedRop;  }
void CKelLayoutDraw::KelCellButtonUp(CDC* pDC, UINT nFlags, CPoint point) { (void)pDC; (void)nFlags; (void)point;  }
