/*
 * Encodes a plain single-colour picture to PNG in memory, with no file involved.
 */
#include "tests/support/test_images.h"

#include <cstddef>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace testing_support {

std::string makePng(int width, int height)
{
    // The factors are widened before multiplying, so the byte count is not computed in int.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 200);
    std::string out;
    // The encoder hands its output to the callback, which appends it to out. The last argument is
    // the row stride: 64 bytes for a width of 16.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
        },
        &out, width, height, 4, pixels.data(), width * 4);
    return out;
}

} // namespace testing_support
