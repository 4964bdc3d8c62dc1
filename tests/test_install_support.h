/*
** Helpers shared by the tests of the file installation: temporary
** folders, file and tree snapshots, jar reading through libzip and the JDK's
** view of a jar (unzip -t), and the library page seam (the dispatcher's
** library_choice answers from selected_libraries and records every
** question).
*/
#ifndef TOLVEX_TEST_INSTALL_SUPPORT_H
#define TOLVEX_TEST_INSTALL_SUPPORT_H

#include <map>
#include <set>
#include <string>
#include <vector>

/* The library page seam. */
extern std::set<std::string> selected_libraries;
extern std::vector<std::string> library_questions;

/* A fresh folder below /tmp, removed with everything in it at the end.
** path ends with '/'. */
struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  std::string operator/(const std::string &relative) const { return path + relative; }
  std::string path;
};

std::string read_file(const std::string &path, bool *ok = nullptr);
/* Writes a file, creating the folders above it. */
void write_file(const std::string &path, const std::string &data);
void make_dirs(const std::string &path);
bool is_file(const std::string &path);
bool is_dir(const std::string &path);
/* Anything at all at path (a dangling link counts). */
bool exists(const std::string &path);
/* path itself is a symbolic link. */
bool is_link(const std::string &path);

/* The payload entry's bytes; the index of a name (-1 when absent). */
std::string payload_bytes(int index);
int payload_index(const std::string &name);

/* Every folder ("name/") and file ("name") below root, sorted, relative. */
std::vector<std::string> tree_list(const std::string &root);
/* Relative file name -> content, for every file below root. */
std::map<std::string, std::string> tree_files(const std::string &root);
/* Entries of after that are not in before. */
std::vector<std::string> added_entries(const std::vector<std::string> &before,
                                       const std::vector<std::string> &after);

/* Runs a shell command; its exit status, with stdout and stderr in output. */
int run_command(const std::string &command, std::string *output = nullptr);
/* True when `unzip -t` finds no error in the archive. */
bool unzip_test_ok(const std::string &archive);
/* Entry name -> bytes, read with libzip after a consistency check; ok is
** false when the archive does not open or an entry cannot be read. */
std::map<std::string, std::string> jar_entries(const std::string &jar, bool *ok);
/* Every entry name, duplicates included, in archive order. */
std::vector<std::string> jar_names(const std::string &jar);
/* The bytes of every entry called name, in archive order (an archive may
** hold several). */
std::vector<std::string> jar_entries_named(const std::string &jar, const std::string &name);

/* Marks folder as the fixture payload's release version and detects it. */
bool detect_fixture_release(const std::string &folder, const std::string &version);

/* Quotes a path for the shell. */
std::string shell_quote(const std::string &s);

#endif
