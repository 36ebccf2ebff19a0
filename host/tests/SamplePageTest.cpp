// The bundled sample page is what the generator makes, and holds what the
// demo and the README rely on.
#include "HostTestSupport.h"
#include "SamplePage.h"
#include "kelhost/PageImage.h"

using namespace hosttest;

// Guards against changing the generator without updating the committed files, or the other way
// round. The XML is compared as text.
TEST(SamplePage, CommittedFilesAreTheGeneratorsOutput) {
    const std::string samples = KELHOST_SAMPLES;
    EXPECT_EQ(kelsample::SampleXml(), ReadText(samples + "/sample-page.xml"));
    TempDir dir;
    std::string error;
    ASSERT_TRUE(kelsample::WriteSamplePage(dir.File(""), error)) << error;
    kelhost::PageImage made, committed;
    ASSERT_TRUE(kelhost::LoadPageImage(dir.File("sample-page.png"), made, error)) << error;
    ASSERT_TRUE(kelhost::LoadPageImage(samples + "/sample-page.png", committed, error)) << error;
    EXPECT_EQ(made.width, kelsample::kPageWidth);
    EXPECT_EQ(made.height, kelsample::kPageHeight);
    // Compares decoded pixels, so a different PNG encoding of the same picture passes. EXPECT_TRUE
    // keeps a mismatch from printing both buffers.
    EXPECT_TRUE(made.pixels == committed.pixels);
}

TEST(SamplePage, HoldsTextBlocksATableAFigureAndAReadingOrder) {
    auto doc = LoadDoc(std::string(KELHOST_SAMPLES) + "/sample-page.xml");
    EXPECT_EQ(Ids(*doc), (std::vector<std::string>{"r_heading", "r_column1", "r_column2", "t_table", "r_figure",
                                                   "r_caption", "r_column3", "r_footer", "r_pageno", "r_separator"}));
    std::map<short, int> kinds;
    // A kind seen for the first time starts at zero in the map. The four counts below add up to
    // the ten ids above.
    for (_APL_REGN* r : doc->Regions()) ++kinds[r->attr.kind];
    EXPECT_EQ(kinds[kelhost::kKindText], 7);
    EXPECT_EQ(kinds[kelhost::kKindTable], 1);
    EXPECT_EQ(kinds[kelhost::kKindImage], 1);
    EXPECT_EQ(kinds[kelhost::kKindSeparator], 1);
    // Index 3 is t_table in the list of ids checked above.
    _APL_REGN* table = doc->Regions()[3];
    ASSERT_NE(table->pTable, nullptr);
    EXPECT_EQ(table->pTable->rows, 3);
    EXPECT_EQ(table->pTable->cols, 4);
    // The first cell takes the whole width of 520, and the cell it covers is kept in the array
    // with a width of 0.
    EXPECT_EQ(table->pTable->pCells[0].cx, 520);  // the header spans two columns
    EXPECT_EQ(table->pTable->pCells[1].cx, 0);
    EXPECT_EQ(doc->ImagePath(), std::string(KELHOST_SAMPLES) + "/sample-page.png");
}
