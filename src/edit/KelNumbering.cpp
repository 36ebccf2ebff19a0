// SKELETON: to be implemented.
#include "../model/KelGeometry.h"
#include "kel/KelLayoutDraw.h"

void CKelLayoutDraw::ChangeDispNumberLayout(CDC* pDC, HWND hWnd) { (void)pDC; (void)hWnd;  }
void CKelLayoutDraw::KelChNumModeClick(CPoint point, CDC* pDC) { (void)point; (void)pDC;  }
void CKelLayoutDraw::KelOKChangeNumber(CDC* pDC) { (void)pDC;  }
void CKelLayoutDraw::OKChangeNumber(CDC* pDC) { (void)pDC;  }
void CKelLayoutDraw::CancelChangeNumber() {   }
int CKelLayoutDraw::GetYomiJyunMode() {  return m_YomiJyunMode; }
