/*
** What only the real system answers, on Windows (run under Wine in CI):
** the administrator check, the temporary and Documents folders, the INF
** files written to the temporary folder, their [Version] and [DeviceList]
** texts read through the setup library, the copy into the INF store and
** the message of a copy that fails.
**
** Wine 8 differs from Windows in two ways the tests allow for, and say
** so when they meet them: SetupCopyOEMInfW keeps the INF's own name
** instead of making oemN.inf, and UpdateDriverForPlugAndPlayDevicesW
** succeeds when no device matches. (SetupGetInfFileListW with no folder
** lists nothing under Wine; the layer names the INF folder, so the copy
** is found again on both.)
*/
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core.h"
#include "driver_int.h"
#include "platform.h"
#include "test_support.h"
#include "test_system_support.h"

namespace {

/* A temporary folder of this test program's own: the system's is one for
** every test that runs at once, and the INF files are written there.
** GetTempPathW follows TMP. */
class PrivateTemporaryFolder : public testing::Environment {
public:
  void SetUp() override {
    folder = support::make_temp_folder("tolvex_windows_tmp");
    support::set_env("TMP", support::native_path(folder));
    support::set_env("TEMP", support::native_path(folder));
  }
  void TearDown() override { support::remove_tree(folder); }

private:
  std::string folder;
};
testing::Environment *const private_temporary_folder =
    testing::AddGlobalTestEnvironment(new PrivateTemporaryFolder);

const char PAYLOAD_INF[] = "cdc_acm_class.inf";

std::string env(const char *name) {
  const char *value = getenv(name);
  return value ? value : "";
}

bool under_wine(void) { return !env("TOLVEX_UNDER_WINE").empty(); }

/* The [DeviceList] texts through the setup library. */
std::string device_list_texts(const std::string &path) {
  void *inf = plat_inf_open(path.c_str());
  if (!inf) return "(does not open)";
  std::string texts;
  PlatInfLine line;
  char text[INF_TEXT_SIZE];
  for (int found = plat_inf_first_line(inf, "DeviceList", &line); found == 0;
       found = plat_inf_next_line(&line)) {
    size_t len = 0;
    if (plat_inf_line_text(&line, text, sizeof text, &len) == 0) texts += std::string(text) + "\n";
  }
  plat_inf_close(inf);
  return texts;
}

TEST(WindowsSystem, AdministratorUnderWine) {
  if (!under_wine()) GTEST_SKIP() << "the answer depends on the Windows account";
  EXPECT_EQ(is_admin(), 1) << "Wine's token is an administrator's";
}

TEST(WindowsSystem, TemporaryFolderIsTheSystemsWithASeparator) {
  char folder[TEMP_FOLDER_SIZE];
  ASSERT_EQ(plat_temp_folder(folder, sizeof folder), 0);
  std::string got = folder;
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back(), '\\');
  std::string tmp = env("TMP").empty() ? env("TEMP") : env("TMP");
  if (!tmp.empty()) {
    if (tmp.back() != '\\') tmp += '\\';
    EXPECT_EQ(got, tmp);
  }
  EXPECT_EQ(plat_path_kind(folder), PLAT_FOLDER);
}

TEST(WindowsSystem, DocumentsFolderFromTheShell) {
  char folder[PATH_SIZE];
  ASSERT_EQ(plat_documents_folder(folder, sizeof folder), 0);
  EXPECT_EQ(plat_path_kind(folder), PLAT_FOLDER) << folder;
  std::string profile = env("USERPROFILE");
  if (!profile.empty()) {
    EXPECT_EQ(std::string(folder).rfind(profile, 0), 0u) << folder;
  }
}

TEST(WindowsSystem, ExtractionWritesTheInfIntoTheTemporaryFolder) {
  char folder[TEMP_FOLDER_SIZE];
  ASSERT_EQ(plat_temp_folder(folder, sizeof folder), 0);
  ASSERT_EQ(extract_infs(), 1);
  EXPECT_EQ(std::string(inf_list.path[0]), std::string(folder) + PAYLOAD_INF);
  EXPECT_EQ(read_text(inf_list.path[0]), payload_text(PAYLOAD_INF));
  EXPECT_EQ(inf_list.extracted[0], 1);
}

TEST(WindowsSystem, SetupLibraryReadsTheVersionAndDeviceList) {
  ASSERT_EQ(extract_infs(), 1);
  char version[INF_TEXT_SIZE];
  const char want[] =
      "$Windows NT$Ports{4D36E978-E325-11CE-BFC1-08002BE10318}Tolvex01/15/2012,1.0.1.0";
  EXPECT_EQ(read_inf_version(inf_list.path[0], version, sizeof version), (int)strlen(want));
  EXPECT_STREQ(version, want);
  EXPECT_EQ(device_list_texts(inf_list.path[0]), "DriverInstall,USB\\Class_02&SubClass_02&Prot_01\n");
}

/* The true version (whatever the manifest says), and the built-in rule
** over the payload INF read through the setup library: its identifier is
** a class identifier, so the answer follows the version alone. */
TEST(WindowsSystem, TrueVersionDecidesWhetherTheDriverIsBuiltIn) {
  unsigned major = 0, minor = 0, build = 0;
  plat_windows_version(&major, &minor, &build);
  printf("note: the system reports Windows %u.%u.%u\n", major, minor, build);
  EXPECT_GE(major, 5u);
  EXPECT_GT(build, 0u);
  ASSERT_EQ(extract_infs(), 1);
  EXPECT_EQ(infs_served_by_system_driver(), windows_has_class_driver(major, minor));
}

TEST(WindowsSystem, InstallationCopiesTheInfIntoTheStore) {
  ASSERT_EQ(extract_infs(), 1);
  check_infs_installed();
  inf_list.installed[0] = 0;
  ASSERT_EQ(install_infs(), 0) << last_error_text;
  EXPECT_EQ(inf_list.installed[0], 1);
  std::string windows = env("SystemRoot").empty() ? "C:\\windows" : env("SystemRoot");
  std::filesystem::path store = std::filesystem::path(windows) / "inf";
  /* Windows stores oemN.inf, Wine 8 the INF's own name: either holds the bytes. */
  bool found = false;
  std::error_code ignored;
  for (auto &e : std::filesystem::directory_iterator(store, ignored)) {
    std::string name = e.path().filename().string();
    if ((name == PAYLOAD_INF || name.rfind("oem", 0) == 0) &&
        read_text(e.path().string()) == payload_text(PAYLOAD_INF))
      found = true;
  }
  EXPECT_TRUE(found) << "no copy of the INF in " << store.string();
  /* The system's INF list holds the copy, and the check finds it again. */
  size_t needed = 0;
  plat_installed_inf_list(nullptr, 0, &needed);
  ASSERT_GT(needed, 1u);
  std::string list(needed, '\0');
  ASSERT_EQ(plat_installed_inf_list(&list[0], needed, &needed), 0);
  bool listed = false;
  for (size_t at = 0; at < list.size() && list[at]; at += strlen(&list[at]) + 1) {
    std::string name = &list[at];
    if (name.find('\\') != std::string::npos || name.find('/') != std::string::npos)
      ADD_FAILURE() << "not a bare file name: " << name;
    if (read_text((store / name).string()) == payload_text(PAYLOAD_INF)) listed = true;
  }
  EXPECT_TRUE(listed) << "the INF list does not name the copy";
  EXPECT_EQ(inf_is_installed(inf_list.path[0]), 1);
}

TEST(WindowsSystem, DeviceUpdateWithNoMatchingDevice) {
  ASSERT_EQ(extract_infs(), 1);
  int count = update_inf_devices(inf_list.path[0]);
  if (under_wine()) {
    printf("note: Wine reports the driver update a success with no device (count %d)\n", count);
    EXPECT_LE(count, 1);
  } else {
    EXPECT_EQ(count, 0);
  }
}

TEST(WindowsSystem, FailedCopyShowsTheSystemsCodeAndText) {
  ASSERT_EQ(extract_infs(), 1);
  std::string missing = std::string(inf_list.path[0]) + ".missing%d.inf";
  free(inf_list.path[0]);
  inf_list.path[0] = strdup(missing.c_str());
  inf_list.installed[0] = 0;
  ASSERT_EQ(install_infs(), -1);
  std::string shown = last_error_text;
  size_t at = shown.find("\nWindows error: ");
  ASSERT_NE(at, std::string::npos) << shown;
  std::string hex = shown.substr(at + 16, 8);
  for (char c : hex) EXPECT_TRUE(isdigit((unsigned char)c) || (c >= 'A' && c <= 'F')) << hex;
  unsigned long code = strtoul(hex.c_str(), nullptr, 16);
  char text[SYSTEM_TEXT_SIZE];
  plat_error_text(code, text, sizeof text);
  std::string want = "Driver Installation Failed.\nAn error occurred while installing an INF file:\n" +
                     missing + "\nWindows error: " + hex + " = \"" + text + "\"";
  EXPECT_EQ(shown, want.substr(0, ERROR_TEXT_SIZE - 1));
  EXPECT_NE(code, 0u);
  EXPECT_STRNE(text, "") << "the system has a text for " << hex;
}

}  // namespace
