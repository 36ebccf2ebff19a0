// SKELETON: to be implemented.
#include "kel/KelGdi.h"
KelSurface::KelSurface(int width, int height, COLORREF fill) : m_width(width < 0 ? 0 : width), m_height(height < 0 ? 0 : height), m_pixels(static_cast<std::size_t>(m_width) * m_height, fill & 0xFFFFFF) {}
COLORREF KelSurface::GetPixel(int x, int y) const { if (x < 0 || y < 0 || x >= m_width || y >= m_height) return CLR_INVALID; return Row(y)[x]; }
void KelSurface::SetPixel(int x, int y, COLORREF c) { if (x < 0 || y < 0 || x >= m_width || y >= m_height) return; Row(y)[x] = c & 0xFFFFFF; }
void KelSurface::Fill(COLORREF c) { for (auto& p : m_pixels) p = c & 0xFFFFFF; }
BOOL CPen::CreatePen(int style, int width, COLORREF color) { m_style = style; m_width = width; m_color = color; m_created = true; return TRUE; }
BOOL CBrush::CreateSolidBrush(COLORREF color) { m_color = color; m_hollow = false; m_created = true; return TRUE; }
BOOL CBrush::CreateStockObject(int index) { m_created = true; m_hollow = index == NULL_BRUSH; m_color = index == BLACK_BRUSH ? 0 : 0xFFFFFF; return TRUE; }
BOOL CRgn::CreateRectRgnIndirect(LPCRECT r) { if (!r) return FALSE; m_rect = *r; m_created = true; return TRUE; }
BOOL CRgn::CreateRectRgn(int l, int t, int r, int b) { m_rect = CRect(l, t, r, b); m_created = true; return TRUE; }
CDC::CDC(KelSurface* surface) : m_pSurface(surface), m_pPen(&m_stockPen), m_pBrush(&m_stockBrush) { m_stockPen.CreatePen(PS_SOLID, 1, 0); m_stockBrush.CreateSolidBrush(0xFFFFFF); }
int CDC::SetROP2(int mode) { int o = m_rop; m_rop = mode; return o; }
CPen* CDC::SelectObject(CPen* pen) { if (!pen || !pen->GetSafeHandle()) return nullptr; CPen* o = m_pPen; m_pPen = pen; m_penStyle = pen->Style(); m_penWidth = pen->PenWidth(); m_penColor = pen->Color(); return o; }
CBrush* CDC::SelectObject(CBrush* brush) { if (!brush || !brush->GetSafeHandle()) return nullptr; CBrush* o = m_pBrush; m_pBrush = brush; m_brushHollow = brush->IsHollow(); m_brushColor = brush->Color(); return o; }
BOOL CDC::Rectangle(int, int, int, int) { return TRUE; }
BOOL CDC::Rectangle(LPCRECT) { return TRUE; }
void CDC::FrameRect(LPCRECT, CBrush*) {}
BOOL CDC::FillRgn(CRgn*, CBrush*) { return TRUE; }
void CDC::FillSolidRect(int, int, int, int, COLORREF) {}
CPoint CDC::MoveTo(int x, int y) { CPoint o = m_cur; m_cur = CPoint(x, y); return o; }
BOOL CDC::LineTo(int x, int y) { m_cur = CPoint(x, y); return TRUE; }
BOOL CDC::ExtTextOut(int, int, UINT, LPCRECT, const char*, UINT, const int*) { return TRUE; }
BOOL CDC::TextOut(int, int, const char*, int) { return TRUE; }
BOOL CDC::GetTextMetrics(TEXTMETRIC* tm) const { if (!tm) return FALSE; *tm = TEXTMETRIC{10, 8, 2, 6, 6}; return TRUE; }
COLORREF CDC::SetTextColor(COLORREF c) { COLORREF o = m_textColor; m_textColor = c; return o; }
COLORREF CDC::SetBkColor(COLORREF c) { COLORREF o = m_bkColor; m_bkColor = c; return o; }
CPoint CDC::SetViewportOrg(int x, int y) { CPoint o = m_viewportOrg; m_viewportOrg = CPoint(x, y); return o; }
CPoint CDC::SetWindowOrg(int x, int y) { CPoint o = m_windowOrg; m_windowOrg = CPoint(x, y); return o; }
void CDC::DPtoLP(LPPOINT p, int n) const { for (int i = 0; p && i < n; ++i) { p[i].x = p[i].x - m_viewportOrg.x + m_windowOrg.x; p[i].y = p[i].y - m_viewportOrg.y + m_windowOrg.y; } }
void CDC::DPtoLP(LPRECT) const {}
void CDC::LPtoDP(LPPOINT, int) const {}
COLORREF CDC::GetPixel(int x, int y) const { return m_pSurface ? m_pSurface->GetPixel(x, y) : CLR_INVALID; }
COLORREF CDC::SetPixel(int x, int y, COLORREF c) { if (m_pSurface) m_pSurface->SetPixel(x, y, c); return c; }
BOOL GdiFlush() { return TRUE; }
