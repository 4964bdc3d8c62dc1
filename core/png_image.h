/*
** png_image: a toolkit RGB image decoded with libpng straight from the
** bytes of one payload entry (png_image.cpp). The only class of the
** installer's own; its library, tolvex_png_image, is the one part of the
** core that links the toolkit and libpng.
*/
#ifndef TOLVEX_PNG_IMAGE_H
#define TOLVEX_PNG_IMAGE_H

#include <FL/Fl_RGB_Image.H>

#include "core.h"

/* A toolkit RGB image decoded with libpng straight from the payload
** bytes. An index outside the table, a name no entry has, or bytes that
** are not a PNG give the empty image (0 x 0, depth 3, no pixels). */
class png_image : public Fl_RGB_Image {
public:
  explicit png_image(int index);
  explicit png_image(const char *name);

  const unsigned char *src_begin;
  const unsigned char *src_pos;
  const unsigned char *src_end;

private:
  void decode(int index);
};

#endif
