/*
** A reader of INF files for systems without the Windows setup library:
** whether an INF opens, its sections, lines and line texts, read the way
** the setup library reads them. The POSIX stand-in opens INF files
** through it; tests compare it with the real library line by line, and
** the Wine stage compares it with the real library on a few thousand
** generated files.
**
** The rules, each as the setup library has it:
**
**   class                behaviour                        why it matters
**   -------------------  -------------------------------  ------------------------------
**   encoding             UTF-16 LE with FF FE, UTF-8      Windows' own INF files are
**                        with EF BB BF, else the ANSI     UTF-16; texts come out UTF-8
**                        code page (Windows-1252)
**   end of file          the bytes' end or Ctrl-Z (1A)    DOS-era files end in 1A
**   line ends            LF only; a lone CR is a blank    CR LF ends a line, CR alone
**                        inside a line, kept between      does not
**                        other characters
**   blanks               tab, VT, FF, CR, space, NBSP     blanks are cut from field ends
**                        and the other Unicode spaces
**   comments             ';' outside quotes to the end    a ';' inside quotes is text
**                        of the line
**   sections             "[name]": the name exactly as    "[ Version ]" is not
**                        written (blanks kept), matched   [Version]; sections of one
**                        ignoring case; the rest of the   name read as one
**                        header line ignored
**   section errors       no ']' on the line, a name over  the file does not open
**                        255 characters, or a line
**                        before the first section
**   continuation         '\' (and blanks, more '\' or a   "Po \" then "  rts" is
**                        comment after it) ending a line  "Ports": blanks before the
**                        joins the next one, blanks at    '\' and at the start of the
**                        its start dropped; a '\' before  next line are dropped
**                        other text is text
**   key                  the text before the first '='    "k,l=m" has no key
**                        when no ',' comes before it;
**                        a line of one field and no key
**                        is its own key when looked up
**   fields               split at ',' outside quotes,     at most 511 characters each;
**                        blanks at both ends dropped,     a line has no length limit
**                        cut to 511 characters
**   quotes               removed; "" inside quotes is     blanks inside quotes are kept;
**                        one '"'; a quote open at the     a quote never spans lines
**                        line end ends there
**   NUL                  read as a blank-looking ' '      (the text stays whole)
**   line text            the fields after the key,        what SetupGetLineText gives
**                        joined by ','
**   %key%                the first field of the key's     "P=Tolvex, Inc." gives
**                        [Strings] line (ASCII and Latin  "Tolvex"; no substitution
**                        letters' case ignored), else a   inside that value; %% is '%'
**                        numbered folder, else as written
**   numbered folders     a decimal number (blanks and a   -1, 0 and 65535: nothing;
**                        sign before it allowed):         01: the INF's own folder;
**                        system folders of C:\windows     32768 and up: as written;
**                        (see dirids in inf_text.cpp)     numbers without a folder:
**                                                         C:\windows\system32\unknown
**   Signature            the first line of [Version]      "$Windows 98$" then a good
**                        keyed Signature (case ignored)   one fails; extra fields or a
**                        decides; its first field must    quoted key are fine
**                        be "$Windows NT$", "$Chicago$"
**                        or "$Windows 95$", case ignored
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
