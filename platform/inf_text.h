/*
** A reader of INF files for systems without the Windows setup library:
** the sections, lines and line texts of an INF held in memory, rendered
** the way the setup library renders them. The POSIX stand-in opens INF
** files through it; tests compare it with the real library.
**
** The rules it follows:
**   - "[Name]" starts a section; names are matched ignoring ASCII case,
**     and sections of one name read as one;
**   - ';' starts a comment outside double quotes; a '\' ending a line
**     (before any comment) joins the next line to it;
**   - blank lines are no lines;
**   - a line's text is its fields after the first '=' outside quotes (the
**     whole line when there is none), split at ',' outside quotes, each
**     field without the blanks around it, joined again by ',';
**   - double quotes are dropped ("" inside quotes is one '"');
**   - %key% is replaced by the text of key in [Strings], or for the
**     numbered folders 10, 11, 12 and 17 by the folder (C:\windows,
**     ...\system32, ...\system32\drivers, ...\inf); %% is one '%'; an
**     unknown key stays as written.
**
** A line is named by its offset in the bytes; nothing is allocated, and
** no read goes past size bytes.
*/
#ifndef TOLVEX_INF_TEXT_H
#define TOLVEX_INF_TEXT_H

#include <stddef.h>

/* Longest line (after joining continuations) that is read whole; longer
** ones are cut there. */
enum { INF_LINE_SIZE = 4096 };

/* True when the bytes are an INF of the Windows NT style: a [Version]
** section with a Signature line of "$Windows NT$", "$Chicago$" or
** "$Windows 95$" (ASCII case ignored). */
bool inf_signature_ok(const char *data, size_t size);

/* Offset of the first line of the named section, -1 when it has none. */
long inf_first_line(const char *data, size_t size, const char *section);

/* Offset of the line after the one at line in the same section, -1 after
** the section's last line. */
long inf_next_line(const char *data, size_t size, const char *section, long line);

/* Renders the text of the line at offset line into text (text_size bytes,
** NUL-terminated). needed gets the size the text requires, its NUL
** included. -1 (text untouched) when it does not fit. */
int inf_line_text(const char *data, size_t size, long line, char *text, size_t text_size,
                  size_t *needed);

/* The texts of every line of a section, each followed by '\n', into out.
** Returns the number of lines, -1 when they do not fit in out_size. */
int inf_section_texts(const char *data, size_t size, const char *section, char *out,
                      size_t out_size);

#endif
