// SKELETON: to be implemented.
#include "../model/KelGeometry.h"
#include "kel/KelLayoutDraw.h"

void CKelLayoutDraw::LButtonDownLayout(CDC* pDC, UINT nFlags, CPoint point) { (void)pDC; (void)nFlags; (void)point;  }
void CKelLayoutDraw::MouseMoveLayout(CDC* pDC, UINT nFlags, CPoint point) { (void)pDC; (void)nFlags; (void)point;  }
void CKelLayoutDraw::LButtonUpLayout(CDC* pDC, UINT nFlags, CPoint point) { (void)pDC; (void)nFlags; (void)point;  }
void CKelLayoutDraw::LClickLayout(CPoint point, CDC* pDC) { (void)point; (void)pDC;  }
