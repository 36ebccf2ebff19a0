// SKELETON: to be implemented.
#include "../model/KelGeometry.h"
#include "kel/KelLayoutDraw.h"

void CKelLayoutDraw::KelDeleteSelectRegion() {   }
int CKelLayoutDraw::DeleteSelLayout(CDC* pDC) { (void)pDC; return 0; }
int CKelLayoutDraw::DeleteLayoutAll() {  return 1; }
int CKelLayoutDraw::MargeSelectLayout(CDC* pDC) { (void)pDC; return 0; }
int CKelLayoutDraw::GetSelectLayoutCount() {  return 0; }
