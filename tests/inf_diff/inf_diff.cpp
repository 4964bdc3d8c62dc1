/*
** inf_diff <folder> <count> <windows-folder> <probe-report> <keep-folder>:
** the stand-in's side of the INF differential run. Reads the generated
** files <folder>/00000.inf ... with the stand-in's INF reader (inf_text),
** writes the same report as the Windows probe (inf_report.h) and compares
** the two file by file. <windows-folder> is the folder as the probe named
** it (what %01% gives there). A file that reads differently, in whether
** it opens or in any text, is copied into <keep-folder> beside both
** reports of it (<name>.windows.txt, <name>.stand-in.txt); files that fail
** to open on both sides with different codes are counted apart and do
** not fail the run. Prints the figures per class of classes.txt; exits 1
** on any difference.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "inf_report.h"
#include "inf_text.h"

namespace {

bool read_file(const std::string &path, std::string *bytes) {
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[65536];
  size_t n;
  bytes->clear();
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes->append(buf, n);
  bool ok = !ferror(f);
  fclose(f);
  return ok;
}

bool write_file(const std::string &path, const std::string &bytes) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

std::string stand_in_record(const std::string &name, const std::string &bytes,
                            const std::string &folder) {
  std::string out;
  inf_report_file(&out, name);
  InfText inf = {bytes.data(), bytes.size(), folder.c_str()};
  unsigned long error = inf_open_error(&inf);
  inf_report_open(&out, error);
  if (error != 0) return out;
  std::vector<char> text;
  for (int s = 0; s < inf_report_section_count; s++) {
    const char *section = inf_report_sections[s];
    inf_report_section(&out, section);
    for (long at = inf_first_line(&inf, section); at >= 0; at = inf_next_line(&inf, section, at)) {
      size_t needed = 0;
      inf_line_text(&inf, at, nullptr, 0, &needed);
      text.resize(needed);
      if (inf_line_text(&inf, at, text.data(), text.size(), &needed) != 0) {
        out += "|(no text)\n";
        continue;
      }
      inf_report_text(&out, text.data(), needed - 1);
    }
  }
  return out;
}

/* The probe's report cut into records by file name. */
std::map<std::string, std::string> records_of(const std::string &report) {
  std::map<std::string, std::string> records;
  size_t at = 0;
  while (at < report.size()) {
    size_t next = report.find("\n@ ", at);
    next = next == std::string::npos ? report.size() : next + 1;
    std::string record = report.substr(at, next - at);
    size_t end = record.find('\n');
    if (record.compare(0, 2, "@ ") == 0 && end != std::string::npos)
      records[record.substr(2, end - 2)] = record;
    at = next;
  }
  return records;
}

std::string open_line(const std::string &record) {
  size_t start = record.find('\n') + 1;
  return record.substr(start, record.find('\n', start) - start);
}

bool only_codes_differ(const std::string &a, const std::string &b) {
  std::string oa = open_line(a), ob = open_line(b);
  return oa != ob && oa.compare(0, 11, "open failed") == 0 && ob.compare(0, 11, "open failed") == 0;
}

/* The first line where two records part. */
void show_difference(const std::string &name, const std::string &windows,
                     const std::string &stand_in) {
  size_t a = 0, b = 0;
  for (;;) {
    size_t ea = windows.find('\n', a), eb = stand_in.find('\n', b);
    std::string la = ea == std::string::npos ? "" : windows.substr(a, ea - a);
    std::string lb = eb == std::string::npos ? "" : stand_in.substr(b, eb - b);
    if (la != lb) {
      fprintf(stderr, "inf_diff: %s:\n  Windows:  %.300s\n  stand-in: %.300s\n", name.c_str(),
              la.c_str(), lb.c_str());
      return;
    }
    if (ea == std::string::npos) return;
    a = ea + 1;
    b = eb + 1;
  }
}

struct Counts {
  int files = 0, differ = 0;
};

}  // namespace

int main(int argc, char **argv) {
  if (argc != 6) {
    fprintf(stderr, "usage: inf_diff <folder> <count> <windows-folder> <probe-report> <keep-folder>\n");
    return 2;
  }
  std::string folder = argv[1], windows_folder = std::string(argv[3]) + "\\", keep = argv[5];
  int count = atoi(argv[2]);
  std::string report, manifest;
  if (!read_file(argv[4], &report)) {
    fprintf(stderr, "inf_diff: cannot read the probe's report %s\n", argv[4]);
    return 1;
  }
  read_file(folder + "/classes.txt", &manifest);
  std::map<std::string, std::string> windows = records_of(report), classes = {};
  for (size_t at = 0; at < manifest.size();) {
    size_t end = manifest.find('\n', at), space = manifest.find(' ', at);
    if (end == std::string::npos || space > end) break;
    classes[manifest.substr(at, space - at)] = manifest.substr(space + 1, end - space - 1);
    at = end + 1;
  }
  std::map<std::string, Counts> per_class;
  std::map<std::string, int> code_pairs;
  int differ = 0, shown = 0;
  for (int i = 0; i < count; i++) {
    std::string name = inf_report_file_name(i), bytes;
    if (!read_file(folder + "/" + name, &bytes)) {
      fprintf(stderr, "inf_diff: cannot read %s/%s\n", folder.c_str(), name.c_str());
      return 1;
    }
    std::string mine = stand_in_record(name, bytes, windows_folder);
    const std::string &theirs = windows[name];
    bool same = mine == theirs;
    if (!same && only_codes_differ(theirs, mine)) {
      code_pairs["Windows " + open_line(theirs).substr(12) + ", stand-in " + open_line(mine).substr(12)]++;
      same = true;
    }
    std::string list = classes.count(name) ? classes[name] : "unknown";
    for (size_t at = 0; at <= list.size();) {
      size_t comma = list.find(',', at);
      if (comma == std::string::npos) comma = list.size();
      Counts &c = per_class[list.substr(at, comma - at)];
      c.files++;
      if (!same) c.differ++;
      at = comma + 1;
    }
    if (same) continue;
    differ++;
    if (shown++ < 10) show_difference(name + " (" + list + ")", theirs.empty() ? "(no record)\n" : theirs, mine);
    write_file(keep + "/" + name, bytes);
    write_file(keep + "/" + name + ".windows.txt", theirs);
    write_file(keep + "/" + name + ".stand-in.txt", mine);
  }
  printf("inf_diff: %d files, %d read differently (%.2f %%)\n", count, differ,
         count ? 100.0 * differ / count : 0.0);
  for (const auto &c : per_class)
    printf("inf_diff:   %-14s %5d files, %d differ\n", c.first.c_str(), c.second.files,
           c.second.differ);
  for (const auto &p : code_pairs)
    printf("inf_diff:   error codes differ (%s): %d files\n", p.first.c_str(), p.second);
  if (differ > 0) printf("inf_diff: the files that differ are kept in %s\n", keep.c_str());
  return differ > 0 ? 1 : 0;
}
