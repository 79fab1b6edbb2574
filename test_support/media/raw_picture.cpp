/*
 * Builds a small uncompressed DNG in memory and writes it to disk. WriteDng fills one strip with
 * 16-bit little-endian mosaic samples, registers the IFD entries on a TiffWriter in ascending tag
 * order, and calls Build once. Build lays out the header, the single IFD, the out-of-line values
 * and then the strip. It also overwrites the chosen offset tag's value with the strip's final
 * position, so the value registered for that tag is only a placeholder.
 */
#include "test_support/media/raw_picture.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace host_sdk_media_test {

namespace {

// Little-endian TIFF bytes with the IFD's out-of-line values after it.
class TiffWriter {
 public:
  // TIFF field type codes, written unchanged into each entry's type field.
  enum Type : std::uint16_t { kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kSRational = 10 };

  void Short(std::uint16_t tag, std::vector<std::uint16_t> values) {
    std::vector<std::uint8_t> bytes;
    for (std::uint16_t v : values) Put(bytes, v, 2);
    // The count is the number of values, not bytes: {2, 2} gives count 2 and 4 bytes, which still
    // fit inline.
    Add(tag, kShort, static_cast<std::uint32_t>(values.size()), bytes);
  }
  void Long(std::uint16_t tag, std::uint32_t value) {
    std::vector<std::uint8_t> bytes;
    Put(bytes, value, 4);
    Add(tag, kLong, 1, bytes);
  }
  void Bytes(std::uint16_t tag, std::vector<std::uint8_t> values) {
    Add(tag, kByte, static_cast<std::uint32_t>(values.size()), values);
  }
  void Text(std::uint16_t tag, const std::string& text) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    // The TIFF ASCII count includes the terminating NUL, so "Test" becomes 5 bytes with count 5,
    // too long to sit inline.
    bytes.push_back(0);
    Add(tag, kAscii, static_cast<std::uint32_t>(bytes.size()), bytes);
  }
  // Pairs of numerator and denominator.
  void Rationals(std::uint16_t tag, Type type, std::vector<std::int32_t> pairs) {
    std::vector<std::uint8_t> bytes;
    for (std::int32_t v : pairs) Put(bytes, static_cast<std::uint32_t>(v), 4);
    // The count is the number of rationals: the 18 ints of ColorMatrix1 give count 9 and 72 bytes.
    Add(tag, type, static_cast<std::uint32_t>(pairs.size() / 2), bytes);
  }

  // The header, one IFD (entries in the order added, which must be by tag),
  // its values, then the strip; tagStripOffset's value points at the strip.
  std::vector<std::uint8_t> Build(std::uint16_t stripOffsetTag,
                                  const std::vector<std::uint8_t>& strip) const {
    // A 2-byte entry count, 12 bytes per entry and a 4-byte next-IFD offset. WriteDng's 22 entries
    // give 2 + 264 + 4 = 270, so out-of-line data starts at 278.
    const std::uint32_t ifdSize = 2 + 12 * static_cast<std::uint32_t>(entries_.size()) + 4;
    std::uint32_t dataAt = 8 + ifdSize;
    std::uint32_t extraSize = 0;
    for (const Entry& e : entries_)
      if (e.bytes.size() > 4) extraSize += static_cast<std::uint32_t>((e.bytes.size() + 1) & ~std::size_t{1});
    // Known before any entry is written, so the offset tag can be patched during the single pass.
    const std::uint32_t stripAt = dataAt + extraSize;
    // "II" marks little-endian and 42 is the TIFF magic; the following 4 bytes put the IFD right
    // after this 8-byte header.
    std::vector<std::uint8_t> out = {'I', 'I', 42, 0};
    Put(out, 8, 4);
    Put(out, entries_.size(), 2);
    std::vector<std::uint8_t> extra;
    for (const Entry& e : entries_) {
      Put(out, e.tag, 2);
      Put(out, e.type, 2);
      Put(out, e.count, 4);
      std::vector<std::uint8_t> value = e.bytes;
      // Whatever value was registered for this tag is replaced by the strip position computed
      // above.
      if (e.tag == stripOffsetTag) {
        value.clear();
        Put(value, stripAt, 4);
      }
      if (value.size() > 4) {
        // The offset counts from the file start; even padding keeps every out-of-line value at an
        // even offset.
        Put(out, dataAt + extra.size(), 4);
        extra.insert(extra.end(), value.begin(), value.end());
        if (extra.size() % 2) extra.push_back(0);
      } else {
        // Inline values are left-justified and zero-padded, so Short {16} is stored as 10 00 00
        // 00.
        value.resize(4, 0);
        out.insert(out.end(), value.begin(), value.end());
      }
    }
    // A next-IFD offset of zero ends the chain after this one IFD.
    Put(out, 0, 4);
    out.insert(out.end(), extra.begin(), extra.end());
    out.insert(out.end(), strip.begin(), strip.end());
    return out;
  }

 private:
  struct Entry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    std::vector<std::uint8_t> bytes;
  };
  static void Put(std::vector<std::uint8_t>& bytes, std::uint64_t value, int size) {
    // Low byte first: 4095 with size 2 gives FF 0F.
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  void Add(std::uint16_t tag, Type type, std::uint32_t count, std::vector<std::uint8_t> bytes) {
    entries_.push_back({tag, type, count, std::move(bytes)});
  }
  std::vector<Entry> entries_;
};

}  // namespace

void WriteDng(const std::filesystem::path& path, int width, int height) {
  // Even sides keep every 2x2 RGGB cell complete.
  if (width < 2 || height < 2 || width % 2 || height % 2)
    throw std::runtime_error("a DNG mosaic needs even sides");
  constexpr std::uint16_t kWhite = 4095;
  // RGGB mosaic: each site keeps its own colour's sample.
  std::vector<std::uint8_t> strip;
  // Two bytes per sample; the default 64 x 48 needs 6144 bytes.
  strip.reserve(static_cast<std::size_t>(width) * height * 2);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool warm = x < width / 2;
      // Row and column parity pick the site, so (x=1, y=1) gives 3, blue; this order matches
      // CFAPattern {0, 1, 1, 2}.
      const int colour = (y % 2) * 2 + (x % 2);  // 0 red, 1 and 2 green, 3 blue
      // The left half has high red and low blue, the right half the reverse; green stays at 0.4 on
      // both sides.
      const double level = colour == 0 ? (warm ? 0.9 : 0.15) : colour == 3 ? (warm ? 0.1 : 0.85) : 0.4;
      // Truncates: 0.9 * 4095 = 3685.5 gives 3685, and 0.4 gives 1638.
      const auto sample = static_cast<std::uint16_t>(level * kWhite);
      strip.push_back(static_cast<std::uint8_t>(sample));
      strip.push_back(static_cast<std::uint8_t>(sample >> 8));
    }
  // Build writes entries in call order, so the calls below must stay in ascending tag order.
  TiffWriter tiff;
  tiff.Long(254, 0);  // NewSubfileType: the main image
  tiff.Long(256, static_cast<std::uint32_t>(width));
  tiff.Long(257, static_cast<std::uint32_t>(height));
  tiff.Short(258, {16});                                     // BitsPerSample
  tiff.Short(259, {1});                                      // Compression: none
  tiff.Short(262, {32803});                                  // PhotometricInterpretation: colour filter array
  tiff.Text(271, "Test");                                    // Make
  tiff.Text(272, "Card");                                    // Model
  // A placeholder; Build writes the strip offset here because 273 is passed to it.
  tiff.Long(273, 0);                                         // StripOffsets (set by Build)
  tiff.Short(274, {1});                                      // Orientation
  tiff.Short(277, {1});                                      // SamplesPerPixel
  // The whole image goes in one strip.
  tiff.Long(278, static_cast<std::uint32_t>(height));        // RowsPerStrip
  tiff.Long(279, static_cast<std::uint32_t>(strip.size()));  // StripByteCounts
  tiff.Short(284, {1});                                      // PlanarConfiguration
  tiff.Short(33421, {2, 2});                                 // CFARepeatPatternDim
  tiff.Bytes(33422, {0, 1, 1, 2});                           // CFAPattern: RGGB
  tiff.Bytes(50706, {1, 4, 0, 0});                           // DNGVersion
  tiff.Text(50708, "Test Card");                             // UniqueCameraModel
  tiff.Long(50717, kWhite);                                  // WhiteLevel
  tiff.Rationals(50721, TiffWriter::kSRational,              // ColorMatrix1: identity
                 {1, 1, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1, 1});
  tiff.Rationals(50728, TiffWriter::kRational, {1, 1, 1, 1, 1, 1});  // AsShotNeutral
  tiff.Short(50778, {21});                                           // CalibrationIlluminant1: D65
  // This tag must match the StripOffsets entry registered above, or the strip position is never
  // written.
  const std::vector<std::uint8_t> bytes = tiff.Build(273, strip);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The stream state covers both a failed open and a failed write.
  if (!out) throw std::runtime_error("the DNG cannot be written: " + path.string());
}

}  // namespace host_sdk_media_test
