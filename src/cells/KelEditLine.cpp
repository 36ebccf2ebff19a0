// SKELETON: to be implemented.
#include "../model/KelGeometry.h"
#include "kel/KelLayoutDraw.h"

void CKelLayoutDraw::SaveEditLine(CRect line, int type) { (void)line; (void)type;  }
void CKelLayoutDraw::DelEditInfo() {   }
