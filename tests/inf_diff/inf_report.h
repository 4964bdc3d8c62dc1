/*
** The report of the INF differential run: for each INF file its name,
** whether it opens (the system's code when not) and the texts of a fixed
** list of sections. The Windows probe (the real setup library) and the
** stand-in's side (inf_text) write it with these same functions, so that
** the two reports of one set of files can be compared byte for byte.
*/
#ifndef TOLVEX_INF_REPORT_H
#define TOLVEX_INF_REPORT_H

#include <stddef.h>

#include <string>

/* The sections whose texts are reported, in this order. */
extern const char *const inf_report_sections[];
extern const int inf_report_section_count;

/* The name of the idx-th generated file ("00042.inf"). */
std::string inf_report_file_name(int idx);

/* "@ name\n": starts the record of one file. */
void inf_report_file(std::string *out, const std::string &name);

/* "open ok\n", or "open failed XXXXXXXX\n" with the code in hex. */
void inf_report_open(std::string *out, unsigned long error);

/* "[section]\n" */
void inf_report_section(std::string *out, const char *section);

/* "|text\n": one line's UTF-8 text, control characters, '\' and bytes
** from 0x80 up written as \xNN so that the report stays ASCII. */
void inf_report_text(std::string *out, const char *text, size_t len);

#endif
