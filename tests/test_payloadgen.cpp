/*
** The payload generator run on small trees: what it emits for a sound
** tree, and that it refuses a tree with a name or a location value that
** could reach outside the Arduino folder, naming the culprit.
*/
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class Payloadgen : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tolvex_payloadgen_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    tree = dir + "/tree";
    fs::create_directories(tree);
  }
  void TearDown() override { fs::remove_all(dir); }

  void put(const std::string &name, const std::string &bytes) {
    fs::path p = fs::path(tree) / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  /* Runs the generator; its exit status, with stderr in *messages. */
  int run(std::string *messages) {
    std::string cmd = std::string(PAYLOADGEN) + " '" + tree + "' '" + dir + "/out.cpp' 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[512];
    messages->clear();
    while (fgets(buf, sizeof buf, p)) *messages += buf;
    return pclose(p);
  }
  std::string output() {
    std::ifstream in(dir + "/out.cpp", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string dir, tree;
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

TEST_F(Payloadgen, RefusesNamesOutsideTheTree) {
  struct Case { const char *name, *why; };
  const Case cases[] = {
      {"libraries/a\\b.h", "backslash"},
      {"C:/x.txt", "drive letter"},
      {"cores/.../x.c", "'.' or '..'"},
      {"cores/. ./x.c", "'.' or '..'"},
      {"libraries/tab\there.h", "plain ASCII"},
      {"libraries/quote\".h", "does not allow"},
      {"libraries/caf\xc3\xa9.h", "plain ASCII"},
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
  for (const Case &c : cases) {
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

TEST_F(Payloadgen, BinaryBytesSurviveTheLiteral) {
  std::string bytes;
  for (int i = 0; i < 256; i++) bytes += (char)i;
  bytes += "?" "?=\"\\0123";  // trigraph, quote, backslash, digits after an escape
  put("tolvex.exe", bytes);
  std::string messages;
  ASSERT_EQ(run(&messages), 0) << messages;
  // Compile the table with a reader and compare the bytes it holds.
  std::ofstream(dir + "/main.cpp")
      << "#include <stdint.h>\n#include <stdio.h>\n"
         "extern const int PAYLOAD_COUNT; extern const uint32_t payload_size[];\n"
         "extern const unsigned char *const payload_data[];\n"
         "int main() { fwrite(payload_data[0], 1, payload_size[0], stdout); return PAYLOAD_COUNT != 1; }\n";
  std::string build = "c++ -o '" + dir + "/reader' '" + dir + "/main.cpp' '" + dir + "/out.cpp'";
  ASSERT_EQ(system(build.c_str()), 0);
  FILE *p = popen(("'" + dir + "/reader'").c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string got;
  int c;
  while ((c = fgetc(p)) != EOF) got += (char)c;
  EXPECT_EQ(pclose(p), 0);
  EXPECT_EQ(got, bytes);
}

}  // namespace
