/*
 * Checks the seven-line EXIF summary built from a JPEG. Each case has Qt encode a small JPEG and
 * adds an EXIF block of chosen entries through libexif, in little- or big-endian order. The photo
 * is saved under its own name, and the summary, converted to UTF-8, is compared with the expected
 * text. Every result has the same seven labelled, CRLF-ended lines. Absent values, values of the
 * wrong type and an unreadable file leave the text after a label empty.
 */
#include <gtest/gtest.h>

#include <libexif/exif-data.h>
#include <libexif/exif-utils.h>

#include <QBuffer>
#include <QImage>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host_sdk/core/files.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/media/exif_summary.h"

namespace {

namespace fs = std::filesystem;
using qv::test::TempFolder;

// One entry as a camera writes it: tag, format and the bytes of its value.
struct Entry {
  ExifIfd ifd;
  int tag;
  ExifFormat format;
  std::vector<unsigned long> values;  // numbers; rationals take two each
  std::string text;                   // ASCII entries
};

// Builders for the three kinds of entry. Number and Ratio always go in the EXIF IFD, while Ascii
// takes the IFD it is given.
Entry Ascii(ExifIfd ifd, int tag, std::string text) { return {ifd, tag, EXIF_FORMAT_ASCII, {}, std::move(text)}; }
Entry Number(int tag, ExifFormat format, unsigned long v) { return {EXIF_IFD_EXIF, tag, format, {v}, {}}; }
Entry Ratio(int tag, unsigned long num, unsigned long den) {
  return {EXIF_IFD_EXIF, tag, EXIF_FORMAT_RATIONAL, {num, den}, {}};
}

// A small JPEG from QImage with an APP1 EXIF block written by libexif.
void WriteJpeg(const fs::path& path, const std::vector<Entry>& entries, ExifByteOrder order) {
  // Qt encodes the picture itself; only the EXIF block is spliced in by hand.
  QImage image(16, 12, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  // In a void helper, a failing ASSERT returns from this function only; the calling test then
  // fails and goes on.
  ASSERT_TRUE(image.save(&buffer, "JPEG"));
  std::string bytes(jpeg.constData(), static_cast<std::size_t>(jpeg.size()));
  // With no entries the file stays the plain JPEG, which is the no-EXIF case.
  if (!entries.empty()) {
    ExifData* data = exif_data_new();
    // Keeps libexif from adding or correcting entries to match the standard. The block then holds
    // exactly the listed entries, including those with the wrong type.
    exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_set_byte_order(data, order);
    for (const Entry& in : entries) {
      ExifEntry* e = exif_entry_new();
      // The IFD takes its own reference, so the unref below leaves the entry owned by the IFD
      // until exif_data_unref.
      exif_content_add_entry(data->ifd[in.ifd], e);
      e->tag = static_cast<ExifTag>(in.tag);
      e->format = in.format;
      if (in.format == EXIF_FORMAT_ASCII) {
        // One component per character plus the terminating NUL, which the zero fill from calloc
        // supplies.
        e->components = in.text.size() + 1;
        e->size = static_cast<unsigned>(e->components);
        e->data = static_cast<unsigned char*>(std::calloc(e->size, 1));
        std::memcpy(e->data, in.text.data(), in.text.size());
      } else {
        const unsigned width = exif_format_get_size(in.format);
        // A rational is one 8-byte component made of two numbers, so {28, 10} is one component.
        // Only the first value or pair is written.
        e->components = in.format == EXIF_FORMAT_RATIONAL ? in.values.size() / 2 : in.values.size();
        e->size = static_cast<unsigned>(e->components * width);
        e->data = static_cast<unsigned char*>(std::calloc(e->size, 1));
        if (in.format == EXIF_FORMAT_SHORT) exif_set_short(e->data, order, static_cast<ExifShort>(in.values[0]));
        if (in.format == EXIF_FORMAT_LONG) exif_set_long(e->data, order, static_cast<ExifLong>(in.values[0]));
        if (in.format == EXIF_FORMAT_RATIONAL) {
          exif_set_rational(e->data, order, ExifRational{static_cast<ExifLong>(in.values[0]),
                                                         static_cast<ExifLong>(in.values[1])});
        }
      }
      exif_entry_unref(e);
    }
    unsigned char* block = nullptr;
    unsigned int size = 0;
    // Serialises the EXIF data into a newly allocated buffer, which is freed here once copied.
    exif_data_save_data(data, &block, &size);
    exif_data_unref(data);
    ASSERT_NE(block, nullptr);
    std::string app1 = "\xFF\xE1";
    // The APP1 length is big-endian and counts its own two bytes, hence size + 2.
    app1.push_back(static_cast<char>((size + 2) >> 8));
    app1.push_back(static_cast<char>((size + 2) & 0xFF));
    app1.append(reinterpret_cast<const char*>(block), size);
    std::free(block);
    bytes.insert(2, app1);  // right after the start-of-image marker
  }
  TempFolder::Write(path, bytes);
}

TEST(ExifSummary, FormatsTheSevenLinesFromWhatThePhotoHolds) {
  const std::string empty =
      "Camera maker: \r\nCamera model: \r\nDate taken: \r\nDimensions: \r\nExposure time: \r\nF-number: \r\nFlash: \r\n";
  // The full case pairs tag numbers with lines: 271 maker, 272 model, 36867 date, 40962 and 40963
  // width and height, 33434 exposure, 33437 F-number and 37385 flash.
  const std::vector<Entry> full = {
      Ascii(EXIF_IFD_0, 271, "Maker Co"),       Ascii(EXIF_IFD_0, 272, "Model 7"),
      Ascii(EXIF_IFD_EXIF, 36867, "2024:05:06 07:08:09"),
      Number(40962, EXIF_FORMAT_SHORT, 4000),   Number(40963, EXIF_FORMAT_SHORT, 3000),
      Ratio(33434, 1, 250),                     Ratio(33437, 28, 10),
      Number(37385, EXIF_FORMAT_SHORT, 0x19)};
  // Rationals print as "1 / 250 sec", and 28 / 10 prints as "f /2.8".
  const std::string fullText =
      "Camera maker: Maker Co\r\nCamera model: Model 7\r\nDate taken: 2024:05:06 07:08:09\r\n"
      "Dimensions: 4000x3000\r\nExposure time: 1 / 250 sec\r\nF-number: f /2.8\r\n"
      "Flash: Flash fired, auto mode\r\n";
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    ExifByteOrder order;
    std::string expected;
  };
  // A width alone prints with no x, and a height alone with a leading x. 32-bit dimensions print
  // whole, and a zero denominator prints inf. Each run of control characters (CR LF, tab or DEL)
  // becomes one space, so "\nModel\t7\x7f" gives " Model 7 ".
  const Case cases[] = {
      {"no EXIF block", {}, EXIF_BYTE_ORDER_INTEL, empty},
      {"every item, little-endian", full, EXIF_BYTE_ORDER_INTEL, fullText},
      {"every item, big-endian", full, EXIF_BYTE_ORDER_MOTOROLA, fullText},
      {"width only",
       {Number(40962, EXIF_FORMAT_SHORT, 640)},
       EXIF_BYTE_ORDER_INTEL,
       "Camera maker: \r\nCamera model: \r\nDate taken: \r\nDimensions: 640\r\nExposure time: \r\nF-number: \r\n"
       "Flash: \r\n"},
      {"height only",
       {Number(40963, EXIF_FORMAT_SHORT, 480)},
       EXIF_BYTE_ORDER_MOTOROLA,
       "Camera maker: \r\nCamera model: \r\nDate taken: \r\nDimensions: x480\r\nExposure time: \r\nF-number: \r\n"
       "Flash: \r\n"},
      {"dimensions above 32767 stored as 32-bit numbers",
       {Number(40962, EXIF_FORMAT_LONG, 40000), Number(40963, EXIF_FORMAT_LONG, 70000)},
       EXIF_BYTE_ORDER_MOTOROLA,
       "Camera maker: \r\nCamera model: \r\nDate taken: \r\nDimensions: 40000x70000\r\nExposure time: \r\n"
       "F-number: \r\nFlash: \r\n"},
      {"F-number with a zero denominator, flash off",
       {Ratio(33437, 28, 0), Number(37385, EXIF_FORMAT_SHORT, 0x10)},
       EXIF_BYTE_ORDER_INTEL,
       "Camera maker: \r\nCamera model: \r\nDate taken: \r\nDimensions: \r\nExposure time: \r\nF-number: f /inf\r\n"
       "Flash: Flash did not fire, suppressed\r\n"},
      {"line breaks and other control characters in a value are one space each run",
       {Ascii(EXIF_IFD_0, 271, "Cam\r\nEra"), Ascii(EXIF_IFD_0, 272, "\nModel\t7\x7f"),
        Ascii(EXIF_IFD_EXIF, 36867, "2024\r")},
       EXIF_BYTE_ORDER_INTEL,
       "Camera maker: Cam Era\r\nCamera model:  Model 7 \r\nDate taken: 2024 \r\nDimensions: \r\n"
       "Exposure time: \r\nF-number: \r\nFlash: \r\n"},
      {"a value of the wrong type is left empty",
       {Entry{EXIF_IFD_EXIF, 33434, EXIF_FORMAT_SHORT, {5}, {}}, Entry{EXIF_IFD_0, 271, EXIF_FORMAT_SHORT, {5}, {}}},
       EXIF_BYTE_ORDER_INTEL,
       empty},
  };
  TempFolder temp;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counter gives each case its own file, so no case reads another case's photo.
    const fs::path photo = temp / ("photo" + std::to_string(n++) + ".jpg");
    WriteJpeg(photo, c.entries, c.order);
    EXPECT_EQ(WideToUtf8(host_sdk::GetExifSummaryText(FromPath(photo)).GetString()), c.expected);
  }
  SCOPED_TRACE("missing file");
  // A file that cannot be read gives the same seven empty lines.
  EXPECT_EQ(WideToUtf8(host_sdk::GetExifSummaryText(FromPath(temp / "missing.jpg")).GetString()), empty);
}

}  // namespace
