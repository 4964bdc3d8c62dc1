/*
** The portable support code of the tests (see test_support.h). The C and
** C++ libraries serve both systems; where they differ (environment, exit
** status, links) the two ways are side by side here, so that test files
** need neither.
*/
#include "test_support.h"

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h> /* links: CreateSymbolicLinkW */
#include <io.h>      /* _commit */
#else
#include <fcntl.h>
#include <unistd.h>
#include <sys/resource.h> /* the file size limit */
#include <sys/stat.h>     /* mkfifo */
#include <sys/wait.h>     /* the exit status that system() gives back */
#endif

namespace fs = std::filesystem;

namespace support {

fs::path u8(const std::string &path) { return fs::u8path(path); }

std::string utf8(const fs::path &path) { return path.generic_u8string(); }

/* The system's temporary folder as it was at the first call: tests point
** TMPDIR at folders of their own, which do not outlive them. */
static const fs::path &temp_base(void) {
  static fs::path base;
  if (base.empty()) {
    std::error_code ec;
    base = fs::temp_directory_path(ec);
    if (ec) {
      fprintf(stderr, "no temporary folder: %s\n", ec.message().c_str());
      exit(1);
    }
  }
  return base;
}

std::string make_temp_folder(const std::string &hint) {
  std::error_code ec;
  const fs::path &base = temp_base();
  static std::random_device seed;
  static std::mt19937 names(seed());
  for (int attempt = 0; attempt < 100; attempt++) {
    char unique[32];
    snprintf(unique, sizeof unique, "-%08x", (unsigned)names());
    fs::path dir = base / (hint + unique);
    /* false when the name is taken: try another */
    if (fs::create_directory(dir, ec) && !ec) return utf8(dir);
  }
  fprintf(stderr, "cannot make a temporary folder below %s\n", base.string().c_str());
  exit(1);
}

TempFolder::~TempFolder() { remove_tree(path); }

bool remove_tree(const std::string &path) {
  std::error_code ec;
  fs::remove_all(u8(path), ec);
  return !ec && !fs::exists(fs::symlink_status(u8(path), ec));
}

bool copy_tree(const std::string &from, const std::string &to) {
  std::error_code ec;
  fs::copy(u8(from), u8(to), fs::copy_options::recursive, ec);
  return !ec;
}

#ifdef _WIN32
/* MinGW's std::filesystem makes no links; the system call does, given the
** privilege or developer mode. Wine's answers success and makes nothing,
** so the link is looked for afterwards. */
bool make_link(const std::string &target, const std::string &link, bool folder) {
  DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  if (folder) flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
  std::wstring from = u8(link).make_preferred().wstring();
  std::wstring to = u8(target).make_preferred().wstring();
  if (!CreateSymbolicLinkW(from.c_str(), to.c_str(), flags)) return false;
  DWORD attributes = GetFileAttributesW(from.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}
#else
bool make_link(const std::string &target, const std::string &link, bool folder) {
  std::error_code ec;
  if (folder)
    fs::create_directory_symlink(u8(target), u8(link), ec);
  else
    fs::create_symlink(u8(target), u8(link), ec);
  return !ec;
}
#endif

#ifdef _WIN32
bool sync_file(FILE *f) { return _commit(_fileno(f)) == 0; }
bool sync_folder(const std::string &) { return true; }
bool make_fifo(const std::string &) { return false; }
long process_group_id(void) { return -1; }
long process_user_id(void) { return -1; }
bool set_file_group(const std::string &, long) { return false; }
bool limit_file_size(long long) { return false; }
#else
bool sync_file(FILE *f) { return fsync(fileno(f)) == 0; }
bool sync_folder(const std::string &path) {
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}
bool make_fifo(const std::string &path) { return mkfifo(path.c_str(), 0600) == 0; }
long process_group_id(void) { return (long)getegid(); }
long process_user_id(void) { return (long)geteuid(); }
bool set_file_group(const std::string &path, long gid) {
  return chown(path.c_str(), (uid_t)-1, (gid_t)gid) == 0;
}
bool limit_file_size(long long bytes) {
  struct rlimit limit = {(rlim_t)bytes, (rlim_t)bytes};
  return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}
#endif

bool note_case_without_link(const std::string &case_name) {
#ifdef _WIN32
  /* not "[  SKIPPED ]": the test's other cases did run */
  printf("note: case \"%s\" not run on Windows: the system made no symbolic link\n",
         case_name.c_str());
  return true;
#else
  (void)case_name;
  return false;
#endif
}

std::string read_file(const std::string &path, bool *ok) {
  std::ifstream in(u8(path), std::ios::binary);
  std::string bytes;
  if (in.is_open())
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (ok) *ok = in.is_open() && !in.bad();
  return bytes;
}

bool write_file(const std::string &path, const std::string &bytes) {
  std::error_code ec;
  fs::path parent = u8(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);
  std::ofstream out(u8(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), (std::streamsize)bytes.size());
  out.close();
  return !out.fail();
}

void set_env(const char *name, const std::string &value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

void unset_env(const char *name) {
#ifdef _WIN32
  _putenv_s(name, ""); /* an empty value removes the variable */
#else
  unsetenv(name);
#endif
}

bool get_env(const char *name, std::string *value) {
  const char *v = getenv(name);
  if (!v) return false;
  *value = v;
  return true;
}

SavedEnv::SavedEnv(const char *name) : name_(name) { was_set_ = get_env(name, &value_); }

SavedEnv::~SavedEnv() {
  if (was_set_)
    set_env(name_, value_);
  else
    unset_env(name_);
}

/* cmd.exe hands the double quotes on to the program, whose C runtime
** takes them off again. */
std::string quote_arg(const std::string &s) {
#ifdef _WIN32
  return "\"" + s + "\"";
#else
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
#endif
}

std::string native_path(const std::string &path) {
  return fs::path(path).make_preferred().string();
}

/* A status of system() or pclose() as the program's exit status. */
static int exit_status(int status) {
  if (status == -1) return -1;
#ifdef _WIN32
  return status;
#else
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

/* cmd.exe drops the first and the last quote of a command line that
** starts with one; quoting the whole line keeps the arguments' own. */
static std::string command_line(const std::string &command) {
#ifdef _WIN32
  return "\"" + command + "\"";
#else
  return command;
#endif
}

int run_command(const std::string &command, std::string *output) {
  fflush(stdout);
  fflush(stderr);
#ifdef _WIN32
  FILE *p = _popen(command_line(command).c_str(), "rb");
#else
  FILE *p = popen(command.c_str(), "r");
#endif
  if (!p) return -1;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0)
    if (output) output->append(buf, n);
#ifdef _WIN32
  return exit_status(_pclose(p));
#else
  return exit_status(pclose(p));
#endif
}

/* The file a second run makes when it reaches its case. */
static const char REACHED_VARIABLE[] = "TOLVEX_TEST_REACHED";

int run_this_test(const std::string &filter, const char *case_variable,
                  const std::string &case_value) {
  std::vector<std::string> argv = testing::internal::GetArgvs();
  if (argv.empty()) return -1;
  TempFolder marks("tolvex-rerun");
  std::string reached = marks / "reached";
  SavedEnv saved_case(case_variable), saved_reached(REACHED_VARIABLE);
  set_env(case_variable, case_value);
  set_env(REACHED_VARIABLE, reached);
  std::string command = quote_arg(native_path(argv[0])) + " " + quote_arg("--gtest_filter=" + filter);
  fflush(stdout);
  fflush(stderr);
  int status = exit_status(system(command_line(command).c_str()));
  std::error_code ec;
  return fs::exists(reached, ec) ? status : -1;
}

int run_current_test(const char *case_variable, const std::string &case_value) {
  const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
  if (!test) return -1;
  return run_this_test(std::string(test->test_suite_name()) + "." + test->name(), case_variable,
                       case_value);
}

std::string this_run_case(const char *case_variable) {
  std::string value;
  get_env(case_variable, &value);
  return value;
}

void reached_case(void) {
  std::string reached;
  if (get_env(REACHED_VARIABLE, &reached)) write_file(reached, "");
}

}  // namespace support
