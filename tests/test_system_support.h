/*
** A stand-in system for the driver tests and the driver benchmark: a
** folder holding the INF store (inf/) and the device list (devices.txt)
** that the POSIX stand-in reads, named by TOLVEXKIT_SYSTEM_ROOT, and a
** private temporary folder (TMPDIR) below the same folder; and a store
** the size of a real system's, filled with INF files of device classes.
*/
#ifndef TOLVEX_TEST_SYSTEM_SUPPORT_H
#define TOLVEX_TEST_SYSTEM_SUPPORT_H

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "core.h"
#include "test_support.h"

inline void set_env(const char *name, const std::string &value) { support::set_env(name, value); }
inline std::string read_text(const std::string &path) { return support::read_file(path); }
inline void write_text(const std::string &path, const std::string &bytes) {
  support::write_file(path, bytes);
}

/* The payload entry of that name as bytes ("" when there is none). */
inline std::string payload_text(const char *name) {
  int i = payload_find(name);
  if (i < 0) return "";
  return std::string((const char *)payload_data[i], payload_size[i]);
}

/* An INF of a device class of about 4 KB (a [Version] of five lines, then
** the sections such an INF has), different from every other n in its
** [Version]. */
inline std::string device_class_inf(int n) {
  char version[512];
  snprintf(version, sizeof version,
           "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Class%d\r\n"
           "ClassGuid={%08X-E325-11CE-BFC1-08002BE10318}\r\nProvider=%%MFG%%\r\n"
           "DriverVer=06/21/2006,10.0.%d.0\r\n\r\n",
           n % 40, n, n);
  std::string text = std::string("; Device class INF ") + std::to_string(n) + "\r\n" + version;
  text += "[Manufacturer]\r\n%MFG%=Models,NTamd64\r\n\r\n[Models.NTamd64]\r\n";
  for (int i = 0; text.size() < 3600; i++)
    text += "%Dev" + std::to_string(i) + "% = Install_" + std::to_string(i) +
            ", PCI\\VEN_8086&DEV_" + std::to_string(1000 + i) + "&SUBSYS_00000000\r\n";
  text += "\r\n[Strings]\r\nMFG=\"Maker " + std::to_string(n) + "\"\r\n";
  while (text.size() < 4096) text += "; padding of the strings table\r\n";
  return text;
}

/* Fills the folder store (made when missing) with count INF files named
** oem00000.inf, oem00001.inf, ...; with a copy of the payload's INF as the
** last of them when with_copy. */
inline void fill_inf_store(const std::string &store, int count, bool with_copy) {
  std::filesystem::create_directories(store);
  int payload = payload_find("cdc_acm_class.inf");
  for (int n = 0; n < count; n++) {
    char name[32];
    snprintf(name, sizeof name, "/oem%05d.inf", n);
    bool copy = with_copy && n == count - 1 && payload >= 0;
    std::ofstream out(store + name, std::ios::binary | std::ios::trunc);
    out << (copy ? std::string((const char *)payload_data[payload], payload_size[payload])
                 : device_class_inf(n));
  }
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
