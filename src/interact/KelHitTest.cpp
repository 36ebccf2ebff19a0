// SKELETON: to be implemented.
#include "../model/KelGeometry.h"
#include "kel/KelLayoutDraw.h"

int CKelLayoutDraw::KelWhichLayer(int v, int start, int length) { (void)v; (void)start; (void)length; return 0; }
int CKelLayoutDraw::KelIsNearPoint(CPoint point, _APL_REGN*& pRegn) { (void)point; pRegn = nullptr; return -1; }
int CKelLayoutDraw::CheckNearLayoutPoint(CPoint point) { (void)point; return -1; }
_APL_REGN* CKelLayoutDraw::KelGetRegionPtr(CPoint point) { (void)point; return nullptr; }
long CKelLayoutDraw::GetRegnNoFromPoint(CPoint point) { (void)point; return -1; }
