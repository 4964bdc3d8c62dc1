/*
** Support code of the tests and benchmarks, portable between the POSIX
** build and the Windows build (whose tests run under Wine): fresh
** temporary folders below the system's temporary folder (TMPDIR on
** POSIX, TMP or TEMP on Windows), environment variables, whole files and
** trees, and re-running this test program on one case of itself.
**
** Paths given back use '/' as separator on both systems and never end
** with one.
*/
#ifndef TOLVEX_TEST_SUPPORT_H
#define TOLVEX_TEST_SUPPORT_H

#include <stdio.h>

#include <filesystem>
#include <string>

/* Marks a test that cannot run on Windows: it is reported there as
** skipped, by name, with the reason. */
#ifdef _WIN32
#define SKIP_ON_WINDOWS(reason) GTEST_SKIP() << "not on Windows: " << reason
#else
#define SKIP_ON_WINDOWS(reason) \
  do {                          \
  } while (0)
#endif

namespace support {

/* The tests' paths are UTF-8, as the program's: the C++ library's path for
** one, and the UTF-8 text of a path (on Windows, std::filesystem reads a
** narrow string in the ANSI code page). */
std::filesystem::path u8(const std::string &path);
std::string utf8(const std::filesystem::path &path);

/* A new, empty folder below the temporary folder (the one the process had
** at the first call, so that a test may point TMPDIR at a folder of its
** own), named after hint. The program ends with a message when none can
** be made. */
std::string make_temp_folder(const std::string &hint);

/* A fresh temporary folder, removed with everything in it at the end. */
class TempFolder {
public:
  explicit TempFolder(const std::string &hint = "tolvex") : path(make_temp_folder(hint)) {}
  ~TempFolder();
  TempFolder(const TempFolder &) = delete;
  TempFolder &operator=(const TempFolder &) = delete;
  /* path + "/" + relative */
  std::string operator/(const std::string &relative) const { return path + "/" + relative; }
  const std::string path;
};

/* Removes path and everything below it (a link itself, never what it
** points to); true when nothing is left there. */
bool remove_tree(const std::string &path);
/* Copies the folder from, with everything below it, to the new folder to;
** true on success. */
bool copy_tree(const std::string &from, const std::string &to);

/* Makes a symbolic link at link to target, to a folder when folder is
** true (Windows tells the two apart). Windows allows links only with a
** privilege that a test run may lack: false when the system refuses. */
bool make_link(const std::string &target, const std::string &link, bool folder = false);

/* Makes the link or ends the test: skipped on Windows when the system
** refuses it (saying so), failed elsewhere. */
#define MAKE_LINK_OR_SKIP(target, link, folder)                                          \
  do {                                                                                    \
    if (!support::make_link(target, link, folder)) {                                     \
      SKIP_ON_WINDOWS("the system made no symbolic link (Windows needs a privilege or " \
                      "developer mode; Wine's call makes none)");                         \
      FAIL() << "cannot make the link " << (link);                                       \
    }                                                                                     \
  } while (0)

/* The same for one case of a table of cases, in a loop: on Windows the
** case is named in a note as not run, and the loop goes on with the next
** (the test itself ran its other cases). */
#define MAKE_LINK_OR_NEXT_CASE(target, link, folder, case_name)      \
  if (!support::make_link(target, link, folder)) {                   \
    if (support::note_case_without_link(case_name)) continue;        \
    FAIL() << "cannot make the link " << (link);                     \
  }
/* On Windows, says that the case needs a link the system did not make
** and gives true; elsewhere false (there a link must be made). */
bool note_case_without_link(const std::string &case_name);

/* Flushes an open file, or a folder (its entries: a rename in it), to the
** disk; true on success (a folder on Windows: nothing to do). */
bool sync_file(FILE *f);
bool sync_folder(const std::string &path);

/* A named pipe (FIFO) at path; false where the system has none (Windows). */
bool make_fifo(const std::string &path);

/* The effective group and user ids of this process; -1 where there are
** none (Windows). */
long process_group_id(void);
long process_user_id(void);
/* Gives the file at path the group gid (a process may give its own groups;
** root any); false when the system refuses or has none. */
bool set_file_group(const std::string &path, long gid);

/* Limits the size of any file this process writes to bytes (POSIX: a
** write past it ends the process with SIGXFSZ, as a kill half-way through
** a write would); false where the system has no such limit. */
bool limit_file_size(long long bytes);

/* The whole file; "" with *ok false when it cannot be read. */
std::string read_file(const std::string &path, bool *ok = nullptr);
/* Writes bytes as the whole file, making the folders above it. */
bool write_file(const std::string &path, const std::string &bytes);

/* Environment variables of this process. */
void set_env(const char *name, const std::string &value);
void unset_env(const char *name);
/* false when the variable is not set. */
bool get_env(const char *name, std::string *value);

/* Saves a variable and puts it back (set or unset) when it goes out of
** scope. */
class SavedEnv {
public:
  explicit SavedEnv(const char *name);
  ~SavedEnv();
  SavedEnv(const SavedEnv &) = delete;
  SavedEnv &operator=(const SavedEnv &) = delete;

private:
  const char *name_;
  bool was_set_;
  std::string value_;
};

/* Quotes one argument for the command interpreter std::system and
** run_command use (sh on POSIX, cmd.exe on Windows). */
std::string quote_arg(const std::string &s);

/* path with the system's own separator ('\\' on Windows), as a
** command interpreter wants a program's path. */
std::string native_path(const std::string &path);

/* Runs a command through the command interpreter; its exit status (-1
** when it could not be run), with what it writes to its standard output
** in *output when output is not null. */
int run_command(const std::string &command, std::string *output = nullptr);

/* Runs this test program again, on the one test named by filter, with
** the variable case_variable set to case_value in its environment; the
** exit status of that run, or -1 when it could not be started or never
** reached its case. The variable tells the test it is the run that does
** the work; that run calls reached_case() just before the work that is
** to end it, so that a run that selected no test or ended early cannot
** pass for one that worked. */
int run_this_test(const std::string &filter, const char *case_variable,
                  const std::string &case_value);
void reached_case(void);

/* run_this_test on the test now running. */
int run_current_test(const char *case_variable, const std::string &case_value);

/* The case this run was started for (case_variable's value); "" in the
** first run, which starts the others. */
std::string this_run_case(const char *case_variable);

}  // namespace support

#endif
