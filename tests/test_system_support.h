/*
** A stand-in system for the driver tests: a folder holding the INF store
** (inf/) and the device list (devices.txt) that the POSIX stand-in reads,
** named by TOLVEXKIT_SYSTEM_ROOT, and a private temporary folder (TMPDIR)
** below the same folder.
*/
#ifndef TOLVEX_TEST_SYSTEM_SUPPORT_H
#define TOLVEX_TEST_SYSTEM_SUPPORT_H

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "core.h"

inline void set_env(const char *name, const std::string &value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

inline std::string read_text(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

inline void write_text(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

/* The payload entry of that name as bytes ("" when there is none). */
inline std::string payload_text(const char *name) {
  int i = payload_find(name);
  if (i < 0) return "";
  return std::string((const char *)payload_data[i], payload_size[i]);
}

struct StandInSystem {
  std::string root;  /* ends with '/' */
  std::string tmp;   /* TMPDIR */

  /* Makes the folders below dir and points the stand-in at them. */
  void make(const std::string &dir) {
    root = dir + "/system/";
    tmp = dir + "/tmp";
    std::filesystem::create_directories(root + "inf");
    std::filesystem::create_directories(tmp);
    set_env("TOLVEXKIT_SYSTEM_ROOT", root);
    set_env("TMPDIR", tmp);
  }
  void add_inf(const std::string &name, const std::string &bytes) {
    write_text(root + "inf/" + name, bytes);
  }
  void set_devices(const std::string &text) { write_text(root + "devices.txt", text); }
  std::string devices() const { return read_text(root + "devices.txt"); }
  /* The store's file names, sorted. */
  std::vector<std::string> store() const {
    std::vector<std::string> names;
    std::error_code ignored;
    for (auto &e : std::filesystem::directory_iterator(root + "inf", ignored))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

#endif
