/*
** make_library_fixture: writes a small payload tree for the tests of the
** library page.
**
**   make_library_fixture libraries <tree>
**   make_library_fixture empty <tree>
**
** "libraries" holds optional libraries at the limits the page keeps: a
** name of 255 characters (the longest a folder can have), descriptions of
** exactly 1023 and 1024 bytes, one with a NUL byte inside, and a library
** whose description sorts first in the table (payload index 0).
** "empty" holds no optional library: a description and a picture with no
** library folder beside them, a library inside a release tree, other
** files.
**
** The tree is written afresh on every run (whatever was there is removed).
*/
#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct File {
  std::string name, data;
};

/* n bytes of printable text that differ from place to place, ending in
** last, so a cut or a shift shows. */
std::string text_of_size(size_t n, char last) {
  std::string s;
  for (size_t i = 0; i + 1 < n; i++) s += (char)('a' + i % 26);
  s += last;
  return s;
}

std::vector<File> libraries_tree(void) {
  std::string long_name(255, 'L');
  std::string nul_text = std::string("Stops here") + '\0' + "never shown";
  return {
      {"libraries/A0.txt", "Shown from the first entry of the table."},
      {"libraries/A0/A0.h", "// A0\n"},
      {"libraries/" + long_name + "/keywords.txt", "LongName KEYWORD1\n"},
      {"libraries/Whole.txt", text_of_size(1023, 'W')},
      {"libraries/Whole/Whole.h", "// Whole\n"},
      {"libraries/Cut.txt", text_of_size(1024, 'C')},
      {"libraries/Cut/Cut.h", "// Cut\n"},
      {"libraries/Stop.txt", nul_text},
      {"libraries/Stop/Stop.h", "// Stop\n"},
  };
}

std::vector<File> empty_tree(void) {
  return {
      {"libraries/Orphan.txt", "A description without a library.\n"},
      {"libraries/Orphan.png", "not a picture\n"},
      {"1.0/libraries/Bundled/Bundled.h", "// a library of a release\n"},
      {"examples/Demo/Demo.pde", "void setup() {}\nvoid loop() {}\n"},
      {"readme.txt", "Fixture without optional libraries.\n"},
  };
}

bool write_file(const fs::path &path, const std::string &data) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) return false;
  FILE *f = fopen(path.string().c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
  return fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3 || (strcmp(argv[1], "libraries") != 0 && strcmp(argv[1], "empty") != 0)) {
    fprintf(stderr, "usage: make_library_fixture libraries|empty <tree>\n");
    return 2;
  }
  fs::path root(argv[2]);
  std::error_code ec;
  fs::remove_all(root, ec);
  std::vector<File> files = strcmp(argv[1], "libraries") == 0 ? libraries_tree() : empty_tree();
  for (const File &f : files) {
    if (!write_file(root / f.name, f.data)) {
      fprintf(stderr, "make_library_fixture: cannot write %s\n", f.name.c_str());
      return 1;
    }
  }
  return 0;
}
