/*
** Fuzz target: any bytes as an INF file, read by the INF reader of systems
** without the setup library. Reads must stay inside the bytes (they are
** held in a heap block of exactly their size, so AddressSanitizer sees a
** read past them), every text must be NUL-terminated within its buffer,
** and a second read of the same bytes must give the same texts. The file
** is also opened through the stand-in's own INF calls, which must agree
** with the reader on the [Version] and [DeviceList] texts.
*/
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "inf_text.h"
#include "platform.h"

namespace {

const char *const kSections[] = {"Version", "DeviceList", "Strings", "Manufacturer"};
std::string folder, path;
char first[1 << 16], second[1 << 16];

/* The texts of a section through the stand-in's INF calls, each followed
** by '\n'. */
std::string platform_texts(void *inf, const char *section) {
  std::string texts;
  PlatInfLine line;
  static char text[1 << 16];
  for (int found = plat_inf_first_line(inf, section, &line); found == 0;
       found = plat_inf_next_line(&line)) {
    size_t len = 0;
    if (plat_inf_line_text(&line, text, sizeof text, &len) != 0) fuzz_fail("a line text fails");
    if (len != strlen(text)) fuzz_fail("length %zu for a text of %zu", len, strlen(text));
    texts += text;
    texts += '\n';
  }
  return texts;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  folder = fuzz_scratch_folder("inf_reader");
  path = folder + "test.inf";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<char> bytes(data, data + size);  /* exactly size bytes, no NUL after */
  InfText text = {bytes.data(), size, folder.c_str()};  /* the stand-in's %01% */
  bool win4 = inf_open_error(&text) == 0;
  for (const char *section : kSections) {
    int n1 = inf_section_texts(&text, section, first, sizeof first);
    int n2 = inf_section_texts(&text, section, second, sizeof second);
    if (n1 != n2) fuzz_fail("[%s]: %d lines, then %d", section, n1, n2);
    if (n1 < 0) continue;
    if (memchr(first, '\0', sizeof first) == nullptr) fuzz_fail("[%s]: no NUL", section);
    if (strcmp(first, second) != 0) fuzz_fail("[%s]: the texts differ on a second read", section);
    if (strcmp(section, "Version") == 0 && win4 && n1 == 0) fuzz_fail("a signature without lines");
  }
  if (size > sizeof first) return 0;
  fuzz_write_file(path, data, size);
  void *inf = plat_inf_open(path.c_str());
  if ((inf != nullptr) != win4) fuzz_fail("opened %d, signature %d", inf != nullptr, win4);
  if (!inf) return 0;
  for (const char *section : {"Version", "DeviceList"}) {
    if (inf_section_texts(&text, section, first, sizeof first) < 0) continue;
    if (platform_texts(inf, section) != first) fuzz_fail("[%s]: the stand-in disagrees", section);
  }
  plat_inf_close(inf);
  return 0;
}
