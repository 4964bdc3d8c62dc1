/*
** The report format of the INF differential run (see inf_report.h).
*/
#include <stdio.h>

#include "inf_report.h"

const char *const inf_report_sections[] = {"Version", "Strings", "DeviceList", "S", " Version "};
// Must equal the number of entries above: the header declares the array without a size, so callers
// loop up to this count.
const int inf_report_section_count = 5;

std::string inf_report_file_name(int idx) {
  char name[32];
  // Five digits are a minimum width: 42 gives 00042.inf, 123456 gives 123456.inf.
  snprintf(name, sizeof name, "%05d.inf", idx);
  return name;
}

void inf_report_file(std::string *out, const std::string &name) { *out += "@ " + name + "\n"; }

void inf_report_open(std::string *out, unsigned long error) {
  char line[64];
  if (error == 0) snprintf(line, sizeof line, "open ok\n");
  else snprintf(line, sizeof line, "open failed %08lX\n", error);
  *out += line;
}

void inf_report_section(std::string *out, const char *section) {
  *out += "[";
  *out += section;
  *out += "]\n";
}

void inf_report_text(std::string *out, const char *text, size_t len) {
  *out += '|';
  for (size_t i = 0; i < len; i++) {
    // Where char is signed, byte 0xC3 would otherwise reach %02X sign-extended, as FFFFFFC3.
    unsigned char c = (unsigned char)text[i];
    // Escaping the backslash too keeps a literal \x41 in the text, written \x5Cx41, distinct from
    // an escaped byte.
    if (c < 0x20 || c == 0x7F || c == '\\' || c >= 0x80) {
      char esc[8];
      snprintf(esc, sizeof esc, "\\x%02X", c);
      *out += esc;
    } else {
      *out += (char)c;
    }
  }
  *out += '\n';
}
