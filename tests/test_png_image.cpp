/*
** Tests of png_image over a fixture payload of PNGs written by
** ImageMagick (tests/fixtures/make_png_fixtures). Decoded pixels are
** compared with ImageMagick's own decoding of the same file, kept in
** PNG_FIXTURE_REF_DIR as 16-bit big-endian RGBA; the decoder keeps the
** high byte of a 16-bit sample, so the comparison is exact.
*/
#include <ctype.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "png_image.h"

/* The huge-header fixture asks for 4 TB of pixels; under AddressSanitizer
** such a request must fail like a real allocator's rather than abort. */
extern "C" const char *__asan_default_options() {
  return "allocator_may_return_null=1";
}

namespace {

const int SHIPPED_PAYLOAD_COUNT = 761;

struct Picture {
  const char *name;
  int w, h;
  int depth;      /* channels the depth rule gives for the file */
  bool complete;  /* the stream's end is sound, so all of it is read */
};

/* Every picture that decodes in full, with its expected depth: grey 1,
** grey with alpha or tRNS 2, RGB or palette 3, RGB with alpha, or RGB or
** palette with tRNS, 4. */
const Picture kPictures[] = {
    {"grey1.png", 13, 9, 1, true},
    {"grey2.png", 13, 9, 1, true},
    {"grey4.png", 13, 9, 1, true},
    {"grey8.png", 13, 9, 1, true},
    {"grey16.png", 13, 9, 1, true},
    {"grey8_trns.png", 10, 8, 2, true},
    {"grey_alpha.png", 12, 2, 2, true},
    {"rgb8.png", 70, 46, 3, true},
    {"rgb16.png", 70, 46, 3, true},
    {"rgb8_trns.png", 10, 8, 4, true},
    {"palette.png", 70, 46, 3, true},
    {"palette_trns.png", 70, 46, 4, true},
    {"rgba8.png", 16, 2, 4, true},
    {"rgba16.png", 37, 23, 4, true},
    {"interlaced_rgb.png", 70, 46, 3, true},
    {"interlaced_grey2.png", 29, 19, 1, true},
    {"text_chunk.png", 70, 46, 3, true},
    /* damaged after the image data: the image is still complete */
    {"bad_iend_crc.png", 16, 2, 4, false},
    {"garbage_after_idat.png", 70, 46, 3, false},
    {"no_iend.png", 70, 46, 3, false},
};

struct Rgba16 {
  uint16_t c[4];
};

/* ImageMagick's decoding of the named fixture (or of the file it was cut
** from). */
std::vector<Rgba16> load_reference(const char *name) {
  std::string path = std::string(PNG_FIXTURE_REF_DIR) + "/" + name + ".rgba";
  std::vector<Rgba16> pixels;
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return pixels;
  unsigned char b[8];
  while (fread(b, 1, 8, f) == 8) {
    Rgba16 p;
    for (int i = 0; i < 4; i++) p.c[i] = (uint16_t)(b[2 * i] << 8 | b[2 * i + 1]);
    pixels.push_back(p);
  }
  fclose(f);
  return pixels;
}

/* The bytes the decoder must produce for one reference pixel at the given
** depth, with the alpha rule for depth 4. */
std::vector<int> expected_pixel(const Rgba16 &ref, int depth) {
  int r = ref.c[0] >> 8, g = ref.c[1] >> 8, b = ref.c[2] >> 8, a = ref.c[3] >> 8;
  switch (depth) {
    case 1: return {r};
    case 2: return {r, a};
    case 3: return {r, g, b};
    default: return a == 0 ? std::vector<int>{0, 0, 0, 0} : std::vector<int>{r, g, b, a};
  }
}

std::vector<int> decoded_pixel(const png_image &img, size_t i) {
  std::vector<int> out;
  for (int c = 0; c < img.d(); c++) out.push_back(img.array[i * img.d() + c]);
  return out;
}

int index_of(const char *name) {
  int i = payload_find(name);
  EXPECT_GE(i, 0) << name << " is not in the fixture payload";
  return i;
}

void expect_empty(const png_image &img, const std::string &what) {
  EXPECT_EQ(img.w(), 0) << what;
  EXPECT_EQ(img.h(), 0) << what;
  EXPECT_EQ(img.d(), 3) << what;
  EXPECT_EQ(img.ld(), 0) << what;
  EXPECT_EQ(img.array, nullptr) << what;
  EXPECT_EQ(img.alloc_array, 0) << what;
}

/* Compares the first rows of img with the reference; the reference
** pixels of a grey picture must be grey and opaque, or the comparison of
** one channel would prove nothing. */
void expect_rows_match(const png_image &img, const std::vector<Rgba16> &ref,
                       int rows, const char *name) {
  ASSERT_EQ(ref.size(), (size_t)img.w() * img.h()) << name;
  size_t count = (size_t)img.w() * rows;
  for (size_t i = 0; i < count; i++) {
    if (img.d() <= 2) {
      ASSERT_EQ(ref[i].c[0], ref[i].c[1]) << name << " pixel " << i;
      ASSERT_EQ(ref[i].c[0], ref[i].c[2]) << name << " pixel " << i;
    }
    if (img.d() == 1) {
      ASSERT_EQ(ref[i].c[3], 0xffff) << name << " pixel " << i;
    }
    ASSERT_EQ(decoded_pixel(img, i), expected_pixel(ref[i], img.d()))
        << name << " pixel " << i << " (x " << i % img.w() << ", y " << i / img.w()
        << ")";
  }
}

/* ---- complete pictures ------------------------------------------- */

/* Names the parameter in test listings. */
void PrintTo(const Picture &p, std::ostream *os) { *os << p.name; }

class PictureTest : public ::testing::TestWithParam<Picture> {};

TEST_P(PictureTest, DecodesLikeImageMagick) {
  const Picture &p = GetParam();
  int index = index_of(p.name);
  png_image img(index);
  ASSERT_EQ(img.w(), p.w);
  ASSERT_EQ(img.h(), p.h);
  ASSERT_EQ(img.d(), p.depth) << "depth rule";
  EXPECT_EQ(img.ld(), 0);
  ASSERT_NE(img.array, nullptr);
  EXPECT_EQ(img.alloc_array, 1);
  expect_rows_match(img, load_reference(p.name), p.h, p.name);
}

TEST_P(PictureTest, NameFormDecodesAsIndexForm) {
  const Picture &p = GetParam();
  png_image by_index(index_of(p.name));
  png_image by_name(p.name);
  ASSERT_EQ(by_name.w(), by_index.w());
  ASSERT_EQ(by_name.h(), by_index.h());
  ASSERT_EQ(by_name.d(), by_index.d());
  ASSERT_NE(by_name.array, nullptr);
  EXPECT_EQ(by_name.alloc_array, 1);
  EXPECT_EQ(memcmp(by_name.array, by_index.array,
                   (size_t)by_index.w() * by_index.h() * by_index.d()),
            0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PictureTest, ::testing::ValuesIn(kPictures),
                         [](const ::testing::TestParamInfo<Picture> &info) {
                           std::string n = info.param.name;
                           n = n.substr(0, n.size() - 4);
                           for (char &c : n)
                             if (!isalnum((unsigned char)c)) c = '_';
                           return n;
                         });

/* A sound file is consumed up to its last byte: the end of the stream
** is read and checked, not left behind. */
TEST(PngImageStream, SoundFileIsReadToTheEnd) {
  for (const Picture &p : kPictures) {
    if (!p.complete) continue;
    int index = index_of(p.name);
    png_image img(index);
    EXPECT_EQ(img.src_begin, payload_data[index]) << p.name;
    EXPECT_EQ(img.src_end, payload_data[index] + payload_size[index]) << p.name;
    EXPECT_EQ(img.src_pos, img.src_end) << p.name << ": the end chunk was not read";
  }
}

/* ---- the alpha rule ------------------------------------------------ */

/* Pixels whose stored colour sits behind alpha 0: at depth 4 they come out
** 0, 0, 0, 0; at depth 2 they keep their grey. The reference must hold such
** pixels, or the check would pass on any decoder. */
TEST(PngImageAlpha, TransparentColourClearedOnlyAtDepthFour) {
  const struct {
    const char *name;
    bool cleared;
  } cases[] = {{"rgba8.png", true},       {"rgba16.png", true},
               {"rgb8_trns.png", true},   {"bad_iend_crc.png", true},
               {"grey_alpha.png", false}, {"grey8_trns.png", false}};
  for (const auto &c : cases) {
    png_image img(index_of(c.name));
    std::vector<Rgba16> ref = load_reference(c.name);
    ASSERT_EQ(ref.size(), (size_t)img.w() * img.h()) << c.name;
    int seen = 0;
    for (size_t i = 0; i < ref.size(); i++) {
      const Rgba16 &r = ref[i];
      if (r.c[3] >> 8 != 0 || (r.c[0] | r.c[1] | r.c[2]) >> 8 == 0) continue;
      seen++;
      std::vector<int> got = decoded_pixel(img, i);
      if (c.cleared)
        EXPECT_EQ(got, (std::vector<int>{0, 0, 0, 0})) << c.name << " pixel " << i;
      else
        EXPECT_EQ(got, (std::vector<int>{r.c[0] >> 8, 0})) << c.name << " pixel " << i;
    }
    EXPECT_GT(seen, 0) << c.name << " has no coloured pixel behind alpha 0";
  }
}

TEST(PngImageAlpha, AlphaOneKeepsItsColour) {
  png_image img(index_of("rgba8.png"));
  ASSERT_EQ(img.d(), 4);
  std::vector<Rgba16> ref = load_reference("rgba8.png");
  ASSERT_EQ(ref.size(), (size_t)img.w() * img.h());
  int seen = 0;
  for (size_t i = 0; i < ref.size(); i++) {
    if (ref[i].c[3] >> 8 != 1) continue;
    seen++;
    EXPECT_EQ(decoded_pixel(img, i), (std::vector<int>{10, 20, 30, 1})) << "pixel " << i;
  }
  EXPECT_EQ(seen, 8);
}

/* ---- empty images ---------------------------------------------------- */

TEST(PngImageEmpty, IndexOutsideTheTable) {
  expect_empty(png_image(-1), "index -1");
  expect_empty(png_image(INT_MIN), "index INT_MIN");
  expect_empty(png_image(PAYLOAD_COUNT), "index PAYLOAD_COUNT");
  expect_empty(png_image(INT_MAX), "index INT_MAX");
}

TEST(PngImageEmpty, NameNoEntryHas) {
  expect_empty(png_image("no_such.png"), "unknown name");
  expect_empty(png_image("RGB8.png"), "name in another case");
  expect_empty(png_image("rgb8"), "prefix of a name");
  expect_empty(png_image(""), "empty name");
}

/* Entries that never get past the header, including one whose header is
** sound but whose pixels cannot be allocated. */
TEST(PngImageEmpty, EntryWithoutAUsableHeader) {
  const char *names[] = {"about.txt", "empty.png", "cut_header.png", "huge_header.png"};
  for (const char *name : names) {
    ASSERT_GE(payload_find(name), 0) << name;
    expect_empty(png_image(payload_find(name)), name);
    expect_empty(png_image(name), name);
  }
}

/* ---- the bound follows the table ---------------------------------- */

TEST(PngImageBounds, LastIndexDecodesAndCountIsOutside) {
  ASSERT_NE(PAYLOAD_COUNT, SHIPPED_PAYLOAD_COUNT)
      << "the fixture payload must differ in size from the shipped one";
  const char *last = payload_name[PAYLOAD_COUNT - 1];
  const Picture *p = nullptr;
  for (const Picture &q : kPictures)
    if (strcmp(q.name, last) == 0) p = &q;
  ASSERT_NE(p, nullptr) << "last entry " << last << " is not a sound picture";
  png_image img(PAYLOAD_COUNT - 1);
  ASSERT_EQ(img.w(), p->w);
  ASSERT_EQ(img.h(), p->h);
  ASSERT_EQ(img.d(), p->depth);
  expect_rows_match(img, load_reference(last), p->h, last);
  expect_empty(png_image(PAYLOAD_COUNT), "index PAYLOAD_COUNT");
}

/* ---- image data cut short ------------------------------------------- */

TEST(PngImageCut, InsideImageDataKeepsHeaderSizeAndRowsRead) {
  png_image img(index_of("cut_data.png"));
  ASSERT_EQ(img.w(), 70);
  ASSERT_EQ(img.h(), 46);
  ASSERT_EQ(img.d(), 3);
  EXPECT_EQ(img.ld(), 0);
  ASSERT_NE(img.array, nullptr);
  EXPECT_EQ(img.alloc_array, 1);
  /* The cut is half way through the compressed data, well after row 0. */
  expect_rows_match(img, load_reference("cut_data.png"), 1, "cut_data.png");
}

/* A 220-byte entry whose data chunk claims 2000000 bytes: decoding ends at
** the entry's end like any cut, with the header's size and the rows read
** from the entry's own bytes: the reader ends at the entry's last byte.
** Its time is recorded as a figure (a busy machine stretches it). */
TEST(PngImageCut, DataChunkClaimingMoreThanTheEntryStopsAtItsEnd) {
  int index = index_of("long_idat.png");
  ASSERT_EQ(payload_size[index], 220u);
  auto start = std::chrono::steady_clock::now();
  png_image img(index);
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  RecordProperty("decode_ms", (int)(took.count() * 1000));
  ASSERT_EQ(img.w(), 2000);
  ASSERT_EQ(img.h(), 1000);
  ASSERT_EQ(img.d(), 1);
  ASSERT_NE(img.array, nullptr);
  EXPECT_EQ(img.alloc_array, 1);
  EXPECT_EQ(img.src_pos, img.src_end);
  std::vector<Rgba16> row = load_reference("long_idat_row0");
  ASSERT_EQ(row.size(), 2000u);
  EXPECT_NE(row.front().c[0], row.back().c[0]) << "the first row must not be flat";
  for (size_t x = 0; x < row.size(); x++)
    ASSERT_EQ(decoded_pixel(img, x), expected_pixel(row[x], 1)) << "pixel " << x;
}

}  // namespace
