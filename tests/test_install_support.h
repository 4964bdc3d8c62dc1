/*
** Helpers shared by the tests of the file installation: temporary
** folders, file and tree snapshots, copies of the fixture jar and the
** fixture IDE folders made at build time, jar reading through libzip and
** unzip's view of a jar, and the library page seam (the dispatcher's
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

/* A fresh folder below the temporary folder (support::make_temp_folder),
** removed with everything in it at the end. path ends with '/'. */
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

/* True when `unzip -t` finds no error in the archive (Windows has no
** unzip: there libzip checks it and reads every entry, and says so). */
bool unzip_test_ok(const std::string &archive);
/* What `unzip -l` lists of the archive, ok false when it fails (on
** Windows the entry names libzip reads, and a note that says so). */
std::string jar_listing(const std::string &jar, bool *ok);

/* Copies the JDK-made fixture jar (FIXTURE_JAR) to the file to; true on
** success. */
bool copy_fixture_jar(const std::string &to);
/* Copies the fixture IDE folder of a release and state that
** make_fixture_ide made at build time (FIXTURE_IDES) to dest, made with
** the folders above it; true on success. */
bool copy_fixture_ide(const std::string &version, const std::string &state,
                      const std::string &dest);
/* Entry name -> bytes, read with libzip after a consistency check; ok is
** false when the archive does not open or an entry cannot be read. */
std::map<std::string, std::string> jar_entries(const std::string &jar, bool *ok);
/* Every entry name, duplicates included, in archive order. */
std::vector<std::string> jar_names(const std::string &jar);
/* The bytes of every entry called name, in archive order (an archive may
** hold several). */
std::vector<std::string> jar_entries_named(const std::string &jar, const std::string &name);

/* The tree below an Arduino folder for comparing two installs: every file
** by its bytes, every folder, and the jar by its entries (libzip stamps
** each rewrite with the time). */
std::map<std::string, std::string> install_view(const std::string &dir);

/* ": " and the system's text for an error code of the platform layer, as
** the installer's messages end in it ("." when the system has none). */
std::string system_reason_text(unsigned long code);
/* A message naming a file and the reason libzip gives for refusing it as
** an archive ("Unable to open file \"lib/pde.jar\": <its reason>."), with
** that reason replaced by "<reason>": the wording is libzip's and changes
** between its releases. Any other message comes back as it is. */
std::string archive_reason_hidden(const std::string &message);

/* The code for a name that is taken, as when a folder stands where a new
** file is made (Windows' ERROR_FILE_EXISTS, which the POSIX stand-in
** reports for EEXIST). */
enum : unsigned long { kFileExists = 80 };

/* Marks folder as the fixture payload's release version and detects it. */
bool detect_fixture_release(const std::string &folder, const std::string &version);

#endif
