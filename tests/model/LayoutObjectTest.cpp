#include <gtest/gtest.h>

#include "support/KelTestHost.h"

TEST(LayoutObject, StartsWithTheInitialValues) {
    CKelLayoutDraw o;
    EXPECT_EQ(o.m_HitCode, -1);
    EXPECT_EQ(o.m_EditRegnNo, -1);
    EXPECT_EQ(o.m_CellRegnNo, -1);
    EXPECT_FLOAT_EQ(o.m_Zoom, 1.0f);
    EXPECT_EQ(o.GetErrorLayout(), 0);
    EXPECT_EQ(o.m_pRegnTop, nullptr);
    EXPECT_NE(o.m_DotPen.GetSafeHandle(), nullptr);
    EXPECT_EQ(o.m_DotPen.Style(), PS_DOT);
    for (const CPen& p : o.m_Pen) EXPECT_EQ(p.GetSafeHandle(), nullptr);
}
