/*
** inf_probe <folder> <count>: the Windows side of the INF differential
** run. Opens the generated files <folder>\00000.inf ... with the real
** setup library (Windows NT style, as the installer opens INF files) and
** writes the report of inf_report.h to standard output: each file's open
** result and the texts of the report's sections, as UTF-8. A test
** program: it calls the setup library itself, so that what it reports is
** the library's own reading, whatever the platform layer does.
*/
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>
#include <setupapi.h>

#include <string>

#include "inf_report.h"

namespace {

std::wstring wide(const std::string &utf8) {
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring w((size_t)n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &w[0], n);
  w.resize((size_t)n - 1);
  return w;
}

std::string utf8(const wchar_t *text, int len) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text, len, nullptr, 0, nullptr, nullptr);
  std::string s((size_t)n, '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text, len, &s[0], n, nullptr, nullptr);
  return s;
}

/* A text buffer far beyond any generated line. The size query (a null
** buffer) is not used: Wine 8 then writes past the text it measured when
** %key% replacements make a field longer than 4,096 characters. */
wchar_t text[1 << 20];

void report_section(HINF inf, const char *section, std::string *out) {
  inf_report_section(out, section);
  INFCONTEXT line;
  std::wstring name = wide(section);
  for (BOOL found = SetupFindFirstLineW(inf, name.c_str(), nullptr, &line); found;
       found = SetupFindNextLine(&line, &line)) {
    DWORD needed = 0;
    if (!SetupGetLineTextW(&line, nullptr, nullptr, nullptr, text, sizeof text / sizeof text[0],
                           &needed) || needed == 0) {
      *out += "|(no text)\n";
      continue;
    }
    std::string s = utf8(text, (int)needed - 1);
    inf_report_text(out, s.data(), s.size());
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: inf_probe <folder> <count>\n");
    return 2;
  }
  _setmode(_fileno(stdout), _O_BINARY);
  int count = atoi(argv[2]);
  for (int i = 0; i < count; i++) {
    std::string name = inf_report_file_name(i), out;
    inf_report_file(&out, name);
    std::wstring path = wide(std::string(argv[1]) + "\\" + name);
    HINF inf = SetupOpenInfFileW(path.c_str(), nullptr, INF_STYLE_WIN4, nullptr);
    if (inf == INVALID_HANDLE_VALUE) {
      inf_report_open(&out, GetLastError());
    } else {
      inf_report_open(&out, 0);
      for (int s = 0; s < inf_report_section_count; s++)
        report_section(inf, inf_report_sections[s], &out);
      SetupCloseInfFile(inf);
    }
    fwrite(out.data(), 1, out.size(), stdout);
  }
  return 0;
}
