/*
** Fuzz target: any bytes as the IDE's existing boards.txt, merged with the
** release's list. The merge must succeed, leave no temporary file beside
** the list, and write exactly what a small model of the rule gives:
**
**   - a UTF-8 byte order mark at the very start stays first;
**   - after it, a line is its text up to the first CR or LF plus its end
**     (CR LF, LF, CR, or nothing at the end of the file); it goes when its
**     text begins with "tolvex" or "#tolvex", otherwise it stays as it is;
**   - when what stays ends with the payload's own lines that stay by the
**     same rule (its comments, blank and menu lines, all of them in
**     order), an earlier merge appended them: they go too;
**   - when what stays ends inside a line, that line gets the end the
**     file's first line has (CR LF, else LF);
**   - the payload's list follows.
**
** The model is written from the rule, not from the merge's code.
*/
#include <stdint.h>
#include <string.h>

#include <string>

#include "core.h"
#include "fuzz_support.h"
#include "install_int.h"

namespace {

const char kRelease[] = "1.0-rc2";
const std::string kMark = "\xEF\xBB\xBF";

std::string arduino, list, temp, payload;
int entry = -1;

bool starts_with(const std::string &s, size_t at, const std::string &prefix) {
  return s.compare(at, prefix.size(), prefix) == 0;
}

/* End of the line that starts at at: one past its terminator. */
size_t line_end(const std::string &s, size_t at, size_t *text_end) {
  size_t stop = s.find_first_of("\r\n", at);
  if (stop == std::string::npos) {
    *text_end = s.size();
    return s.size();
  }
  *text_end = stop;
  if (s[stop] == '\r' && stop + 1 < s.size() && s[stop + 1] == '\n') return stop + 2;
  return stop + 1;
}

/* The lines of s after its byte order mark that are not the family's. */
std::string other_lines(const std::string &s) {
  std::string out;
  size_t at = starts_with(s, 0, kMark) ? kMark.size() : 0;
  while (at < s.size()) {
    size_t text_end, next = line_end(s, at, &text_end);
    std::string text = s.substr(at, text_end - at);
    if (!starts_with(text, 0, "tolvex") && !starts_with(text, 0, "#tolvex"))
      out += s.substr(at, next - at);
    at = next;
  }
  return out;
}

std::string model_merge(const std::string &old) {
  size_t mark = starts_with(old, 0, kMark) ? kMark.size() : 0;
  std::string kept = other_lines(old), appended = other_lines(payload);
  if (!appended.empty() && kept.size() >= appended.size() &&
      kept.compare(kept.size() - appended.size(), appended.size(), appended) == 0)
    kept.resize(kept.size() - appended.size());
  std::string out = old.substr(0, mark) + kept;
  if (out.size() > mark && out.back() != '\n' && out.back() != '\r') {
    size_t first_stop = old.find_first_of("\r\n");
    bool crlf = first_stop != std::string::npos && old[first_stop] == '\r' &&
                first_stop + 1 < old.size() && old[first_stop + 1] == '\n';
    out += crlf ? "\r\n" : "\n";
  }
  return out + payload;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  arduino = fuzz_scratch_folder("boards_merge");
  strcpy(version_prefix, kRelease);
  version_prefix_len = (int)strlen(kRelease);
  entry = payload_find("1.0-rc2/boards.txt");
  if (entry < 0) fuzz_fail("the payload has no 1.0-rc2/boards.txt");
  payload.assign((const char *)payload_data[entry], payload_size[entry]);
  fuzz_make_dir(arduino + "hardware/tolvex/");
  list = arduino + "hardware/tolvex/boards.txt";
  temp = arduino + "hardware/tolvex/" TEMP_NAME;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string old((const char *)data, size);
  fuzz_write_file(list, data, size);
  if (merge_boards_txt(arduino.c_str(), entry) != 0)
    fuzz_fail("the merge failed: %s", last_error_text);
  std::string got;
  if (!fuzz_read_file(list, &got)) fuzz_fail("the merged list cannot be read");
  if (fuzz_exists(temp)) fuzz_fail("the temporary file stayed behind");
  std::string want = model_merge(old);
  if (got != want) {
    size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) at++;
    fuzz_fail("merged list differs from the model at byte %zu (%zu bytes, model %zu)", at,
              got.size(), want.size());
  }
  return 0;
}
