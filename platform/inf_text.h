/*
** A reader of INF files for systems without the Windows setup library:
** whether an INF opens, its sections, lines and line texts, read the way
** the setup library reads them. The POSIX stand-in opens INF files
** through it; tests compare it with the real library line by line, and
** the Wine stage compares it with the real library on a few thousand
** generated files.
**
** The rules, each as the setup library has it (found by reading
** generated files with it under Wine; the Wine stage checks them):
**
**   class               behaviour                         why it matters
**   ------------------  --------------------------------  ----------------------------
**   encoding            UTF-16 LE after FF FE (in a file  Windows' own INF files are
**                       of even size), UTF-8 after EF BB  UTF-16; texts come out as
**                       BF (in a longer file), else       UTF-8; an ill-formed UTF-8
**                       Windows-1252                      sequence is one U+FFFD
**   empty file          does not open (1006)              it cannot be mapped
**   end of file         the bytes' end or Ctrl-Z (1A)     DOS-era files end in 1A
**   line ends           LF only; a CR alone is a blank,   CR LF ends a line, CR alone
**                       kept between other characters     does not; a quote left open
**                       and inside quotes                 keeps the CR of its CR LF
**   blanks              tab, VT, FF, CR, space, NBSP and  cut from field ends
**                       the other Unicode spaces
**   NUL                 read as a space                   the text stays whole
**   comments            ';' outside quotes, to the line   a ';' inside quotes is text
**                       end
**   sections            "[name]": the name as written     "[ Version ]" is not
**                       (blanks kept, 255 at most),       [Version]; sections of one
**                       matched ignoring ASCII case; the  name read as one
**                       rest of the header line ignored
**   section errors      no ']' on the line, or a name     the file does not open
**                       over 255 characters
**   text before the     passed over a character at a      a '[' in it starts a
**   first section       time; an error only in a file     section
**                       without [Strings]
**   continuation        '' ending a line (blanks, more   "Po " then "  rts" is
**                       '' or a comment may follow)      "Ports"; a '' before other
**                       joins the next line; the blanks   text is text
**                       before it and at the next line's
**                       start are dropped
**   key                 the text before the first '='     "k,l=m" has no key; a line
**                       when no ',' comes before it       of one field is its own key
**                                                         when looked up by key
**   fields              split at ',' outside quotes,      a line has no length limit
**                       blanks at both ends dropped, cut
**                       to 511 UTF-16 units
**   quotes              removed; "" inside quotes is one  blanks inside quotes stay;
**                       '"'; a quote open at the line     a quote never spans lines
**                       end ends there
**   line text           the fields after the key, joined  what SetupGetLineText gives
**                       by ','
**   %key%               the first field of the first      "P=Tolvex, Inc." gives
**                       [Strings] line of that key (ASCII "Tolvex"; nothing replaced
**                       case ignored), else a numbered    in that value; %% is '%';
**                       folder, else as written; a field  an unknown key stays
**                       so replaced has at most 4,097
**                       units
**   numbered folders    a decimal number (blanks and a    -1, 0, 65535: nothing;
**                       sign may lead): the folders of a  01: the INF's own folder;
**                       system in C:\windows; a '\' after 32768 up: as written; no
**                       one takes the place of one        folder: C:\windows\system32
**                       ending it                         \unknown
**   Signature           the first line of [Version] whose "$Windows 98$" then a good
**                       key is Signature (case ignored)   one fails; extra fields or a
**                       decides: its first field must be  quoted key are fine
**                       "$Windows NT$", "$Chicago$" or
**                       "$Windows 95$" (case ignored)
**
** A line is named by its offset in the bytes; nothing is allocated, and
** no read goes past size bytes.
*/
#ifndef TOLVEX_INF_TEXT_H
#define TOLVEX_INF_TEXT_H

#include <stddef.h>

/* The longest field, in UTF-16 units; longer ones are cut there. */
enum { INF_FIELD_SIZE = 511 };

/* The bytes of one INF file and the folder it lies in, as the system
** names it (ending in its separator; "" when unknown), which %01% gives. */
struct InfText {
  const char *data;
  size_t size;
  const char *folder;
};

/* 0 when the bytes open as an INF of the Windows NT style, else the setup
** library's code for why not (1006 an empty file, 0xE0000000 text before
** the first section in a file without [Strings],
** 0xE0000001 a section header without ']', 0xE0000002 a section name too
** long, 0xE0000100 no valid Signature in [Version]). */
unsigned long inf_open_error(const InfText *inf);

/* Offset of the first line of the named section, -1 when it has none. */
long inf_first_line(const InfText *inf, const char *section);

/* Offset of the line after the one at line in the same section, -1 after
** the section's last line. */
long inf_next_line(const InfText *inf, const char *section, long line);

/* Renders the text of the line at offset line, in UTF-8, into text
** (text_size bytes, NUL-terminated). needed gets the size the text
** requires, its NUL included. -1 (text untouched) when it does not fit. */
int inf_line_text(const InfText *inf, long line, char *text, size_t text_size, size_t *needed);

/* The texts of every line of a section, each followed by '\n', into out.
** Returns the number of lines, -1 when they do not fit in out_size. */
int inf_section_texts(const InfText *inf, const char *section, char *out, size_t out_size);

#endif
