// SKELETON: to be implemented.
#include "../model/KelGeometry.h"
#include "kel/KelLayoutDraw.h"

void CKelLayoutDraw::DrawCell(_APL_REGN* pRegn, CDC* pDC, int drawType, long originX, long originY) { (void)pRegn; (void)pDC; (void)drawType; (void)originX; (void)originY;  }
void CKelLayoutDraw::DrawLine(CDC* pDC, CRect cell, int colour, int firstCol, int firstRow) { (void)pDC; (void)cell; (void)colour; (void)firstCol; (void)firstRow;  }
void CKelLayoutDraw::DrawOneLine(CDC* pDC, CRect line1, CRect line2, int lineType) { (void)pDC; (void)line1; (void)line2; (void)lineType;  }
