// SKELETON: to be implemented.
#include "../model/KelGeometry.h"
#include "kel/KelLayoutDraw.h"

void CKelLayoutDraw::SetDefaultRegnAttr(_REGN_ATTR attr) { (void)attr;  }
_REGN_ATTR CKelLayoutDraw::GetDefaultRegnAttr() {  return _REGN_ATTR{}; }
void CKelLayoutDraw::GetSelLayoutAttr(_REGN_ATTR& attr, int unused) { (void)attr; (void)unused;  }
void CKelLayoutDraw::SetSelLayoutAttrAll(_REGN_ATTR attr) { (void)attr;  }
void CKelLayoutDraw::SetLayoutAttrInfo(int index, _REGN_ATTR attr) { (void)index; (void)attr;  }
_REGN_ATTR CKelLayoutDraw::GetLayoutAttrInfo(int index) { (void)index; return _REGN_ATTR{}; }
void CKelLayoutDraw::SetLayoutExAttr(int index, _REGN_EXATTR exAttr) { (void)index; (void)exAttr;  }
_REGN_EXATTR CKelLayoutDraw::GetLayoutExAttr(int index) { (void)index; return _REGN_EXATTR{}; }
void CKelLayoutDraw::SetLayoutDispAttr(int index, _DISP_ATTR dispAttr) { (void)index; (void)dispAttr;  }
_DISP_ATTR CKelLayoutDraw::GetLayoutDispAttr(int index) { (void)index; return _DISP_ATTR{}; }
void CKelLayoutDraw::SetLayoutTableRow(int index, int rows) { (void)index; (void)rows;  }
int CKelLayoutDraw::GetLayoutTableRow(int index) { (void)index; return -1; }
void CKelLayoutDraw::SetLayoutTableCol(int index, int cols) { (void)index; (void)cols;  }
int CKelLayoutDraw::GetLayoutTableCol(int index) { (void)index; return -1; }
