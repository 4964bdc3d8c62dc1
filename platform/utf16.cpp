/*
** UTF-8 <-> UTF-16 conversion (see utf16.h). UTF-8 is decoded by the
** rules of RFC 3629: the shortest form only, no surrogates, nothing above
** U+10FFFF.
*/
#include "utf16.h"

/* The code point starting at text, or -1 when the bytes there are not
** UTF-8; *used gets the bytes it takes. */
static long decode_utf8(const unsigned char *text, int *used) {
  unsigned char lead = text[0];
  if (lead < 0x80) {
    *used = 1;
    return lead;
  }
  int extra;
  long value, least;
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, value = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, value = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, value = lead & 0x07, least = 0x10000;
  } else {
    return -1; /* a continuation byte, C0/C1 (always overlong) or F5..FF */
  }
  for (int i = 1; i <= extra; i++) {
    if ((text[i] & 0xC0) != 0x80) return -1; /* also stops at the NUL */
    value = (value << 6) | (text[i] & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return -1;
  *used = extra + 1;
  return value;
}

/* A failed conversion leaves an empty text where there is room for one. */
static int failed(char16_t *out, size_t units, int status) {
  if (out && units > 0) out[0] = 0;
  return status;
}

static int failed(char *out, size_t size, int status) {
  if (out && size > 0) out[0] = '\0';
  return status;
}

int utf8_to_utf16(const char *text, char16_t *out, size_t units) {
  const unsigned char *p = (const unsigned char *)text;
  size_t n = 0;
  while (*p) {
    int used = 0;
    long c = decode_utf8(p, &used);
    if (c < 0) return failed(out, units, UTF_INVALID);
    size_t need = c >= 0x10000 ? 2 : 1;
    if (n + need + 1 > units) return failed(out, units, UTF_TOO_LONG);
    if (c >= 0x10000) {
      c -= 0x10000;
      out[n++] = (char16_t)(0xD800 + (c >> 10));
      out[n++] = (char16_t)(0xDC00 + (c & 0x3FF));
    } else {
      out[n++] = (char16_t)c;
    }
    p += used;
  }
  if (n + 1 > units) return failed(out, units, UTF_TOO_LONG);
  out[n] = 0;
  return UTF_OK;
}

/* The code point of the units at text[i], or -1 for an unpaired
** surrogate; *used gets the units it takes. */
static long decode_utf16(const char16_t *text, size_t length, size_t i, int *used) {
  unsigned unit = text[i];
  *used = 1;
  if (unit < 0xD800 || unit > 0xDFFF) return (long)unit;
  if (unit >= 0xDC00 || i + 1 >= length) return -1;
  unsigned low = text[i + 1];
  if (low < 0xDC00 || low > 0xDFFF) return -1;
  *used = 2;
  return 0x10000 + (((long)unit - 0xD800) << 10) + (low - 0xDC00);
}

/* Writes the UTF-8 bytes of c at out (when not null); returns their count. */
static int encode_utf8(long c, char *out) {
  unsigned char bytes[4];
  int n;
  if (c < 0x80) {
    bytes[0] = (unsigned char)c, n = 1;
  } else if (c < 0x800) {
    bytes[0] = (unsigned char)(0xC0 | (c >> 6)), n = 2;
  } else if (c < 0x10000) {
    bytes[0] = (unsigned char)(0xE0 | (c >> 12)), n = 3;
  } else {
    bytes[0] = (unsigned char)(0xF0 | (c >> 18)), n = 4;
  }
  for (int i = 1; i < n; i++) bytes[i] = (unsigned char)(0x80 | ((c >> (6 * (n - 1 - i))) & 0x3F));
  if (out)
    for (int i = 0; i < n; i++) out[i] = (char)bytes[i];
  return n;
}

int utf16_to_utf8(const char16_t *text, size_t length, char *out, size_t size,
                  size_t *needed) {
  size_t n = 0;
  bool fits = true;
  for (size_t i = 0; i < length;) {
    int used = 0;
    long c = decode_utf16(text, length, i, &used);
    if (c < 0) return failed(out, size, UTF_INVALID);
    int bytes = encode_utf8(c, nullptr);
    if (n + bytes + 1 > size) fits = false;
    if (fits) encode_utf8(c, out + n);
    n += bytes;
    i += used;
  }
  if (needed) *needed = n;
  if (!out && size == 0) return UTF_OK;
  if (!fits || n + 1 > size) return failed(out, size, UTF_TOO_LONG);
  out[n] = '\0';
  return UTF_OK;
}

size_t utf16_length(const char16_t *text) {
  size_t n = 0;
  while (text[n]) n++;
  return n;
}

const char *utf_status_text(int status) {
  switch (status) {
    case UTF_OK: return "The text was converted.";
    case UTF_INVALID: return "The text is not valid UTF-8 or UTF-16.";
    case UTF_TOO_LONG: return "The text does not fit its buffer once converted.";
    default: return "Unknown conversion status.";
  }
}
