/*
 * Decodes a PNG with libpng's simplified API: the header gives the size, the pixels follow into a
 * buffer of that size, then alpha is flattened.
 */
#include "tests/pictures/support.h"

#include <png.h>

namespace picturetest {

bool readpng(const std::string& path, image& out) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
  // Must precede PNG_IMAGE_SIZE, which counts 4 bytes a pixel from it.
  img.format = PNG_FORMAT_RGBA;
  out.width = static_cast<int>(img.width);
  out.height = static_cast<int>(img.height);
  out.rgba.assign(PNG_IMAGE_SIZE(img), 0);
  if (!png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr)) {
    png_image_free(&img);
    return false;
  }
  // Composite on white: a transparent background reads as paper.
  for (std::size_t i = 0; i + 3 < out.rgba.size(); i += 4) {
    const unsigned a = out.rgba[i + 3];
    // Alpha 128 turns a 0 byte into 255 * 127 / 255 = 127; 255 keeps it.
    for (int c = 0; c < 3; ++c)
      out.rgba[i + static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(
          (out.rgba[i + static_cast<std::size_t>(c)] * a + 255 * (255 - a)) / 255);
    out.rgba[i + 3] = 255;
  }
  return true;
}

}  // namespace picturetest
