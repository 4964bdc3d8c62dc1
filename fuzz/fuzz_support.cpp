/*
** Helpers shared by the fuzz targets (see fuzz_support.h). They run in
** the fuzzing harness only, never in the installer, so they use the C
** library and std::filesystem directly.
*/
#include "fuzz_support.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace {

std::vector<std::string> scratch_folders;

void remove_scratch_folders(void) {
  for (const std::string &folder : scratch_folders) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
}

/* $TMPDIR, else the memory file system when there is one (the targets
** write files on every input, several times faster there), else /tmp. */
std::string scratch_base(void) {
  const char *tmp = getenv("TMPDIR");
  if (tmp && *tmp) return tmp;
  if (access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
  return "/tmp";
}

}  // namespace

std::string fuzz_scratch_folder(const char *target) {
  std::string pattern = scratch_base() + "/tolvex-fuzz-" + target + "-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) fuzz_fail("cannot create a scratch folder %s", pattern.c_str());
  if (scratch_folders.empty()) atexit(remove_scratch_folders);
  scratch_folders.push_back(name.data());
  return std::string(name.data()) + "/";
}

void fuzz_write_file(const std::string &path, const void *data, size_t n) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) fuzz_fail("cannot open %s for writing", path.c_str());
  bool ok = fwrite(data, 1, n, f) == n;
  if (fclose(f) != 0 || !ok) fuzz_fail("cannot write %s", path.c_str());
}

bool fuzz_read_file(const std::string &path, std::string *out) {
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return false;
  out->clear();
  char piece[4096];
  size_t got;
  while ((got = fread(piece, 1, sizeof piece, f)) > 0) out->append(piece, got);
  bool ok = !ferror(f);
  fclose(f);
  return ok;
}

bool fuzz_exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

void fuzz_make_dir(const std::string &path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) fuzz_fail("cannot create %s: %s", path.c_str(), ec.message().c_str());
}

void fuzz_fail(const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  fputs("fuzz check failed: ", stderr);
  vfprintf(stderr, fmt, args);
  fputc('\n', stderr);
  va_end(args);
  abort();
}
