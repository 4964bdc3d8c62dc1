/*
** UTF-8 <-> UTF-16 conversion: the one place where the Windows layer turns
** the program's UTF-8 texts into the system's UTF-16 and back. Built on
** every system (it makes no system call), so its rules are tested
** everywhere. Nothing is guessed: invalid UTF-8 (overlong forms, encoded
** surrogates, values above U+10FFFF, cut sequences) and unpaired
** surrogates are refused, never replaced.
*/
#ifndef TOLVEX_UTF16_H
#define TOLVEX_UTF16_H

#include <stddef.h>

enum { UTF_OK = 0, UTF_INVALID = -1, UTF_TOO_LONG = -2 };

/* The NUL-terminated UTF-8 text into out, NUL-terminated; units counts
** 16-bit units, the NUL included. A UTF-8 text never needs more units
** than it has bytes. */
int utf8_to_utf16(const char *text, char16_t *out, size_t units);

/* length units of UTF-16 (NULs among them are converted like any other
** character, so a list of strings converts whole) into out, followed by
** one NUL; size counts bytes, that NUL included. *needed (when not null)
** gets the bytes the conversion takes without the added NUL, also when
** it does not fit; with out null and size 0 only *needed is set. One
** unit can take three bytes. */
int utf16_to_utf8(const char16_t *text, size_t length, char *out, size_t size,
                  size_t *needed);

/* The number of units before the first NUL. */
size_t utf16_length(const char16_t *text);

/* A sentence saying what a status of these functions means. */
const char *utf_status_text(int status);

#endif
