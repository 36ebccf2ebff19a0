// SKELETON: to be implemented.
#include "../model/KelGeometry.h"
#include "kel/KelLayoutDraw.h"

void CKelLayoutDraw::KelMovePoint(CPoint point) { (void)point;  }
void CKelLayoutDraw::KelDrawRect(CDC* pDC) { (void)pDC;  }
void CKelLayoutDraw::KelEndMoveRegion(CDC* pDC) { (void)pDC;  }
int CKelLayoutDraw::GetReSizeRegionNo() {  return m_EditRegnNo; }
CRect CKelLayoutDraw::GetSelLayoutRect() {  return CRect(m_OrgRegnRect); }
