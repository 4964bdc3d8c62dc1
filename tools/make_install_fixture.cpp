/*
** make_install_fixture: writes the small payload tree that the tests of the
** file installation build their payload table from.
**
**   make_install_fixture <tree>
**
** The tree holds one entry for every case the install dispatcher tells
** apart (tools, INF, IDE sources, keywords, jar classes, WINDOWS control
** files and Info.plist, version libraries and examples, board examples,
** cores with obsolete markers, optional libraries with their pictures and
** descriptions, page images, board lists) for four releases: "0022",
** "1.0-rc1" and "1.0-rc2" with the usual locations, and "9.9" whose
** locations.txt defines no key. A release is recognised by the file
** release-<version>.txt in the folder. Every content names its entry, so
** a file installed in the wrong place is easy to spot.
**
** The tree is written afresh on every run (whatever was there is removed).
*/
#include <stdio.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct File {
  std::string name, data;
};

const char kMarker[] = "// this file no longer used";

std::string locations_text(void) {
  return "# OS_WINDOWS\n\n"
         "# location to install binary tools\n"
         "TOOL_SUBDIR\t\t\"hardware/tools/avr/bin/\"\n"
         "# location of the libraries\n"
         "LIBRARY_SUBDIR\t\t\"libraries/\"\n"
         "# location of the cores\n"
         "CORES_SUBDIR\t\t\"hardware/tolvex/cores/\"\n"
         "# location of the keywords file\n"
         "KEYWORDS_SUBDIR\t\t\"lib/\"\n"
         "# location of the examples\n"
         "EXAMPLES_SUBDIR\t\t\"examples/\"\n"
         "# location of boards.txt\n"
         "BOARDS_SUBDIR\t\t\"hardware/tolvex/\"\n"
         "# jar file that contains Compiler.class, etc\n"
         "ARDUINO_JAR_FILE\t\"lib/pde.jar\"\n\n\n";
}

std::string boards_text(const std::string &v) {
  return "# Tolvex boards for Arduino " + v + "\n"
         "\n"
         "menu.usb=USB Type\n"
         "\n"
         "tolvex1.name=Tolvex One (" + v + ")\n"
         "tolvex1.upload.tool=tolvex\n"
         "tolvex2.name=Tolvex Two\n"
         "#tolvex3.name=Tolvex Three (not yet)\n";
}

std::string text_of(const std::string &name) { return "fixture entry " + name + "\n"; }

std::string class_of(const std::string &name) {
  return std::string("\xca\xfe\xba\xbe\x00\x00\x00\x31", 8) + "fixture class " + name + "\n";
}

void add(std::vector<File> *files, const std::string &name) {
  files->push_back({name, text_of(name)});
}

void add_release(std::vector<File> *files, const std::string &v) {
  add(files, v + "/Compiler.java");
  add(files, v + "/keywords.txt");
  files->push_back({v + "/boards.txt", boards_text(v)});
  add(files, v + "/WINDOWS/META-INF/MANIFEST.MF");
  for (const char *c : {"processing/app/Base.class", "processing/app/Editor$45.class",
                        "processing/app/debug/Compiler.class"}) {
    std::string name = v + "/WINDOWS/" + c;
    files->push_back({name, class_of(name)});
  }
  add(files, v + "/WINDOWS/Contents/Info.plist");
  files->push_back({v + "/WINDOWS/directory_criteria.txt", "file:release-" + v + ".txt\n"});
  files->push_back({v + "/WINDOWS/locations.txt",
                    v == "9.9" ? std::string("# this release has no install locations\n")
                               : locations_text()});
  add(files, v + "/libraries/Bounce/Bounce.cpp");
  add(files, v + "/libraries/X/Y.java");
  add(files, v + "/examples/1.Basics/Blink/Blink.pde");
}

std::vector<File> fixture_files(void) {
  std::vector<File> f;
  for (const char *n : {"tolvex.exe", "tolvex_rebooter.exe", "tolvex", "mkboardfs.exe",
                        "tolvex.app/Contents/Info.plist", "tolvex_icon.png", "tolvex_main.png",
                        "final.png", "cdc_acm_class.inf", "0022/Base.java"})
    add(&f, n);
  for (const char *v : {"0022", "1.0-rc1", "1.0-rc2", "9.9"}) add_release(&f, v);
  add(&f, "cores/tolvex/HardwareSerial.cpp");
  add(&f, "cores/usb_hid/sub/deep.h");
  add(&f, "cores/loose.c");
  f.push_back({"cores/tolvex/obsolete_old.c", std::string(kMarker) + "\n"});
  f.push_back({"cores/tolvex/obsolete_x.c", std::string(kMarker) + "X"});
  f.push_back({"cores/tolvex/marker_crlf.c", std::string(kMarker) + "\r\n"});
  f.push_back({"cores/tolvex/same28.c", "// this file is still used!\n"});
  add(&f, "examples/Tolvex/Tutorial1/Blink/Blink.pde");
  for (const char *n : {"libraries/Tlc5940/examples/BasicAnimations/AnimationCreator.java",
                        "libraries/Tlc5940/Tlc5940.h", "libraries/Tlc5940/Tlc5940/keywords.txt",
                        "libraries/Tlc5940.txt", "libraries/Tlc5940.png",
                        "libraries/DmxSimple/examples/FadeUp/FadeUp.pde",
                        "libraries/DmxSimple.txt", "libraries/Metro/Metro.h"})
    add(&f, n);
  f.push_back({"libraries/Metro/version 2.3", ""});
  return f;
}

bool write_file(const fs::path &path, const std::string &data) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  FILE *out = ec ? nullptr : fopen(path.c_str(), "wb");
  if (!out) return false;
  bool ok = fwrite(data.data(), 1, data.size(), out) == data.size();
  return fclose(out) == 0 && ok;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: make_install_fixture <tree>\n");
    return 2;
  }
  fs::path tree = argv[1];
  std::error_code ec;
  fs::remove_all(tree, ec);
  for (const File &f : fixture_files()) {
    if (!write_file(tree / f.name, f.data)) {
      fprintf(stderr, "make_install_fixture: cannot write %s\n", (tree / f.name).c_str());
      return 1;
    }
  }
  return 0;
}
