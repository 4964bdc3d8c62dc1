/*
** Whether the system's own USB serial driver serves the boards, so that
** nothing needs to be installed. Windows 10 and later bind every device
** of the communication class, subclass abstract control model, to their
** own driver: their usbser.inf matches the compatible identifier
** USB\Class_02&SubClass_02, which such a device lists whatever its
** protocol. When every hardware identifier of the payload INF's
** [DeviceList] names devices of that kind, the INF adds nothing there.
** The decision reads the INF's bytes in the payload, so it holds even
** when no temporary folder could be had for the extracted copy.
**
** Windows 8 and 8.1 have no such driver and, like every Windows from
** them on, install only signed driver packages: the payload's INF is not
** signed, so there the installer cannot give the boards a driver.
*/
#include <ctype.h>
#include <string.h>

#include "core.h"
#include "driver_int.h"
#include "inf_text.h"
#include "platform.h"

static const char DRIVER_INSTALL[] = "DriverInstall,";
enum { DRIVER_INSTALL_LEN = sizeof DRIVER_INSTALL - 1 };

const char *device_list_id(const char *text) {
  if (strncmp(text, DRIVER_INSTALL, DRIVER_INSTALL_LEN) != 0) return nullptr;
  if (text[DRIVER_INSTALL_LEN] == '\0') return nullptr;
  return text + DRIVER_INSTALL_LEN;
}

int windows_requires_signed_packages(unsigned major, unsigned minor) {
  return major > 6 || (major == 6 && minor >= 2) ? 1 : 0;
}

int windows_has_class_driver(unsigned major, unsigned minor) {
  (void)minor;  /* 6.2 and 6.3 (Windows 8, 8.1) have none for this class */
  return major >= 10 ? 1 : 0;
}

static const char CLASS_ID[] = "USB\\Class_02&SubClass_02";
static const char PROTOCOL[] = "&Prot_";

int is_class_driver_id(const char *id) {
  size_t n = sizeof CLASS_ID - 1, p = sizeof PROTOCOL - 1;
  if (strlen(id) < n || !equal_ignoring_case(id, n, CLASS_ID)) return 0;
  const char *rest = id + n;
  if (*rest == '\0') return 1;
  /* A protocol narrows the class: two hexadecimal digits. */
  return strlen(rest) == p + 2 && equal_ignoring_case(rest, p, PROTOCOL) &&
                 isxdigit((unsigned char)rest[p]) && isxdigit((unsigned char)rest[p + 1])
             ? 1
             : 0;
}

static char line_text[INF_TEXT_SIZE];

int each_device_list_id(const char *path, void (*each)(const char *id, void *context),
                        void *context) {
  void *inf = plat_inf_open(path);
  if (!inf) return -1;
  PlatInfLine line;
  for (int found = plat_inf_first_line(inf, "DeviceList", &line); found == 0;
       found = plat_inf_next_line(&line)) {
    size_t len = 0;
    if (plat_inf_line_text(&line, line_text, sizeof line_text, &len) != 0) continue;
    const char *id = device_list_id(line_text);
    if (id) each(id, context);
  }
  plat_inf_close(inf);
  return 0;
}

struct ServedCount {
  int ids, served;
};

static void count_served(const char *id, void *context) {
  ServedCount *count = (ServedCount *)context;
  count->ids++;
  count->served += is_class_driver_id(id);
}

int each_device_list_id_in(const char *data, size_t size,
                           void (*each)(const char *id, void *context), void *context) {
  InfText inf = {data, size, ""};
  if (inf_open_error(&inf) != 0) return -1;
  for (long line = inf_first_line(&inf, "DeviceList"); line >= 0;
       line = inf_next_line(&inf, "DeviceList", line)) {
    size_t needed = 0;
    if (inf_line_text(&inf, line, line_text, sizeof line_text, &needed) != 0) continue;
    const char *id = device_list_id(line_text);
    if (id) each(id, context);
  }
  return 0;
}

int inf_served_by_class_driver(const char *data, size_t size) {
  ServedCount count = {0, 0};
  if (each_device_list_id_in(data, size, count_served, &count) != 0) return 0;
  return count.ids > 0 && count.served == count.ids ? 1 : 0;
}

int infs_served_by_system_driver(void) {
  unsigned major = 0, minor = 0, build = 0;
  plat_windows_version(&major, &minor, &build);
  if (!windows_has_class_driver(major, minor) || inf_list.count == 0) return 0;
  for (int i = 0; i < inf_list.count; i++) {
    int index = inf_list.payload_index[i];
    if (!inf_served_by_class_driver((const char *)payload_data[index], payload_size[index]))
      return 0;
  }
  return 1;
}

int infs_refused_unsigned(void) {
  unsigned major = 0, minor = 0, build = 0;
  plat_windows_version(&major, &minor, &build);
  return windows_requires_signed_packages(major, minor);
}
