/*
** Jar patching replaces the class entry of exactly the given name, or adds
** it, in a jar made by the JDK; every other entry keeps its bytes, the
** archive stays valid for `unzip -t`, and a jar that is missing, not a zip
** archive or cut short fails with the jar's location in the message and
** is left as it was. Classes reach the disk together, in one rewrite, and
** a rewrite that cannot be written leaves the old jar; a jar holding two
** entries of one name keeps exactly one, with the payload's bytes.
*/
#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <string>

#include <zip.h>

#include "core.h"
#include "install_int.h"
#include "test_install_support.h"
#include "test_support.h"

namespace {

class Jar : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp.path.empty());
    arduino = tmp / "Arduino/";
    jar = arduino + "lib/pde.jar";
    make_dirs(arduino + "lib/");
    ASSERT_TRUE(copy_fixture_jar(jar));
    ASSERT_TRUE(detect_fixture_release(arduino, "1.0-rc2"));
    bool ok = false;
    stock = jar_entries(jar, &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(stock.count("processing/app/Base.class"));
    base = payload_index("1.0-rc2/WINDOWS/processing/app/Base.class");
    editor45 = payload_index("1.0-rc2/WINDOWS/processing/app/Editor$45.class");
    ASSERT_GE(base, 0);
    ASSERT_GE(editor45, 0);
    set_error("%s", "stale message");
  }
  void TearDown() override { discard_jar_changes(); }
  /* Puts a class in and writes the rewrite, checking that the jar on disk
  ** does not change before the write. */
  int patch_and_write(int index, const char *entry_name) {
    std::string before = read_file(jar);
    int put = patch_jar(arduino.c_str(), index, entry_name);
    EXPECT_EQ(read_file(jar), before) << "the jar changed before the write";
    if (put != 0) return put;
    return write_jar_changes();
  }
  std::map<std::string, std::string> entries() {
    bool ok = false;
    std::map<std::string, std::string> e = jar_entries(jar, &ok);
    EXPECT_TRUE(ok) << "the jar does not open";
    EXPECT_TRUE(unzip_test_ok(jar)) << "unzip -t finds errors";
    return e;
  }

  TempDir tmp;
  std::string arduino, jar;
  std::map<std::string, std::string> stock;
  int base = -1, editor45 = -1;
};

TEST_F(Jar, ReplacesAnEntryTheJarHas) {
  ASSERT_EQ(patch_and_write(base, "processing/app/Base.class"), 0) << last_error_text;
  std::map<std::string, std::string> want = stock;
  want["processing/app/Base.class"] = payload_bytes(base);
  EXPECT_EQ(entries(), want);
  EXPECT_EQ(jar_names(jar).size(), stock.size());
}

TEST_F(Jar, AddsAnEntryTheJarLacks) {
  ASSERT_FALSE(stock.count("processing/app/Editor$45.class"));
  ASSERT_EQ(patch_and_write(editor45, "processing/app/Editor$45.class"), 0);
  std::map<std::string, std::string> want = stock;
  want["processing/app/Editor$45.class"] = payload_bytes(editor45);
  EXPECT_EQ(entries(), want);
  bool listed = false;
  std::string listing = jar_listing(jar, &listed);
  ASSERT_TRUE(listed);
  EXPECT_NE(listing.find("processing/app/Editor$45.class"), std::string::npos);
}

TEST_F(Jar, NameDifferingOnlyInCaseIsAddedAsNew) {
  ASSERT_EQ(patch_and_write(base, "processing/app/BASE.class"), 0);
  std::map<std::string, std::string> want = stock;
  want["processing/app/BASE.class"] = payload_bytes(base);
  EXPECT_EQ(entries(), want);
}

TEST_F(Jar, InstallingTwiceLeavesOneEntryPerName) {
  for (int round = 0; round < 2; round++) {
    ASSERT_EQ(patch_jar(arduino.c_str(), base, "processing/app/Base.class"), 0);
    ASSERT_EQ(patch_jar(arduino.c_str(), editor45, "processing/app/Editor$45.class"), 0);
    ASSERT_EQ(write_jar_changes(), 0) << last_error_text;
  }
  std::vector<std::string> names = jar_names(jar);
  std::vector<std::string> unique = names;
  std::sort(unique.begin(), unique.end());
  unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
  EXPECT_EQ(names.size(), unique.size());
  EXPECT_EQ(names.size(), stock.size() + 1);
  std::map<std::string, std::string> got = entries();
  EXPECT_EQ(got["processing/app/Base.class"], payload_bytes(base));
  EXPECT_EQ(got["processing/app/Editor$45.class"], payload_bytes(editor45));
  EXPECT_EQ(got["META-INF/MANIFEST.MF"], stock["META-INF/MANIFEST.MF"]);
}

TEST_F(Jar, PatchedJarStillRunsInTheJdk) {
  SKIP_ON_WINDOWS("runs the JDK's java, a program of the build host");
  ASSERT_EQ(patch_and_write(editor45, "processing/app/Editor$45.class"), 0);
  std::string out;
  EXPECT_EQ(support::run_command("java -cp " + support::quote_arg(jar) + " processing.app.Base 2>&1",
                                 &out),
            0)
      << out;
  EXPECT_EQ(out, "open fixture\n");
}

/* Each broken jar fails, with libzip's reason (its wording is libzip's),
** before anything is written, and stays as it was. */
TEST_F(Jar, BrokenJarsFailAndStayAsTheyWere) {
  std::string jdk_jar = read_file(jar);
  struct {
    const char *what;
    std::string bytes;
  } cases[] = {
      {"not a zip archive", "this is a text file, not a jar\n"},
      {"cut in half", jdk_jar.substr(0, jdk_jar.size() / 2)},
      {"empty", ""},
  };
  for (const auto &c : cases) {
    write_file(jar, c.bytes);
    set_error("%s", "stale message");
    EXPECT_EQ(patch_jar(arduino.c_str(), base, "processing/app/Base.class"), -1) << c.what;
    EXPECT_EQ(archive_reason_hidden(last_error_text), "Unable to open file \"lib/pde.jar\": <reason>.")
        << c.what << ": " << last_error_text;
    EXPECT_EQ(read_file(jar), c.bytes) << c.what;
    EXPECT_EQ(tree_list(arduino + "lib/"), std::vector<std::string>{"pde.jar"}) << c.what;
  }
}

/* An archive swapped in after detection whose entries all share one
** body (many central entries at one local header, each named otherwise)
** would grow the jar by that body for every entry. libzip opens it
** without a check; the consistency check detection uses finds no sound
** central directory, and the jar stays as it was. */
std::string shared_body_archive(int entries, size_t body) {
  std::string out;
  auto u16 = [&out](unsigned v) { out += (char)(v & 0xff); out += (char)((v >> 8) & 0xff); };
  auto u32 = [&](unsigned long v) { u16((unsigned)(v & 0xffff)); u16((unsigned)(v >> 16)); };
  const std::string local_name = "processing/app/Base.class";
  u32(0x04034b50); u16(20); u16(0); u16(0); u16(0); u16(0x21); u32(0);
  u32(body); u32(body); u16((unsigned)local_name.size()); u16(0);
  out += local_name + std::string(body, 'x');
  size_t directory = out.size();
  for (int i = 0; i < entries; i++) {
    std::string name = "processing/app/Copy" + std::to_string(i) + ".class";
    u32(0x02014b50); u16(20); u16(20); u16(0); u16(0); u16(0); u16(0x21); u32(0);
    u32(body); u32(body); u16((unsigned)name.size()); u16(0); u16(0); u16(0); u16(0);
    u32(0); u32(0);
    out += name;
  }
  size_t directory_size = out.size() - directory;
  u32(0x06054b50); u16(0); u16(0); u16((unsigned)entries); u16((unsigned)entries);
  u32(directory_size); u32(directory); u16(0);
  return out;
}

TEST_F(Jar, AnArchiveWhoseEntriesShareOneBodyIsRefused) {
  std::string swapped = shared_body_archive(200, 4096);
  write_file(jar, swapped);
  EXPECT_EQ(patch_jar(arduino.c_str(), base, "processing/app/Base.class"), -1);
  int error = 0;
  zip_t *unchecked = zip_open(jar.c_str(), ZIP_RDONLY, &error);
  ASSERT_NE(unchecked, nullptr) << "the archive must open without the check";
  EXPECT_EQ(zip_get_num_entries(unchecked, 0), 200);
  zip_discard(unchecked);
  EXPECT_EQ(archive_reason_hidden(last_error_text), "Unable to open file \"lib/pde.jar\": <reason>.")
      << last_error_text;
  EXPECT_EQ(write_jar_changes(), 0);
  EXPECT_EQ(read_file(jar), swapped);
  EXPECT_EQ(tree_list(arduino + "lib/"), std::vector<std::string>{"pde.jar"});
}

TEST_F(Jar, MissingJarFailsAndIsNotCreated) {
  ASSERT_EQ(remove(jar.c_str()), 0);
  EXPECT_EQ(patch_jar(arduino.c_str(), base, "processing/app/Base.class"), -1);
  EXPECT_STREQ(last_error_text, "Unable to open file \"lib/pde.jar\".");
  EXPECT_EQ(tree_list(arduino + "lib/"), std::vector<std::string>{});
}

TEST_F(Jar, FolderInPlaceOfTheJarFails) {
  ASSERT_EQ(remove(jar.c_str()), 0);
  make_dirs(jar + "/processing/");
  EXPECT_EQ(patch_jar(arduino.c_str(), base, "processing/app/Base.class"), -1);
  EXPECT_STREQ(last_error_text,
               "Unable to open file \"lib/pde.jar\": it is a folder, not a regular file.");
  EXPECT_TRUE(is_dir(jar + "/processing/"));
}

TEST_F(Jar, JarPathLongerThan259CharactersIsRefused) {
  std::string deep = tmp.path;
  while (deep.size() < 250) deep += "deep-folder/";
  make_dirs(deep + "lib/");
  ASSERT_TRUE(copy_fixture_jar(deep + "lib/ide.jar"));
  ASSERT_TRUE(detect_fixture_release(deep, "1.0-rc2"));
  EXPECT_EQ(patch_jar(deep.c_str(), base, "processing/app/Base.class"), -1);
  EXPECT_STREQ(last_error_text,
               "Unable to open file \"lib/pde.jar\": the path is longer than 259 characters.");
}

TEST_F(Jar, IndexOutsideTheTableIsRefused) {
  EXPECT_EQ(patch_jar(arduino.c_str(), PAYLOAD_COUNT, "processing/app/Base.class"), -1);
  EXPECT_EQ(std::string(last_error_text),
            "Unable to patch \"processing/app/Base.class\": there is no payload entry " +
                std::to_string(PAYLOAD_COUNT) + ".");
  EXPECT_EQ(entries(), stock);
}

/* ---- one rewrite for all classes ------------------------------------ */

TEST_F(Jar, ClassesReachTheDiskTogetherInOneWrite) {
  std::string before = read_file(jar);
  ASSERT_EQ(patch_jar(arduino.c_str(), base, "processing/app/Base.class"), 0);
  ASSERT_EQ(patch_jar(arduino.c_str(), editor45, "processing/app/Editor$45.class"), 0);
  int last = -1;
  ASSERT_NE(jar_changes_pending(&last), nullptr);
  EXPECT_EQ(std::string(jar_changes_pending(nullptr)), arduino);
  EXPECT_EQ(last, editor45);
  EXPECT_EQ(read_file(jar), before);
  EXPECT_EQ(tree_list(arduino + "lib/"), std::vector<std::string>{"pde.jar"});
  ASSERT_EQ(write_jar_changes(), 0) << last_error_text;
  EXPECT_EQ(jar_changes_pending(nullptr), nullptr);
  std::map<std::string, std::string> want = stock;
  want["processing/app/Base.class"] = payload_bytes(base);
  want["processing/app/Editor$45.class"] = payload_bytes(editor45);
  EXPECT_EQ(entries(), want);
  EXPECT_EQ(write_jar_changes(), 0); /* nothing pending: nothing to do */
  EXPECT_EQ(entries(), want);
}

TEST_F(Jar, DiscardedChangesNeverReachTheJar) {
  std::string before = read_file(jar);
  ASSERT_EQ(patch_jar(arduino.c_str(), base, "processing/app/Base.class"), 0);
  discard_jar_changes();
  EXPECT_EQ(jar_changes_pending(nullptr), nullptr);
  EXPECT_EQ(write_jar_changes(), 0);
  EXPECT_EQ(read_file(jar), before);
}

/* A class that fails drops the classes put in before it: the run stops
** there, and none of its classes may reach the jar. */
TEST_F(Jar, AFailedClassDropsTheWholeRewrite) {
  std::string before = read_file(jar);
  ASSERT_EQ(patch_jar(arduino.c_str(), base, "processing/app/Base.class"), 0);
  EXPECT_EQ(patch_jar(arduino.c_str(), PAYLOAD_COUNT, "processing/app/Editor.class"), -1);
  EXPECT_EQ(jar_changes_pending(nullptr), nullptr);
  EXPECT_EQ(write_jar_changes(), 0);
  EXPECT_EQ(read_file(jar), before);
  ASSERT_EQ(patch_jar(arduino.c_str(), base, "processing/app/Base.class"), 0);
  write_file(arduino + "lib/pde.jar", "no longer a jar");
  TempDir other_tmp; /* a jar that does not open, in another folder */
  std::string other = other_tmp / "Arduino/";
  EXPECT_EQ(patch_jar(other.c_str(), base, "processing/app/Base.class"), -1);
  EXPECT_STREQ(last_error_text, "Unable to open file \"lib/pde.jar\".");
  EXPECT_EQ(jar_changes_pending(nullptr), nullptr);
  EXPECT_EQ(read_file(jar), "no longer a jar");
}

/* The folder of the jar becomes a file between the first class and the
** write, so the new archive has nowhere to go: the old jar stays whole and
** the message names the class put in last. */
TEST_F(Jar, AWriteThatFailsKeepsTheOldJarAndNamesTheLastClass) {
  std::string moved = arduino + "lib-moved/";
  ASSERT_EQ(patch_jar(arduino.c_str(), base, "processing/app/Base.class"), 0);
  ASSERT_EQ(patch_jar(arduino.c_str(), editor45, "processing/app/Editor$45.class"), 0);
  std::string before = read_file(jar);
  ASSERT_EQ(rename((arduino + "lib").c_str(), moved.c_str()), 0);
  write_file(arduino + "lib", "a file where the jar's folder was");
  EXPECT_EQ(write_jar_changes(), -1);
  EXPECT_STREQ(last_error_text, "Unable to write changes to \"lib/pde.jar\", adding object "
                                "\"processing/app/Editor$45.class\".");
  EXPECT_EQ(jar_changes_pending(nullptr), nullptr);
  EXPECT_EQ(read_file(moved + "pde.jar"), before);
  EXPECT_EQ(tree_list(moved), std::vector<std::string>{"pde.jar"});
}

/* A folder that is not the pending rewrite's gets a rewrite of its own. */
TEST_F(Jar, AnotherFolderStartsItsOwnRewrite) {
  TempDir other_tmp;
  std::string other = other_tmp / "Arduino/";
  make_dirs(other + "lib/");
  ASSERT_TRUE(copy_fixture_jar(other + "lib/pde.jar"));
  std::string before = read_file(jar);
  ASSERT_EQ(patch_jar(arduino.c_str(), base, "processing/app/Base.class"), 0);
  ASSERT_EQ(patch_jar(other.c_str(), editor45, "processing/app/Editor$45.class"), 0);
  ASSERT_EQ(write_jar_changes(), 0) << last_error_text;
  EXPECT_EQ(read_file(jar), before);
  bool ok = false;
  std::map<std::string, std::string> want = stock;
  want["processing/app/Editor$45.class"] = payload_bytes(editor45);
  EXPECT_EQ(jar_entries(other + "lib/pde.jar", &ok), want);
  EXPECT_TRUE(ok);
}

/* ---- a jar with two entries of one name ------------------------------- */

/* Adds an entry "processing/app/Base.clasz" holding bytes, then renames it
** in the file's local header and central directory to Base.class, so the
** jar holds two entries of that name (libzip itself refuses to add one). */
void add_second_base_class(const std::string &jar, const std::string &bytes) {
  int error = 0;
  zip_t *za = zip_open(jar.c_str(), 0, &error);
  ASSERT_NE(za, nullptr);
  zip_source_t *src = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
  ASSERT_NE(src, nullptr);
  ASSERT_GE(zip_file_add(za, "processing/app/Base.clasz", src, 0), 0);
  ASSERT_EQ(zip_close(za), 0);
  std::string data = read_file(jar);
  const std::string from = "processing/app/Base.clasz", to = "processing/app/Base.class";
  int renamed = 0;
  for (size_t at = data.find(from); at != std::string::npos; at = data.find(from, at + 1)) {
    data.replace(at, from.size(), to);
    renamed++;
  }
  ASSERT_EQ(renamed, 2) << "the name is in the local header and the central directory";
  write_file(jar, data);
}

/* Detection's consistency check refuses a jar holding two entries of one
** name (Java loads one, a checksum test may read the other); the install
** opens the jar with the same check, so it refuses the jar too, with
** libzip's reason, and leaves it as it was. */
TEST_F(Jar, TwoEntriesOfOneNameFailTheConsistencyCheckAndStay) {
  const std::string second = "\xca\xfe\xba\xbe a second, older Base.class\n";
  add_second_base_class(jar, second);
  std::vector<std::string> both = jar_entries_named(jar, "processing/app/Base.class");
  ASSERT_EQ(both.size(), 2u);
  std::string before = read_file(jar);
  EXPECT_EQ(patch_jar(arduino.c_str(), base, "processing/app/Base.class"), -1);
  EXPECT_STREQ(last_error_text, "Unable to open file \"lib/pde.jar\": File already exists.");
  EXPECT_EQ(write_jar_changes(), 0);
  EXPECT_EQ(read_file(jar), before);
  EXPECT_EQ(tree_list(arduino + "lib/"), std::vector<std::string>{"pde.jar"});
}

}  // namespace
