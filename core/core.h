/*
** Core services shared by every subsystem of the installer:
**
**   - the payload table, generated at build time from the payload tree;
**   - the message buffer through which failures reach the pages;
**   - the detected release name (written only by version detection);
**   - bounded string helpers and the folder walk used for paths.
**
** png_image, a toolkit image decoded from one payload entry, is declared
** in png_image.h and built as a library of its own (tolvex_png_image), so
** that only the interface links the toolkit and libpng.
** Everything works on 8-bit NUL-terminated strings in fixed buffers.
** Nothing here allocates and nothing fails: limits
** are met by cutting text. Functions that hand out a static buffer give
** the live buffer; callers use it at once and never keep it.
*/
#ifndef TOLVEX_CORE_H
#define TOLVEX_CORE_H

#include <stddef.h>
#include <stdint.h>


/* ---- payload table (generated) ------------------------------------ */

/* Number of entries; every bound on a payload index derives from it. */
extern const int PAYLOAD_COUNT;
extern const char *const payload_name[];
extern const uint32_t payload_size[];
extern const unsigned char *const payload_data[];

/* Index of the entry named exactly name, or -1. */
int payload_find(const char *name);

/* ---- shared buffers ------------------------------------------------ */

enum { ERROR_TEXT_SIZE = 512, VERSION_PREFIX_SIZE = 64, CONCAT_SIZE = 4096,
       PATH_SIZE = 260 };

extern char last_error_text[ERROR_TEXT_SIZE];
extern char version_prefix[VERSION_PREFIX_SIZE];
extern int version_prefix_len;
extern char concat_buffer[CONCAT_SIZE];

/* Formats into last_error_text, cut at ERROR_TEXT_SIZE - 1 bytes, and
** there at the last whole UTF-8 character (texts are UTF-8; a Cyrillic
** character takes two bytes, a CJK one three). fmt is always one of the
** installer's own literals. */
void set_error(const char *fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
const char *get_error_text(void);
const char *get_version_prefix(void);

/* ---- bounded text and name helpers --------------------------------- */

/* Sizes count bytes; a text cut to fit ends at its last whole UTF-8
** character, never inside one. */
void append_bounded(char *dst, int size, const char *src);
char *copy_bounded(char *dst, size_t size, const char *src);
/* Drops what a cut left of a UTF-8 character at the end of text. */
void drop_cut_character(char *text);
const char *skip_prefix(const char *text, const char *prefix);
bool ends_with(const char *text, const char *suffix);
/* True when the n bytes at a equal the string b, ASCII letter case
** ignored (names the system compares that way: INF files, device ids). */
bool equal_ignoring_case(const char *a, size_t n, const char *b);
bool has_version_prefix(const char *name);
const char *concat_shared(const char *a, const char *b);

/* ---- folder paths -------------------------------------------------- */

/* Cuts a folder path back to its parent, keeping the separator; '/' and
** '\' both separate. The parent of a single component is "". */
void trim_to_parent(char *path);
/* True when path is a folder that can be opened for listing. */
bool dir_exists(const char *path);

#endif
