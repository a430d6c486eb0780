/*
 * Checks the PNG writer against independent readers instead of stored files. Images are encoded in
 * memory, decoded again with libpng and compared pixel by pixel, for both palette and RGBA output.
 * The file-writing call is then held to the same bytes as the in-memory encoder. The zlib-free
 * stream and checksum code is checked against zlib itself.
 */
#include "pc/media/png.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "pc/media/deflate.h"
#include "tests/support/files.h"

namespace pc {
namespace {

// pixels holds the rows one after another with no padding between them, so it compares directly
// with the encoder's input.
struct Decoded {
  int w = 0, h = 0, bit_depth = 0, colour_type = 0;
  std::vector<png_color> palette;
  std::vector<std::uint8_t> pixels;
};

// data is borrowed, so the string must outlive the decoding; pos is how far libpng has read.
struct Source {
  const std::string* data;
  std::size_t pos;
};

// Asking for more bytes than remain is a decoding failure: png_error does not return but jumps
// back to the setjmp in decode, so the copy below is not reached.
void read_from(png_structp png, png_bytep out, png_size_t n) {
  auto* src = static_cast<Source*>(png_get_io_ptr(png));
  if (src->pos + n > src->data->size()) png_error(png, "read past the end");
  std::memcpy(out, src->data->data() + src->pos, n);
  src->pos += n;
}

// Decodes with libpng, which also checks the signature and every chunk's CRC.
bool decode(const std::string& bytes, Decoded* d) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  Source src{&bytes, 0};
  // libpng reports errors by jumping back here with a nonzero value, so a damaged image ends as
  // false rather than ending the test program.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &src, read_from);
  png_read_info(png, info);
  d->w = static_cast<int>(png_get_image_width(png, info));
  d->h = static_cast<int>(png_get_image_height(png, info));
  d->bit_depth = png_get_bit_depth(png, info);
  d->colour_type = png_get_color_type(png, info);
  png_colorp plte = nullptr;
  int count = 0;
  // The palette is copied because plte points into memory that libpng frees with info.
  if (png_get_PLTE(png, info, &plte, &count)) d->palette.assign(plte, plte + count);
  const std::size_t row_bytes = png_get_rowbytes(png, info);
  d->pixels.assign(row_bytes * d->h, 0);
  std::vector<png_bytep> rows(d->h);
  // libpng wants one pointer per row; all of them point into the single pixels buffer.
  for (int y = 0; y < d->h; ++y) rows[y] = d->pixels.data() + row_bytes * y;
  png_read_image(png, rows.data());
  // Reads on to the end chunk, so damage after the image data is also noticed.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

TEST(Png, DecodesToTheSameColourNumbersAndPalette) {
  std::vector<std::uint8_t> pixels(320 * 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) pixels[y * 320 + x] = static_cast<std::uint8_t>(x * 7 + y * 3);
  std::uint8_t dac[768];
  // Some bytes get their two top bits set, which the encoder must ignore: byte 64, the green of
  // colour 21, is 0xC0 and has to come out as 0.
  for (int i = 0; i < 768; ++i) dac[i] = static_cast<std::uint8_t>(i % 64 | (i & 0x40 ? 0xC0 : 0));

  Decoded d;
  ASSERT_TRUE(decode(encode_indexed_png(pixels.data(), 320, 200, dac), &d));
  EXPECT_EQ(d.w, 320);
  EXPECT_EQ(d.h, 200);
  EXPECT_EQ(d.bit_depth, 8);
  EXPECT_EQ(d.colour_type, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(d.pixels, pixels);
  ASSERT_EQ(d.palette.size(), 256u);
  for (int c = 0; c < 256; ++c) {
    const png_color& p = d.palette[c];
    // Six bits stretch to eight so that 63 becomes 255; 21, for instance, becomes 85.
    ASSERT_EQ(p.red, (dac[c * 3] & 63) * 255 / 63) << c;
    ASSERT_EQ(p.green, (dac[c * 3 + 1] & 63) * 255 / 63) << c;
    ASSERT_EQ(p.blue, (dac[c * 3 + 2] & 63) * 255 / 63) << c;
  }
  // The ends of the 6-bit scale are full black and full white.
  EXPECT_EQ(d.palette[0].red, 0);
  EXPECT_EQ(d.palette[21].red, 255);  // byte 63
}

TEST(Png, OddSizesAndBadArguments) {
  std::uint8_t dac[768] = {};
  const std::uint8_t one = 200;
  Decoded d;
  ASSERT_TRUE(decode(encode_indexed_png(&one, 1, 1, dac), &d));
  EXPECT_EQ(d.pixels, std::vector<std::uint8_t>{200});

  // Bad sizes and a null image give an empty string, never a partial PNG.
  EXPECT_EQ(encode_indexed_png(&one, 0, 1, dac), "");
  EXPECT_EQ(encode_indexed_png(&one, 1, -1, dac), "");
  EXPECT_EQ(encode_indexed_png(nullptr, 1, 1, dac), "");
  // Capturing has to start before the call, since the failed write's message is checked as well as
  // its result.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(write_indexed_png("/nonexistent-dir/x.png", &one, 1, 1, dac));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot write"), std::string::npos);
}

TEST(Png, RgbaKeepsEveryChannel) {
  // Unequal sides would show up swapped dimensions, and the alpha bytes vary too, so dropping
  // alpha or multiplying it into the colours would be seen.
  std::vector<std::uint8_t> rgba(5 * 3 * 4);
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 37);
  Decoded d;
  ASSERT_TRUE(decode(encode_rgba_png(rgba.data(), 5, 3), &d));
  EXPECT_EQ(d.w, 5);
  EXPECT_EQ(d.h, 3);
  EXPECT_EQ(d.bit_depth, 8);
  EXPECT_EQ(d.colour_type, PNG_COLOR_TYPE_RGBA);
  EXPECT_EQ(d.pixels, rgba);
  EXPECT_EQ(encode_rgba_png(rgba.data(), 0, 3), "");
  EXPECT_EQ(encode_rgba_png(nullptr, 5, 3), "");
}

TEST(Png, WritesTheEncodedFile) {
  const zxtest::TempDir dir("zx-png");
  const auto path = dir.path / "test.png";
  std::uint8_t pixels[6] = {1, 2, 3, 4, 5, 6};
  std::uint8_t dac[768] = {};
  ASSERT_TRUE(write_indexed_png(path.string(), pixels, 3, 2, dac));
  EXPECT_EQ(zxtest::slurp(path), encode_indexed_png(pixels, 3, 2, dac));
}

// The browser's build writes PNGs without zlib: stored blocks that zlib reads back.
TEST(Png, StoredStreamsAndTheirChecksumsReadBackWithZlib) {
  // A stored deflate block holds at most 65535 bytes, so these sizes cover an empty stream, one
  // exactly full block, the first size that needs two, and 200000, which needs four.
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65535},
                                 std::size_t{65536}, std::size_t{200000}}) {
    std::string bytes(size, '\0');
    // The i / 251 term shifts the pattern as it goes; i * 7 alone would repeat every 256 bytes and
    // could hide misplaced blocks.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    const std::string packed = stored_zlib_stream(bytes.data(), bytes.size());
    // uncompress takes the room available in out_size and leaves the length written there, so a
    // stream that unpacks to more than size bytes fails.
    uLongf out_size = static_cast<uLongf>(size);
    // The spare byte keeps the buffer from being empty at size 0; the resize below removes it
    // before comparing.
    std::string out(size + 1, '\0');
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &out_size,
                         reinterpret_cast<const Bytef*>(packed.data()),
                         static_cast<uLong>(packed.size())),
              Z_OK)
        << size;
    EXPECT_EQ(out_size, size);
    out.resize(out_size);
    EXPECT_EQ(out, bytes);
    EXPECT_EQ(plain_crc32(bytes.data(), bytes.size()),
              crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(size)));
  }
}

}  // namespace
}  // namespace pc
