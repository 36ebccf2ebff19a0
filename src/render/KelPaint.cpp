// SKELETON: to be implemented.
#include "../model/KelGeometry.h"
#include "kel/KelLayoutDraw.h"

int CKelLayoutDraw::KelGetNumberFromDlgAttr(_APL_REGN* pRegn) { (void)pRegn; return -1; }
void CKelLayoutDraw::CreatePenColor(long* pColors) { (void)pColors;  }
void CKelLayoutDraw::KelDrawOneRect(CDC* pDC, int x, int y) { (void)pDC; (void)x; (void)y;  }
void CKelLayoutDraw::KelDrawSelectedOneRegion(CDC* pDC, CRect frame, int colourClass) { (void)pDC; (void)frame; (void)colourClass;  }
void CKelLayoutDraw::DrawLayout(CDC* pDC) { (void)pDC;  }
