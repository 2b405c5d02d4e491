// PNG output through libpng: 8-bit RGB, compressed.
#include "platform/gdi/png.h"

#include "platform/gdi/whole_file.h"

#include <png.h>

#include <vector>

// Repacks the surface's 0x00RRGGBB pixels as R, G, B bytes, has libpng compress them, and passes
// the result to ReplaceFileContents, stopping at the first step that fails.
bool WritePng(const Surface& surface, const char* path, std::string* problem) {
    // The length of `pixels` counts only for a surface that is not external; widening before
    // multiplying keeps the product from overflowing int.
    const bool whole = surface.external || surface.pixels.size() >= size_t(surface.width) * size_t(surface.height);
    if (!path || surface.width <= 0 || surface.height <= 0 || !whole) {
        if (problem) *problem = "no picture to write";
        return false;
    }
    // Rows carry no padding, so this is also the stride given to libpng: 5 pixels make 15 bytes.
    const size_t rowBytes = size_t(surface.width) * 3;
    std::vector<png_byte> rgb(rowBytes * size_t(surface.height));
    png_byte* out = rgb.data();
    for (int y = 0; y < surface.height; ++y) {
        const uint32_t* row = surface.Row(y);
        for (int x = 0; x < surface.width; ++x) {
            *out++ = png_byte(row[x] >> 16);
            *out++ = png_byte(row[x] >> 8);
            *out++ = png_byte(row[x]);
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(surface.width);
    image.height = png_uint_32(surface.height);
    image.format = PNG_FORMAT_RGB;
    // Encoded in memory first, so a failed write leaves an existing file untouched.
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports in `size` the bytes needed; the second call encodes.
    bool ok = png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), png_int_32(rowBytes), nullptr) != 0;
    std::vector<png_byte> encoded(ok ? size : 0);
    ok = ok && png_image_write_to_memory(&image, encoded.data(), &size, 0, rgb.data(), png_int_32(rowBytes),
                                         nullptr) != 0;
    png_image_free(&image);
    if (!ok && problem) *problem = "cannot encode the picture";
    // Skipped after a failed encode, so `problem` keeps the message set above.
    return ok && ReplaceFileContents(path, encoded.data(), size, problem);
}
