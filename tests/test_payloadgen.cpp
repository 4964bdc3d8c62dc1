/*
** The payload generator run on small trees: what it emits for a sound
** tree, and that it refuses a tree with a name or a location value that
** could reach outside the Arduino folder, naming the culprit. Then the
** listings of test fixtures: their escapes, repeats and includes, their
** order, unsafe names only on request, and every malformed line refused.
*/
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_support.h"

/* The table the generator made at build time from a tree of one entry
** (tests/fixtures/payloadgen_bytes.sh), compiled with the tests. */
extern const int PAYLOAD_COUNT;
// Runs parallel to payload_data: index i in both is the same entry. The length has to come from
// here, since an entry's bytes may hold zeros.
extern const uint32_t payload_size[];
extern const unsigned char *const payload_data[];

namespace fs = std::filesystem;

namespace {

class Payloadgen : public ::testing::Test {
 protected:
  // The tree must exist even when a test puts nothing in it, because run_listing passes it as the
  // include folder.
  void SetUp() override { fs::create_directories(tree); }

  /* name is UTF-8 (u8path: the same file whatever the locale). */
  void put(const std::string &name, const std::string &bytes) {
    // The name must be relative: joining an absolute path would drop the tree from the result. On
    // POSIX "C:/x.txt" is relative and makes a folder named "C:" inside the tree.
    fs::path p = fs::path(tree) / fs::u8path(name);
    fs::create_directories(p.parent_path());
    // Binary mode keeps "\n" and "\r\n" as given on Windows too. The stream is a temporary, so the
    // file is flushed and closed at the end of this statement, before the check below or a
    // generator run reads it.
    std::ofstream(p, std::ios::binary) << bytes;
    /* (Wine with no UTF-8 locale cannot make a name outside ASCII.) */
    if (!fs::exists(p)) ADD_FAILURE() << "could not make the file " << name;
  }
  /* Runs the generator; its exit status, with stderr in *messages. */
  int run(std::string *messages) {
    // Callers reuse one string for several runs, and text left from an earlier run could satisfy a
    // later search.
    messages->clear();
    return support::run_command(support::quote_arg(support::native_path(PAYLOADGEN)) + " " + support::quote_arg(tree) +
                                    " " + support::quote_arg(dir + "/out.cpp") + " 2>&1",
                                messages);
  }
  std::string output() { return support::read_file(dir + "/out.cpp"); }
  // Has to stay ahead of dir and tree: members are initialised in the order of declaration, and
  // both take their paths from temp.
  support::TempFolder temp{"tolvex_payloadgen"};
  std::string dir = temp.path, tree = temp / "tree";
};

// One sound line of a locations file: a name, tabs and a quoted value. Tests use it alone or put a
// bad line after it.
const char kLocations[] = "TOOL_SUBDIR\t\t\"hardware/tools/avr/bin/\"\n";

// The files are made in an order unlike the expected one, so creation order cannot pass by luck.
// Under libraries the expected order is A.txt, b, Metro; comparing plain bytes would put "Metro"
// ahead of "b", so this also pins that case is ignored there.
TEST_F(Payloadgen, SoundTreeInInstallOrder) {
  put("1.0/boards.txt", "tolvex1.name=X\n");
  put("final.png", "p");
  put("libraries/b/b.h", "b");
  put("libraries/A.txt", "about A");
  put("cores/tolvex/main.cpp", "m");
  put("1.0/WINDOWS/locations.txt", kLocations);
  put("mkboardfs.exe", "x");
  put("tolvex.exe", "x");
  put("x.inf", "[Version]\r\n");
  put("libraries/Metro/version 2.3", "");
  std::string messages;
  ASSERT_EQ(run(&messages), 0) << messages;
  std::string out = output();
  EXPECT_NE(out.find("const int PAYLOAD_COUNT = 10;"), std::string::npos);
  // The quotes are part of each search text, so only a whole string literal matches and not the
  // tail of a longer name.
  const char *order[] = {"\"tolvex.exe\"", "\"mkboardfs.exe\"", "\"x.inf\"",
                         "\"1.0/WINDOWS/locations.txt\"", "\"cores/tolvex/main.cpp\"",
                         "\"libraries/A.txt\"", "\"libraries/b/b.h\"",
                         "\"libraries/Metro/version 2.3\"", "\"final.png\"",
                         "\"1.0/boards.txt\""};
  // Searching starts at the name table, so a name that happens to appear earlier in the output
  // does not count.
  size_t names = out.find("payload_name[]");
  ASSERT_NE(names, std::string::npos);
  size_t at = names;
  for (const char *name : order) {
    // Searches from the start of the table and not from the last hit, so a misplaced name is
    // reported as out of order instead of missing.
    size_t next = out.find(name, names);
    ASSERT_NE(next, std::string::npos) << name;
    EXPECT_GT(next, at) << name << " out of order";
    at = next;
  }
}

/* A refused name, and the words of the refusal. */
struct Refusal {
  // The second text is a fragment of the expected message, not the whole of it.
  const char *name, *why;
};

class PayloadgenRefusal : public Payloadgen {
 protected:
  // Builds a tree of one ordinary file and the bad one, then expects a failing status, both
  // message parts and no out.cpp. It does not delete out.cpp itself, so a test must not make a
  // successful run before calling it.
  void expect_refused(const Refusal &c) {
    SCOPED_TRACE(c.name);
    // Without this the bad name of the previous case would still be there and could cause the
    // refusal in place of this one.
    fs::remove_all(tree);
    fs::create_directories(tree);
    put("tolvex.exe", "x");
    put(c.name, "bad");
    std::string messages;
    EXPECT_NE(run(&messages), 0);
    EXPECT_NE(messages.find("refusing name"), std::string::npos) << messages;
    EXPECT_NE(messages.find(c.why), std::string::npos) << messages;
    EXPECT_FALSE(fs::exists(dir + "/out.cpp")) << "no table from a refused tree";
  }
};

TEST_F(PayloadgenRefusal, NamesOutsidePlainAscii) {
  const Refusal cases[] = {
      {"libraries/caf\xc3\xa9.h", "plain ASCII"},
  };
  for (const Refusal &c : cases) expect_refused(c);
}

/* Names that a Windows folder cannot hold as written, so a tree there
** never has them (and "C:/x.txt" would be written outside the tree). */
TEST_F(PayloadgenRefusal, NamesWindowsCannotStore) {
  SKIP_ON_WINDOWS("no folder there holds these names as written");
  // Device names are expected to match in any case, up to the first dot and without trailing
  // blanks: "Con.tar.gz" and "AUX .h" both count. They are refused as folders too, as in
  // "NUL/x.h".
  const Refusal cases[] = {
      {"libraries/a\\b.h", "backslash"},
      {"C:/x.txt", "drive letter"},
      {"cores/.../x.c", "'.' or '..'"},
      {"cores/. ./x.c", "'.' or '..'"},
      {"libraries/tab\there.h", "plain ASCII"},
      {"libraries/quote\".h", "does not allow"},
      {"libraries/NUL/x.h", "device name"},
      {"libraries/nul.txt", "device name"},
      {"libraries/Con.tar.gz", "device name"},
      {"libraries/x/prn", "device name"},
      {"libraries/AUX .h", "device name"},
      {"libraries/com1.h", "device name"},
      {"libraries/LPT9/a.c", "device name"},
      {"libraries/dot./a.c", "ending with a dot"},
      {"libraries/blank /a.c", "ending with a dot or a blank"},
      {"libraries/a<b.h", "does not allow"},
      {"libraries/a>b.h", "does not allow"},
      {"libraries/a:b.h", "does not allow"},
      {"libraries/a|b.h", "does not allow"},
      {"libraries/a?b.h", "does not allow"},
      {"libraries/a*b.h", "does not allow"},
  };
  for (const Refusal &c : cases) expect_refused(c);
}

/* Near misses of the Windows rules are ordinary names. */
TEST_F(Payloadgen, NamesWindowsStoresAreKept) {
  // Each name breaks a rule only if it is read too loosely: com10 and com0 are not com1, lpt lacks
  // its digit, Console, auxiliary and nulls merely begin like a device, and a.b.c has dots but
  // does not end with one.
  const char *names[] = {"libraries/Console/Console.h", "libraries/com10.h", "libraries/com0.h",
                         "libraries/lpt.h", "libraries/auxiliary.c", "libraries/a.b.c/x.h",
                         "libraries/nulls/x.h"};
  for (const char *name : names) {
    SCOPED_TRACE(name);
    fs::remove_all(tree);
    fs::create_directories(tree);
    put("tolvex.exe", "x");
    put(name, "fine");
    std::string messages;
    EXPECT_EQ(run(&messages), 0) << messages;
  }
}

TEST_F(Payloadgen, RefusesLocationValuesOutsideTheFolder) {
  // Covers climbing out, absolute paths, a drive, a backslash ("lib\\x/" holds just one), dot
  // components and the empty value.
  const char *values[] = {"../outside/", "/etc/", "C:/Windows/", "lib\\x/",
                          "hardware/../../x/", "./lib/", "", "a/.../"};
  for (const char *value : values) {
    SCOPED_TRACE(value);
    // The first line is sound, so only the second can be the culprit. Writing the same file again
    // replaces the previous value, so the tree need not be rebuilt between rounds.
    put("1.0/WINDOWS/locations.txt",
        std::string(kLocations) + "CORES_SUBDIR\t\t\"" + value + "\"\n");
    std::string messages;
    EXPECT_NE(run(&messages), 0);
    // The value must be quoted exactly as it stands in the file; for the empty one the search text
    // is: location value "".
    EXPECT_NE(messages.find("location value \"" + std::string(value) + "\""),
              std::string::npos)
        << messages;
    EXPECT_FALSE(fs::exists(dir + "/out.cpp"));
  }
}

/* Every byte value, a trigraph, a quote, a backslash and digits after an
** escape, as the payload table compiled them (the tree is written by
** tests/fixtures/payloadgen_bytes.sh). */
TEST(PayloadgenTable, BinaryBytesSurviveTheLiteral) {
  std::string bytes;
  for (int i = 0; i < 256; i++) bytes += (char)i;
  // The literal is split so that this source does not itself contain the trigraph. It adds nine
  // bytes (two question marks, an equals sign, a quote, a backslash and 0123), which makes 265 in
  // all.
  bytes += "?" "?=\"\\0123";
  ASSERT_EQ(PAYLOAD_COUNT, 1);
  // The size is passed explicitly because the first byte is zero: built from the pointer alone,
  // the string would be empty.
  EXPECT_EQ(std::string((const char *)payload_data[0], payload_size[0]), bytes);
}

/* ---- listings ----------------------------------------------------------- */

/* The generator run on a listing (with the tree as its include folder),
** and the entries of the table it wrote, compiled and read back. */
class PayloadgenListing : public Payloadgen {
 protected:
  struct Item {
    std::string name, bytes;
    bool operator==(const Item &o) const { return name == o.name && bytes == o.bytes; }
    // GoogleTest uses this to show an Item when a comparison fails. PrintToString escapes control
    // bytes, so differences such as "\r\n" against "\n" can be seen.
    friend std::ostream &operator<<(std::ostream &out, const Item &item) {
      return out << ::testing::PrintToString(item.name) << " = "
                 << ::testing::PrintToString(item.bytes);
    }
  };

  // The arguments after --listing are the listing, the output and the include folder, in that
  // order. The listing is written in binary so that a "\r" in a test reaches the generator
  // unchanged.
  int run_listing(const std::string &listing, std::string *messages) {
    std::ofstream(dir + "/listing.txt", std::ios::binary) << listing;
    messages->clear();
    return support::run_command(support::quote_arg(support::native_path(PAYLOADGEN)) +
                                    " --listing " + support::quote_arg(dir + "/listing.txt") + " " +
                                    support::quote_arg(dir + "/out.cpp") + " " +
                                    support::quote_arg(tree) + " 2>&1",
                                messages);
  }
  // For tests that need another argument list than run or run_listing builds. The caller adds 2>&1
  // itself when it wants to search the refusal text.
  int capture(const std::string &cmd, std::string *messages) {
    messages->clear();
    return support::run_command(cmd, messages);
  }
  std::string generator(void) { return support::quote_arg(support::native_path(PAYLOADGEN)); }
  /* Every entry as "<name length> <size>\n<name><bytes>", in table order. */
  std::vector<Item> table() {
    // The dump program is linked with out.cpp, so the test sees what a compiler makes of the table
    // and not just its text. It writes lengths before the data because names and bytes follow each
    // other with no separator.
    std::ofstream(dir + "/dump.cpp")
        << "#include <stdint.h>\n#include <stdio.h>\n#include <string.h>\n"
           "extern const int PAYLOAD_COUNT; extern const char *const payload_name[];\n"
           "extern const uint32_t payload_size[];\n"
           "extern const unsigned char *const payload_data[];\n"
           "int main() { for (int i = 0; i < PAYLOAD_COUNT; i++) {\n"
           "  printf(\"%zu %u\\n%s\", strlen(payload_name[i]), (unsigned)payload_size[i],"
           " payload_name[i]);\n"
           "  fwrite(payload_data[i], 1, payload_size[i], stdout); } return 0; }\n";
    // The single quotes are for a POSIX shell; tests that call table() are skipped or compiled out
    // on Windows.
    std::string build = "c++ -o '" + dir + "/dump' '" + dir + "/dump.cpp' '" + dir + "/out.cpp'";
    std::vector<Item> items;
    EXPECT_EQ(system(build.c_str()), 0);
    FILE *p = popen(("'" + dir + "/dump'").c_str(), "r");
    if (!p) return items;
    std::string all;
    // An int, so that a 0xFF byte in the dump is not taken for EOF.
    int c;
    while ((c = fgetc(p)) != EOF) all += (char)c;
    EXPECT_EQ(pclose(p), 0);
    size_t at = 0;
    while (at < all.size()) {
      size_t name_len = 0, size = 0;
      int used = 0;
      // %n gives the length of the header and is not counted in the result, hence 2. For "5
      // 1\na.txtx" used is 4, the name is the 5 bytes at 4, the data the 1 byte at 9, and at moves
      // to 10. The newline in the format skips any white space, so a name must not begin with a
      // blank.
      if (sscanf(all.c_str() + at, "%zu %zu\n%n", &name_len, &size, &used) != 2) break;
      at += (size_t)used;
      items.push_back({all.substr(at, name_len), all.substr(at + name_len, size)});
      at += name_len + size;
    }
    // An unreadable header leaves at short of the end, and data cut short puts it past the end;
    // both fail here.
    EXPECT_EQ(at, all.size()) << "the dump ends inside an entry";
    return items;
  }
};

TEST_F(PayloadgenListing, EscapesRepeatsAndIncludesMakeTheBytes) {
  SKIP_ON_WINDOWS("the table is compiled and read back with the host's C++ compiler");
  // Ends with two newlines, so the nolf cases show that all trailing newlines go and not just one.
  put("0022/WINDOWS/directory_criteria.txt", "dir:lib\nfile:a.exe\n\n");
  // The %keep-order line lets the result be compared entry by entry in the order written here.
  // Plain blanks around a name or value are trimmed, while \x20 survives, and \x7d puts a closing
  // brace inside a repeat without ending it.
  const std::string listing =
      "# a comment, then a blank line\n"
      "\n"
      "%keep-order\n"
      "plain.txt = text with = and < inside\n"
      "escapes.bin = a\\nb\\rc\\td\\\\e\\0f\\x41\\xfF\\x00\n"
      "  spaced name.txt   =   \\x20both ends\\x20   \n"
      "empty.txt =\n"
      "libraries/\\{255*L}/keywords.txt = \\{3*ab\\n}\\{2*\\x7d}end\n"
      "copy.txt < 0022/WINDOWS/directory_criteria.txt\n"
      "crlf.txt < 0022/WINDOWS/directory_criteria.txt crlf\n"
      "nolf.txt < 0022/WINDOWS/directory_criteria.txt nolf\n"
      "both.txt < 0022/WINDOWS/directory_criteria.txt nolf crlf\n";
  std::string messages;
  ASSERT_EQ(run_listing(listing, &messages), 0) << messages;
  // The second entry needs its length of 14 spelled out, as it holds a zero byte in the middle and
  // another at the end. In "both.txt" the inner newline becomes "\r\n" and the trailing ones are
  // gone.
  const std::vector<Item> expected = {
      {"plain.txt", "text with = and < inside"},
      {"escapes.bin", std::string("a\nb\rc\td\\e\0fA\xff\0", 14)},
      {"spaced name.txt", " both ends "},
      {"empty.txt", ""},
      {"libraries/" + std::string(255, 'L') + "/keywords.txt", "ab\nab\nab\n}}end"},
      {"copy.txt", "dir:lib\nfile:a.exe\n\n"},
      {"crlf.txt", "dir:lib\r\nfile:a.exe\r\n\r\n"},
      {"nolf.txt", "dir:lib\nfile:a.exe"},
      {"both.txt", "dir:lib\r\nfile:a.exe"},
  };
  EXPECT_EQ(table(), expected);
}

TEST_F(PayloadgenListing, InstallOrderUnlessTheListingKeepsItsOwn) {
  SKIP_ON_WINDOWS("the table is compiled and read back with the host's C++ compiler");
  // Deliberately not in install order, so the two runs below must give different tables.
  const std::string entries =
      "1.0/boards.txt = b\n"
      "libraries/b/b.h = b\n"
      "cores/tolvex/main.cpp = m\n"
      "tolvex.exe = x\n";
  std::string messages;
  ASSERT_EQ(run_listing(entries, &messages), 0) << messages;
  std::vector<std::string> names;
  for (const Item &item : table()) names.push_back(item.name);
  EXPECT_EQ(names, (std::vector<std::string>{"tolvex.exe", "cores/tolvex/main.cpp",
                                             "libraries/b/b.h", "1.0/boards.txt"}));

  // The same entries with only the directive added; this run replaces the first out.cpp, and
  // table() compiles the new one.
  ASSERT_EQ(run_listing("%keep-order\n" + entries, &messages), 0) << messages;
  names.clear();
  for (const Item &item : table()) names.push_back(item.name);
  EXPECT_EQ(names, (std::vector<std::string>{"1.0/boards.txt", "libraries/b/b.h",
                                             "cores/tolvex/main.cpp", "tolvex.exe"}));
}

/* Names and location values a tree could not give are refused like a
** tree's, unless the listing says it holds them on purpose. */
TEST_F(PayloadgenListing, UnsafeNamesOnlyWithTheDirective) {
  // The last field is the name after its escapes are decoded, as the table should hold it.
  struct Case { const char *line, *message, *name; };
  // The backslash case passes two layers: four in this source are two in the listing, which decode
  // to one in the name. In the last case the name is ordinary and the value "../" is what gets
  // refused.
  const Case cases[] = {
      {"cores/../victim.txt = x\n", "refusing name \"cores/../victim.txt\"", "cores/../victim.txt"},
      {"libraries//keywords.txt = x\n", "empty component", "libraries//keywords.txt"},
      {"/etc/passwd = x\n", "is absolute", "/etc/passwd"},
      {"libraries/a\\\\b.h = x\n", "backslash", "libraries/a\\b.h"},
      {"libraries/caf\\xc3\\xa9.h = x\n", "plain ASCII", "libraries/caf\xc3\xa9.h"},
      {"6.6/WINDOWS/locations.txt = CORES_SUBDIR\\t\"../\"\\n\n", "location value \"../\"",
       "6.6/WINDOWS/locations.txt"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    // The accepted run of the previous round leaves an out.cpp, which would make the check after
    // the refusal fail.
    fs::remove(dir + "/out.cpp");
    std::string messages;
    EXPECT_NE(run_listing(std::string("tolvex.exe = x\n") + c.line, &messages), 0);
    EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    EXPECT_FALSE(fs::exists(dir + "/out.cpp")) << "no table from a refused listing";

    // The same line must pass once the directive stands first, which shows that the refusal came
    // from the name or value and not from its syntax.
    ASSERT_EQ(run_listing(std::string("%unsafe-names\ntolvex.exe = x\n") + c.line, &messages), 0)
        << messages;
#ifdef _WIN32
    /* The table is read back with the host's compiler; here only made. */
    if (&c == cases) printf("note: not on Windows: the accepted tables are not read back\n");
    EXPECT_TRUE(fs::exists(dir + "/out.cpp"));
#else
    std::vector<Item> items = table();
    // Stops the test before the indexing below if the table is short. With no %keep-order the
    // install order applies, and tolvex.exe comes first.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].name, "tolvex.exe");
    EXPECT_EQ(items[1].name, c.name);
#endif
  }
}

TEST_F(PayloadgenListing, RefusesMalformedLinesNamingTheLine) {
  struct Case { const char *line, *why; };
  const Case cases[] = {
      {"a.txt = \\q\n", "unknown escape \\q"},
      {"a.txt = \\x4\n", "two hex digits"},
      {"a.txt = end\\\n", "lone backslash"},
      {"a.txt = \\{3ab}\n", "count and '*'"},
      {"a.txt = \\{*ab}\n", "count and '*'"},
      {"a.txt = \\{3*ab\n", "without its '}'"},
      {"a.txt = \\{3*a\\{2*b}}\n", "nests a repeat"},
      {"a.txt = \\{0*a}\n", "empty or too long"},
      {"a.txt = \\{99999999*a}\n", "empty or too long"},
      {"a.txt\n", "neither '=' nor '<'"},
      {" = text\n", "has no name"},
      {"a\\0b.txt = x\n", "NUL byte in its name"},
      {"a.txt = one\ttab\n", "control character"},
      {"a.txt = x\r\n", "control character"},
      {"%keep-order\n", "directive after the first entry"},
      {"%unsafe-names\n", "directive after the first entry"},
      {"tolvex.exe = again\n", "repeats the name \"tolvex.exe\""},
      {"a.txt < ../outside.txt\n", "not plain relative"},
      {"a.txt < /etc/hostname\n", "not plain relative"},
      {"a.txt <\n", "names no file"},
      {"a.txt < missing.txt\n", "cannot read"},
      {"a.txt < x.txt upper\n", "unknown transform \"upper\""},
  };
  // Must exist so that the "upper" case fails for its transform and not for an unreadable file.
  put("x.txt", "x\n");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    fs::remove(dir + "/out.cpp");
    std::string messages;
    EXPECT_NE(run_listing(std::string("tolvex.exe = x\n# the line below is line 3\n") + c.line,
                          &messages),
              0);
    EXPECT_NE(messages.find("listing.txt:3: "), std::string::npos) << messages;
    EXPECT_NE(messages.find(c.why), std::string::npos) << messages;
    EXPECT_FALSE(fs::exists(dir + "/out.cpp"));
  }
  std::string messages;
  EXPECT_NE(run_listing("%no-such-directive\n", &messages), 0);
  EXPECT_NE(messages.find("listing.txt:1: has an unknown directive %no-such-directive"),
            std::string::npos)
      << messages;
}

TEST_F(PayloadgenListing, IncludesNeedAnIncludeFolder) {
  put("x.txt", "x\n");
  // Written by hand because run_listing always passes the tree. The file x.txt does exist there,
  // so only the absent folder argument can make the include fail.
  std::ofstream(dir + "/listing.txt", std::ios::binary) << "a.txt < x.txt\n";
  std::string messages;
  EXPECT_NE(capture(generator() + " --listing " + support::quote_arg(dir + "/listing.txt") + " " +
                        support::quote_arg(dir + "/out.cpp") + " 2>&1",
                    &messages),
            0);
  EXPECT_NE(messages.find("no include folder"), std::string::npos) << messages;
  EXPECT_FALSE(fs::exists(dir + "/out.cpp"));
}

/* A payload tree has no way to hold unsafe names: the directive is not
** an option of the tree mode. */
TEST_F(PayloadgenListing, TreeModeRefusesTheDirective) {
  SKIP_ON_WINDOWS("no folder there holds the refused name as written");
  put("tolvex.exe", "x");
  // This name is refused in tree mode anyway, so a failing status alone would prove nothing; the
  // message has to name the option.
  put("cores/.../x.c", "bad");
  for (const char *option : {"--unsafe-names", "--keep-order"}) {
    SCOPED_TRACE(option);
    std::string messages;
    EXPECT_NE(capture(generator() + " " + option + " " + support::quote_arg(tree) + " " +
                          support::quote_arg(dir + "/out.cpp") + " 2>&1",
                      &messages),
              0);
    EXPECT_NE(messages.find(std::string(option) + " applies to listings only"),
              std::string::npos)
        << messages;
    EXPECT_FALSE(fs::exists(dir + "/out.cpp"));
  }
}

}  // namespace
