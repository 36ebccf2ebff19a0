// SKELETON: to be implemented.
#include "../model/KelGeometry.h"
#include "kel/KelLayoutDraw.h"

int CKelLayoutDraw::KelAppendOneRegion(short x, short y, short cx, short cy) { (void)x; (void)y; (void)cx; (void)cy; return 1; }
void CKelLayoutDraw::KelCreateUndoRegion() {   }
void CKelLayoutDraw::KelClearUndoRegion() {   }
void CKelLayoutDraw::CreateUndoRegn() {   }
void CKelLayoutDraw::ClearUndoRegn() {   }
void CKelLayoutDraw::UndoLayout() {   }
