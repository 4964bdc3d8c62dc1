/*
** The payload generator run on small trees: what it emits for a sound
** tree, and that it refuses a tree with a name or a location value that
** could reach outside the Arduino folder, naming the culprit.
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
extern const uint32_t payload_size[];
extern const unsigned char *const payload_data[];

namespace fs = std::filesystem;

namespace {

class Payloadgen : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(tree); }

  void put(const std::string &name, const std::string &bytes) {
    fs::path p = fs::path(tree) / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  /* Runs the generator; its exit status, with stderr in *messages. */
  int run(std::string *messages) {
    messages->clear();
    return support::run_command(support::quote_arg(support::native_path(PAYLOADGEN)) + " " + support::quote_arg(tree) +
                                    " " + support::quote_arg(dir + "/out.cpp") + " 2>&1",
                                messages);
  }
  std::string output() { return support::read_file(dir + "/out.cpp"); }
  support::TempFolder temp{"tolvex_payloadgen"};
  std::string dir = temp.path, tree = temp / "tree";
};

const char kLocations[] = "TOOL_SUBDIR\t\t\"hardware/tools/avr/bin/\"\n";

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
  const char *order[] = {"\"tolvex.exe\"", "\"mkboardfs.exe\"", "\"x.inf\"",
                         "\"1.0/WINDOWS/locations.txt\"", "\"cores/tolvex/main.cpp\"",
                         "\"libraries/A.txt\"", "\"libraries/b/b.h\"",
                         "\"libraries/Metro/version 2.3\"", "\"final.png\"",
                         "\"1.0/boards.txt\""};
  size_t names = out.find("payload_name[]");
  ASSERT_NE(names, std::string::npos);
  size_t at = names;
  for (const char *name : order) {
    size_t next = out.find(name, names);
    ASSERT_NE(next, std::string::npos) << name;
    EXPECT_GT(next, at) << name << " out of order";
    at = next;
  }
}

/* A refused name, and the words of the refusal. */
struct Refusal {
  const char *name, *why;
};

class PayloadgenRefusal : public Payloadgen {
 protected:
  void expect_refused(const Refusal &c) {
    SCOPED_TRACE(c.name);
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
  const char *values[] = {"../outside/", "/etc/", "C:/Windows/", "lib\\x/",
                          "hardware/../../x/", "./lib/", "", "a/.../"};
  for (const char *value : values) {
    SCOPED_TRACE(value);
    put("1.0/WINDOWS/locations.txt",
        std::string(kLocations) + "CORES_SUBDIR\t\t\"" + value + "\"\n");
    std::string messages;
    EXPECT_NE(run(&messages), 0);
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
  bytes += "?" "?=\"\\0123";
  ASSERT_EQ(PAYLOAD_COUNT, 1);
  EXPECT_EQ(std::string((const char *)payload_data[0], payload_size[0]), bytes);
}

}  // namespace
