// SKELETON: to be implemented.
#include "../model/KelGeometry.h"
#include "kel/KelLayoutDraw.h"

void CKelLayoutDraw::KelSetSelectRegion(_APL_REGN* pRegn, CDC* pDC) { (void)pRegn; (void)pDC;  }
void CKelLayoutDraw::KelClearSelectRegion(_APL_REGN* pRegn, CDC* pDC) { (void)pRegn; (void)pDC;  }
void CKelLayoutDraw::KelReverseSelectRegion(_APL_REGN* pRegn, CDC* pDC) { (void)pRegn; (void)pDC;  }
void CKelLayoutDraw::SelectLayoutRectOne(int index, CDC* pDC) { (void)index; (void)pDC;  }
void CKelLayoutDraw::CancelSelLayoutAll(CDC* pDC) { (void)pDC;  }
