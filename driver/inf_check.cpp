/*
** The driver presence check. The payload's INF files are written to the
** temporary folder once per run and recorded in inf_list; an INF counts
** as installed when an INF file installed in the system has a [Version]
** text equal to its own, byte for byte. File names, other sections and
** the devices play no part.
**
** The comparison with the store reports its progress file by file
** (driver_report), only after the extraction has written its files.
**
** An INF that cannot be written is still recorded, as not extracted: it
** counts as not installed, so the page offers the installation and the
** attempt shows the writer's message instead of claiming the driver is
** there. When no temporary folder can be had at all, nothing is written
** anywhere and the attempt shows the platform's message saying why.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core.h"
#include "driver_int.h"
#include "install.h"
#include "platform.h"

InfList inf_list;

/* Filled by the system; "" when none could be had, and then
** temp_folder_error says why. */
static char temp_folder[TEMP_FOLDER_SIZE];
char temp_folder_error[ERROR_TEXT_SIZE];

/* Records payload entry index; false when its path cannot be allocated. */
static bool record_inf(int index, bool extracted) {
  const char *name = payload_name[index];
  size_t size = strlen(temp_folder) + strlen(name) + 64;
  char *path = (char *)malloc(size);
  if (!path) return false;
  snprintf(path, size, "%s%s", temp_folder, name);
  int n = inf_list.count;
  inf_list.path[n] = path;
  inf_list.installed[n] = 0;
  inf_list.payload_index[n] = index;
  inf_list.extracted[n] = extracted ? 1 : 0;
  inf_list.count = n + 1;
  return true;
}

int extract_infs(void) {
  if (inf_list.count > 0) return inf_list.count;
  bool have_folder = plat_temp_folder(temp_folder, sizeof temp_folder) == 0;
  if (!have_folder) {
    copy_bounded(temp_folder_error, sizeof temp_folder_error, temp_folder);
    temp_folder[0] = '\0';
  }
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    if (!ends_with(payload_name[i], ".inf")) continue;
    bool written = have_folder && write_payload_file(temp_folder, "", payload_name[i], i) == 0;
    if (!record_inf(i, written)) continue;
    if (inf_list.count == INF_LIST_MAX) return INF_LIST_MAX;
  }
  return inf_list.count;
}

int check_infs_installed(void) {
  int missing = 0;
  for (int i = 0; i < inf_list.count; i++) {
    bool installed = inf_list.extracted[i] && inf_is_installed(inf_list.path[i]) == 1;
    inf_list.installed[i] = installed ? 1 : 0;
    if (!installed) missing++;
  }
  return missing;
}

int read_inf_version(const char *path, char *out, int size) {
  int used = 0;
  if (size <= 0) return 0;
  out[0] = '\0';
  void *inf = plat_inf_open(path);
  if (!inf) return 0;
  PlatInfLine line;
  for (int found = plat_inf_first_line(inf, "Version", &line); found == 0;
       found = plat_inf_next_line(&line)) {
    size_t len = 0;
    /* A line that does not fit in what is left is left out. */
    if (plat_inf_line_text(&line, out + used, (size_t)(size - used), &len) == 0)
      used += (int)len;
    else
      out[used] = '\0';
  }
  plat_inf_close(inf);
  return used;
}

static char payload_version[INF_TEXT_SIZE];
static char system_version[INF_TEXT_SIZE];

/* Installed copies are stored as oemN.inf: looking at those first finds a
** copy sooner, and the answer is the same whatever the order. */
static bool is_oem_name(const char *name) {
  return strlen(name) >= 3 && equal_ignoring_case(name, 3, "oem");
}

/* The names of the system's INF list, for the progress reports. */
static long count_names(const char *list, size_t size) {
  long n = 0;
  for (const char *name = list; name < list + size && *name; name += strlen(name) + 1) n++;
  return n;
}

/* *done counts the files compared so far, over both passes. */
static bool list_has_version(const char *list, size_t size, int length, bool oem, long *done,
                             long total) {
  for (const char *name = list; name < list + size && *name; name += strlen(name) + 1) {
    if (is_oem_name(name) != oem) continue;
    driver_report(DRIVER_CHECKING_INFS, (*done)++, total);
    int n = read_inf_version(name, system_version, INF_TEXT_SIZE);
    if (n == length && memcmp(system_version, payload_version, (size_t)n) == 0) return true;
  }
  return false;
}

int inf_is_installed(const char *path) {
  int length = read_inf_version(path, payload_version, INF_TEXT_SIZE);
  if (length <= 0) return 0;
  size_t size = 0;
  if (plat_installed_inf_list(nullptr, 0, &size) != 0 && size == 0) return 0;
  char *list = (char *)malloc(size + 2);
  if (!list) return 0;
  if (plat_installed_inf_list(list, size, &size) != 0) {
    free(list);
    return 0;
  }
  list[size] = list[size + 1] = '\0';  /* the walk ends even if the list does not */
  long total = count_names(list, size), done = 0;
  driver_report_start(DRIVER_CHECKING_INFS, 0, total);
  bool found = list_has_version(list, size, length, true, &done, total) ||
               list_has_version(list, size, length, false, &done, total);
  free(list);
  return found ? 1 : 0;
}
