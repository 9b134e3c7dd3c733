// PNG pictures made inside a test, for loaders that read image files.
#pragma once

#include <string>

namespace testing_support {

// The bytes of a PNG file of the given size, every pixel an opaque grey.
std::string makePng(int width, int height);

} // namespace testing_support
