/*
** make_icon <picture.png> <out.ico>: draws the program's Windows icon from
** a payload picture (the board picture) at build time. The picture is
** fitted into a square, centred on a transparent ground, and resampled to
** 16, 32, 48 and 256 pixels. The icon file follows the documented ICO
** layout: a directory of entries, then the images; the small sizes are
** 32-bit bottom-up DIBs with their AND masks (what every Windows draws),
** the 256-pixel one a PNG (Windows Vista and later).
**
** Exit status 0 on success, 1 with a message on standard error otherwise.
*/
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <png.h>

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba; /* rows top-down, 4 samples a pixel */
};

bool read_picture(const char *path, Picture *out) {
  png_image image;
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) {
    fprintf(stderr, "make_icon: cannot read %s: %s\n", path, image.message);
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  out->width = (int)image.width;
  out->height = (int)image.height;
  out->rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr)) {
    fprintf(stderr, "make_icon: cannot decode %s: %s\n", path, image.message);
    return false;
  }
  return true;
}

/* The picture's sample at (x, y) with alpha premultiplied, transparent
** outside it. */
void premultiplied(const Picture &p, int x, int y, double out[4]) {
  if (x < 0 || y < 0 || x >= p.width || y >= p.height) {
    out[0] = out[1] = out[2] = out[3] = 0;
    return;
  }
  const uint8_t *s = &p.rgba[((size_t)y * p.width + x) * 4];
  double a = s[3] / 255.0;
  for (int c = 0; c < 3; c++) out[c] = s[c] * a;
  out[3] = s[3];
}

/* Bilinear sample at the picture coordinates (fx, fy), pixel centres at
** half-integers. */
void sample(const Picture &p, double fx, double fy, double out[4]) {
  double x = fx - 0.5, y = fy - 0.5;
  int x0 = (int)floor(x), y0 = (int)floor(y);
  double tx = x - x0, ty = y - y0;
  double a[4], b[4], c[4], d[4];
  premultiplied(p, x0, y0, a);
  premultiplied(p, x0 + 1, y0, b);
  premultiplied(p, x0, y0 + 1, c);
  premultiplied(p, x0 + 1, y0 + 1, d);
  for (int k = 0; k < 4; k++)
    out[k] = (a[k] * (1 - tx) + b[k] * tx) * (1 - ty) + (c[k] * (1 - tx) + d[k] * tx) * ty;
}

/* The picture fitted into a size x size square: each pixel the mean of a
** grid of bilinear samples over its area, so that shrinking averages and
** growing interpolates. */
Picture fitted(const Picture &p, int size) {
  const int grid = 4;
  double scale = (double)size / (p.width > p.height ? p.width : p.height);
  double left = (size - p.width * scale) / 2, top = (size - p.height * scale) / 2;
  Picture out;
  out.width = out.height = size;
  out.rgba.assign((size_t)size * size * 4, 0);
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++) {
      double sum[4] = {0, 0, 0, 0};
      for (int j = 0; j < grid; j++)
        for (int i = 0; i < grid; i++) {
          double s[4];
          sample(p, (x + (i + 0.5) / grid - left) / scale, (y + (j + 0.5) / grid - top) / scale, s);
          for (int k = 0; k < 4; k++) sum[k] += s[k];
        }
      uint8_t *d = &out.rgba[((size_t)y * size + x) * 4];
      double alpha = sum[3] / (grid * grid);
      d[3] = (uint8_t)lround(alpha);
      for (int c = 0; c < 3; c++) {
        double v = alpha > 0 ? sum[c] / (grid * grid) / (alpha / 255.0) : 0;
        d[c] = (uint8_t)lround(v > 255 ? 255 : v);
      }
    }
  return out;
}

void put16(std::vector<uint8_t> &b, unsigned v) {
  b.push_back((uint8_t)v);
  b.push_back((uint8_t)(v >> 8));
}

void put32(std::vector<uint8_t> &b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

/* A DIB icon image: BITMAPINFOHEADER (height counting the mask too),
** BGRA rows bottom-up, then the 1-bit AND mask (set where transparent),
** rows padded to 32 bits. */
std::vector<uint8_t> dib_image(const Picture &p) {
  std::vector<uint8_t> b;
  int mask_row = ((p.width + 31) / 32) * 4;
  put32(b, 40);
  put32(b, (uint32_t)p.width);
  put32(b, (uint32_t)(p.height * 2));
  put16(b, 1);  /* planes */
  put16(b, 32); /* bits a pixel */
  put32(b, 0);  /* BI_RGB */
  put32(b, (uint32_t)(p.width * p.height * 4 + mask_row * p.height));
  put32(b, 0);
  put32(b, 0);
  put32(b, 0);
  put32(b, 0);
  for (int y = p.height - 1; y >= 0; y--)
    for (int x = 0; x < p.width; x++) {
      const uint8_t *s = &p.rgba[((size_t)y * p.width + x) * 4];
      b.push_back(s[2]);
      b.push_back(s[1]);
      b.push_back(s[0]);
      b.push_back(s[3]);
    }
  for (int y = p.height - 1; y >= 0; y--) {
    std::vector<uint8_t> row((size_t)mask_row, 0);
    for (int x = 0; x < p.width; x++)
      if (p.rgba[((size_t)y * p.width + x) * 4 + 3] == 0) row[x / 8] |= (uint8_t)(0x80 >> (x % 8));
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

bool png_bytes(const Picture &p, std::vector<uint8_t> *out) {
  png_image image;
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = (png_uint_32)p.width;
  image.height = (png_uint_32)p.height;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(image, size, 0, p.rgba.data(), 0, nullptr)) {
    fprintf(stderr, "make_icon: cannot encode the PNG image: %s\n", image.message);
    return false;
  }
  out->resize(size);
  if (!png_image_write_to_memory(&image, out->data(), &size, 0, p.rgba.data(), 0, nullptr)) {
    fprintf(stderr, "make_icon: cannot encode the PNG image: %s\n", image.message);
    return false;
  }
  out->resize(size);
  return true;
}

/* ICONDIR, one ICONDIRENTRY a size (a width or height of 256 is written
** as 0), then the images. */
bool write_icon(const char *path, const Picture &picture) {
  const int sizes[] = {16, 32, 48, 256};
  const int count = sizeof sizes / sizeof sizes[0];
  std::vector<std::vector<uint8_t>> images;
  for (int size : sizes) {
    Picture p = fitted(picture, size);
    std::vector<uint8_t> bytes;
    if (size >= 256) {
      if (!png_bytes(p, &bytes)) return false;
    } else {
      bytes = dib_image(p);
    }
    images.push_back(bytes);
  }
  std::vector<uint8_t> file;
  put16(file, 0);
  put16(file, 1); /* an icon, not a cursor */
  put16(file, (unsigned)count);
  uint32_t offset = 6 + 16 * count;
  for (int i = 0; i < count; i++) {
    file.push_back((uint8_t)(sizes[i] & 0xFF));
    file.push_back((uint8_t)(sizes[i] & 0xFF));
    file.push_back(0); /* no palette */
    file.push_back(0);
    put16(file, 1);
    put16(file, 32);
    put32(file, (uint32_t)images[i].size());
    put32(file, offset);
    offset += (uint32_t)images[i].size();
  }
  for (const auto &image : images) file.insert(file.end(), image.begin(), image.end());

  std::string temp = std::string(path) + ".part";
  FILE *f = fopen(temp.c_str(), "wb");
  bool ok = f && fwrite(file.data(), 1, file.size(), f) == file.size();
  if (f && fclose(f) != 0) ok = false;
  if (ok && rename(temp.c_str(), path) != 0) ok = false;
  if (!ok) {
    fprintf(stderr, "make_icon: cannot write %s\n", path);
    remove(temp.c_str());
  }
  return ok;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: make_icon <picture.png> <out.ico>\n");
    return 1;
  }
  Picture picture;
  if (!read_picture(argv[1], &picture) || picture.width == 0 || picture.height == 0) return 1;
  return write_icon(argv[2], picture) ? 0 : 1;
}
