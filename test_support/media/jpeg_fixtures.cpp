// JPEG pictures of a camera's size, written a row at a time with libjpeg so
// a test never holds the whole picture in memory.

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "test_support/media/media_fixtures.h"

namespace host_sdk_media_test {

namespace {

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf back;
  char text[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  info->err->format_message(info, error->text);
  std::longjmp(error->back, 1);
}

// One row: of the plain colour or the halves, or photo-like (two crossing
// gradients with a little grain, which compresses and decodes like a photo).
void FillRow(std::vector<JSAMPLE>& row, int y, int width, int height, unsigned rgb, JpegPicture picture,
             std::uint32_t& noise) {
  for (int x = 0; x < width; ++x) {
    JSAMPLE* p = &row[static_cast<std::size_t>(x) * 3];
    if (picture != JpegPicture::kPhotoLike) {
      const unsigned colour = picture == JpegPicture::kHalves && x >= width / 2 ? 0xFFFFFFu ^ rgb : rgb;
      p[0] = static_cast<JSAMPLE>((colour >> 16) & 0xFF);
      p[1] = static_cast<JSAMPLE>((colour >> 8) & 0xFF);
      p[2] = static_cast<JSAMPLE>(colour & 0xFF);
      continue;
    }
    noise = noise * 1664525u + 1013904223u;
    const int grain = static_cast<int>(noise >> 28) - 8;
    const int across = x * 255 / std::max(width - 1, 1);
    const int down = y * 255 / std::max(height - 1, 1);
    p[0] = static_cast<JSAMPLE>(std::clamp(across + grain, 0, 255));
    p[1] = static_cast<JSAMPLE>(std::clamp(down + grain, 0, 255));
    p[2] = static_cast<JSAMPLE>(std::clamp((across + down) / 2 + grain, 0, 255));
  }
}

// An Exif block holding only the orientation tag (little-endian TIFF).
std::string ExifOrientation(int orientation) {
  const unsigned char block[] = {'E', 'x', 'i', 'f', 0, 0,            // identifier
                                 'I', 'I', 42, 0, 8, 0, 0, 0,         // TIFF header, first directory at 8
                                 1, 0,                                 // one entry
                                 0x12, 0x01, 3, 0, 1, 0, 0, 0,         // orientation, SHORT, one value
                                 static_cast<unsigned char>(orientation), 0, 0, 0,
                                 0, 0, 0, 0};                          // no next directory
  return std::string(reinterpret_cast<const char*>(block), sizeof block);
}

}  // namespace

void WriteLargeJpeg(const std::filesystem::path& path, int width, int height, unsigned rgb, JpegPicture picture,
                    int orientation) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot write " + path.string());
  // Made before the jump point: a jump back never passes a constructor.
  std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
  std::uint32_t noise = 1;
  jpeg_compress_struct info{};
  JpegError error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = OnJpegError;
  if (setjmp(error.back)) {
    jpeg_destroy_compress(&info);
    std::fclose(file);
    throw std::runtime_error(std::string("libjpeg: ") + error.text);
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  if (orientation != 1) {
    const std::string exif = ExifOrientation(orientation);
    jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.data()),
                      static_cast<unsigned>(exif.size()));
  }
  for (int y = 0; y < height; ++y) {
    if (y == 0 || picture == JpegPicture::kPhotoLike) FillRow(row, y, width, height, rgb, picture, noise);
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  if (std::fclose(file) != 0) throw std::runtime_error("cannot write " + path.string());
}

void WriteUndecodableJpeg(const std::filesystem::path& path, int width, int height) {
  WriteLargeJpeg(path, width, height, 0x808080, JpegPicture::kPlain);
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The scan's components name Huffman table 3, which the file never
  // defines: the header reads, the picture data cannot be decoded.
  const std::size_t scan = bytes.find("\xFF\xDA");
  if (scan == std::string::npos || scan + 5 >= bytes.size()) throw std::runtime_error("no scan in " + path.string());
  const int components = static_cast<unsigned char>(bytes[scan + 4]);
  for (int c = 0; c < components; ++c) bytes[scan + 6 + static_cast<std::size_t>(c) * 2] = '\x33';
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace host_sdk_media_test
