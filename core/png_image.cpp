/*
** png_image: a toolkit RGB image decoded from one payload entry.
**
** libpng reads the entry's bytes in place through read_from_payload; the
** pixels go straight into the one buffer the image owns (alloc_array 1,
** freed with delete[] by the toolkit's destructor), rows packed, one 8-bit
** sample per channel. Any failure, a read past the end of the entry
** included, leaves the image as far as decoding got: empty before the
** header is known, the header's size with the rows read so far when the
** image data breaks off, complete when only the end of the stream is
** damaged. Nothing is reported; a box showing an empty image draws
** nothing.
**
** libpng reports errors by longjmp back into decode(), so decode() keeps
** no object with a destructor, and the one local it changes after setjmp
** and reads after the jump (the row table) is volatile.
*/
#include <setjmp.h>
#include <stdint.h>
#include <string.h>

#include <new>

/* libpng's simplified interface has a struct of its own called png_image;
** it is renamed while png.h is read (nothing here uses it). */
#define png_image libpng_simplified_image
#include <png.h>
#undef png_image

#include "png_image.h"

/* libpng read callback over [src_pos, src_end). A read that runs over the
** end gets the entry's last bytes and zeros for the rest, so that libpng
** still decodes the rows those bytes complete. A read that starts at the
** end stops decoding as damage: a chunk that claims more bytes than the
** entry holds would otherwise have libpng inflate zeros up to its claim,
** seconds for a picture of a few hundred bytes. */
static void read_from_payload(png_structp png, png_bytep dst, size_t count) {
  if (count == 0) return;
  png_image *src = static_cast<png_image *>(png_get_io_ptr(png));
  if (src->src_pos == src->src_end) png_error(png, "Picture data ends early");
  size_t left = (size_t)(src->src_end - src->src_pos);
  size_t take = count < left ? count : left;
  if (take > 0) memcpy(dst, src->src_pos, take);
  src->src_pos += take;
  if (take < count) memset(dst + take, 0, count - take);
}

png_image::png_image(int index)
    : Fl_RGB_Image(nullptr, 0, 0, 3, 0), src_begin(), src_pos(), src_end() {
  decode(index);
}

/* Names are unique, so the first match is the only one. */
png_image::png_image(const char *name)
    : Fl_RGB_Image(nullptr, 0, 0, 3, 0), src_begin(), src_pos(), src_end() {
  decode(name ? payload_find(name) : -1);
}

/* Channels of the 8-bit output: colour or grey, plus one for an alpha
** channel or a tRNS chunk (which the expansion turns into alpha). */
static int output_depth(int color_type, bool has_trns) {
  int depth = (color_type & PNG_COLOR_MASK_COLOR) ? 3 : 1;
  if ((color_type & PNG_COLOR_MASK_ALPHA) || has_trns) depth++;
  return depth;
}

/* Asks libpng for 8-bit samples with exactly output_depth() channels. */
static void request_8bit_output(png_structp png, int color_type, int bit_depth,
                                bool has_trns) {
  if (color_type == PNG_COLOR_TYPE_PALETTE || bit_depth < 8 || has_trns)
    png_set_expand(png);
  if (bit_depth < 8) png_set_packing(png);
  if (bit_depth == 16) png_set_strip_16(png);
}

/* The pixel buffer, or null when w x h x d does not fit in memory. */
static unsigned char *alloc_pixels(png_uint_32 w, png_uint_32 h, int d) {
  size_t row = (size_t)w * (size_t)d;
  if (row / (size_t)d != w || h > SIZE_MAX / row) return nullptr;
  return new (std::nothrow) unsigned char[row * h];
}

/* Pixels with alpha 0 become 0, 0, 0, 0 whatever colour the file stored. */
static void clear_transparent(unsigned char *rgba, size_t pixels) {
  for (size_t i = 0; i < pixels; i++, rgba += 4)
    if (rgba[3] == 0) rgba[0] = rgba[1] = rgba[2] = 0;
}

void png_image::decode(int index) {
  if (index < 0 || index >= PAYLOAD_COUNT) return;
  src_begin = payload_data[index];
  src_pos = src_begin;
  src_end = src_begin + payload_size[index];

  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return;
  }
  /* Freed and nulled before png_read_end, so a damaged end of stream
  ** does not free it a second time here. */
  png_bytep *volatile rows = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    delete[] rows;
    png_destroy_read_struct(&png, &info, nullptr);
    return;
  }

  png_set_read_fn(png, this, read_from_payload);
  png_read_info(png, info);
  png_uint_32 width = png_get_image_width(png, info);
  png_uint_32 height = png_get_image_height(png, info);
  int bit_depth = png_get_bit_depth(png, info);
  int color_type = png_get_color_type(png, info);
  bool has_trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  int depth = output_depth(color_type, has_trns);
  request_8bit_output(png, color_type, bit_depth, has_trns);

  /* Allocation never throws: when either buffer cannot be had, the image
  ** stays empty. */
  unsigned char *pixels = alloc_pixels(width, height, depth);
  png_bytep *table = pixels ? new (std::nothrow) png_bytep[height] : nullptr;
  if (!table) {
    delete[] pixels;
    png_destroy_read_struct(&png, &info, nullptr);
    return;
  }
  size_t row_bytes = (size_t)width * (size_t)depth;
  for (png_uint_32 r = 0; r < height; r++) table[r] = pixels + r * row_bytes;
  rows = table;
  array = pixels;
  alloc_array = 1;
  w((int)width);
  h((int)height);
  d(depth);

  int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; pass++)
    png_read_rows(png, table, nullptr, height);
  if (depth == 4) clear_transparent(pixels, (size_t)width * height);

  delete[] rows;
  rows = nullptr;
  png_read_end(png, info);
  png_destroy_read_struct(&png, &info, nullptr);
}
