// Writes the bundled sample page (sample-page.png, sample-page.xml) into the
// given folder, or the current one.
#include <iostream>

#include "SamplePage.h"

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : ".";
    std::string error;
    if (!kelsample::WriteSamplePage(dir, error)) {
        std::cerr << "kellayout-make-sample: " << error << "\n";
        return 1;
    }
    std::cout << "wrote " << dir << "/" << kelsample::kImageName << " and " << dir << "/"
              << kelsample::kXmlName << "\n";
    return 0;
}
