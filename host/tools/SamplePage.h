// The bundled sample page: a generated page image (text blocks of grey
// lines, a ruled 3 x 4 table, a figure, a separator) and its PAGE XML with
// text lines, table cells and a reading order.
#pragma once

#include <string>

namespace kelsample {

constexpr int kPageWidth = 1240;
constexpr int kPageHeight = 1754;
constexpr const char* kImageName = "sample-page.png";
constexpr const char* kXmlName = "sample-page.xml";

// The PAGE XML text of the sample (byte-for-byte what WriteSamplePage writes).
std::string SampleXml();
// Writes sample-page.png and sample-page.xml into dir.
bool WriteSamplePage(const std::string& dir, std::string& error);

}  // namespace kelsample
