/*
 * Draws a layout on a small surface and returns 0 without error.
 */
#include <KelLayout.h>

int main() {
    KelSurface surface(8, 8);
    CDC dc(&surface);
    CKelLayoutDraw layout;
    layout.SetClientRect(CRect(0, 0, 8, 8));
    layout.DrawLayout(&dc);
    return layout.GetErrorLayout() == 0 ? 0 : 1;
}
