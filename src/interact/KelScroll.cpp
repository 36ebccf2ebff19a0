// SKELETON: to be implemented.
#include "../model/KelGeometry.h"
#include "kel/KelLayoutDraw.h"

void CKelLayoutDraw::ScrollVLayout(CDC* pDC, UINT nSBCode, int nPos) { (void)pDC; (void)nSBCode; (void)nPos;  }
void CKelLayoutDraw::ScrollHLayout(CDC* pDC, UINT nSBCode, int nPos) { (void)pDC; (void)nSBCode; (void)nPos;  }
