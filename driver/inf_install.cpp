/*
** The driver installation: the INF files of inf_list that are not yet
** installed are copied into the system's store, then the devices listing
** the hardware identifiers of their [DeviceList] are pointed at them.
** Connected devices get the system's driver update; devices known but
** absent get CONFIGFLAG_REINSTALL, so the driver is installed afresh when
** they come back. Every absent device listing the identifier is flagged,
** whoever made it: the identifier names a device class.
**
** Progress is reported before each copy, before the system's driver
** update and between two devices, never while a change is being written.
**
** A failed copy stops the installation with a message; failures of the
** device steps are silent and only lower the counts. Nothing is undone.
*/
#include <stdio.h>
#include <string.h>

#include "core.h"
#include "driver_int.h"
#include "install.h"
#include "platform.h"

void *main_window_handle;

static char property[DEVICE_PROPERTY_SIZE];

int multi_sz_contains(const char *list, size_t size, const char *id) {
  size_t at = 0;
  while (at < size && list[at] != '\0') {
    size_t n = 0;
    while (at + n < size && list[at + n] != '\0') n++;
    if (equal_ignoring_case(list + at, n, id)) return 1;
    at += n + 1;
  }
  return 0;
}

/* The setup library's codes for a package refused for its signature: no
** signed catalog (what 64-bit Windows 8 and later answer for an unsigned
** INF), an untrusted or mismatching one. */
static const unsigned long signature_codes[] = {
    0xE000022F, /* ERROR_NO_CATALOG_FOR_OEM_INF */
    0xE000023F, /* ERROR_NO_AUTHENTICODE_CATALOG */
    0xE0000240, /* ERROR_AUTHENTICODE_DISALLOWED */
    0xE0000242, /* ERROR_AUTHENTICODE_TRUST_NOT_ESTABLISHED */
    0xE0000243, /* ERROR_AUTHENTICODE_PUBLISHER_NOT_TRUSTED */
    0xE0000244, /* ERROR_SIGNATURE_OSATTRIBUTE_MISMATCH */
    0xE0000245, /* ERROR_ONLY_VALIDATE_VIA_AUTHENTICODE */
    0x800B0100, /* TRUST_E_NOSIGNATURE */
    0x800B0004, /* TRUST_E_SUBJECT_NOT_TRUSTED */
    0x80096010, /* TRUST_E_BAD_DIGEST */
    0x800B0109, /* CERT_E_UNTRUSTEDROOT */
};

int is_signature_refusal(unsigned long code) {
  for (unsigned long c : signature_codes)
    if (c == code) return 1;
  return 0;
}

static const char signature_sentence[] =
    "This version of Windows accepts only signed driver packages, and this one is not signed.";

/* The message of a failed copy, stored as text (never used as a format,
** so a '%' in the path or the system's text shows as it is). A refusal
** for the signature says so in a sentence of its own after the code. */
static void set_copy_error(const char *path) {
  char system_text[SYSTEM_TEXT_SIZE];
  char message[DRIVER_MESSAGE_SIZE];
  unsigned long code = plat_last_error();
  plat_error_text(code, system_text, sizeof system_text);
  snprintf(message, sizeof message,
           "Driver Installation Failed.\nAn error occurred while installing an INF file:\n%s\n"
           "Windows error: %08X = \"%s\"%s%s",
           path, (unsigned)code, system_text, is_signature_refusal(code) ? "\n" : "",
           is_signature_refusal(code) ? signature_sentence : "");
  copy_bounded(last_error_text, sizeof last_error_text, message);
}

/* Writes an entry that could not be extracted again; the writer's message
** explains a failure. */
static int extract_again(int i) {
  if (temp_folder_error[0]) {
    set_error("%s", temp_folder_error);
    return -1;
  }
  const char *name = payload_name[inf_list.payload_index[i]];
  size_t folder_len = strlen(inf_list.path[i]) - strlen(name);
  char folder[TEMP_FOLDER_SIZE];
  snprintf(folder, sizeof folder, "%.*s", (int)folder_len, inf_list.path[i]);
  if (write_payload_file(folder, "", name, inf_list.payload_index[i]) != 0) return -1;
  inf_list.extracted[i] = 1;
  return 0;
}

int install_infs(void) {
  for (int i = 0; i < inf_list.count; i++) {
    if (inf_list.installed[i]) continue;
    if (!inf_list.extracted[i] && extract_again(i) != 0) return -1;
    driver_report_start(DRIVER_COPYING_INF, i, inf_list.count);
    if (plat_copy_inf_to_store(inf_list.path[i]) != 0) {
      set_copy_error(inf_list.path[i]);
      return -1;
    }
    inf_list.installed[i] = 1;
    update_inf_devices(inf_list.path[i]);
  }
  return 0;
}

/* The system's driver update reads the extracted copy: one removed from
** the temporary folder since is written again first. */
static bool extracted_copy_there(int i) {
  if (inf_list.extracted[i] && plat_path_kind(inf_list.path[i]) == PLAT_FILE) return true;
  inf_list.extracted[i] = 0;
  return extract_again(i) == 0;
}

int update_all_drivers(void) {
  int sum = 0;
  for (int i = 0; i < inf_list.count; i++)
    if (inf_list.installed[i] && extracted_copy_there(i)) sum += update_inf_devices(inf_list.path[i]);
  return sum;
}

struct DeviceUpdate {
  const char *path;
  int sum;
};

static void update_listed_id(const char *id, void *context) {
  DeviceUpdate *update = (DeviceUpdate *)context;
  update->sum += update_devices_for_id(update->path, id);
}

int update_inf_devices(const char *path) {
  DeviceUpdate update = {path, 0};
  each_device_list_id(path, update_listed_id, &update);
  return update.sum;
}

/* Flags the device when its identifiers of that kind list id. */
static int check_ids(void *devices, PlatDevice *device, int kind, const char *id) {
  unsigned type = 0;
  size_t got = 0;
  /* Two bytes kept back: the value ends with two NULs however it was cut. */
  if (plat_device_ids(devices, device, kind, property, sizeof property - 2, &type, &got) != 0)
    return 0;
  if (type != PLAT_MULTI_SZ) return 0;
  if (got > sizeof property - 2) got = sizeof property - 2;
  property[got] = property[got + 1] = '\0';
  if (!multi_sz_contains(property, got, id)) return 0;
  return flag_for_reinstall(devices, device);
}

int update_devices_for_id(const char *path, const char *id) {
  driver_report_start(DRIVER_UPDATING_DEVICES, 0, -1);
  int count = plat_update_driver(main_window_handle, id, path) == 0 ? 1 : 0;
  void *devices = plat_devices_open();
  if (!devices) return count;
  driver_report_start(DRIVER_WALKING_DEVICES, 0, -1);
  PlatDevice device;
  for (unsigned i = 0; plat_device_at(devices, i, &device) == 0; i++) {
    driver_report(DRIVER_WALKING_DEVICES, (long)i, -1);  /* between two devices' changes */
    count += check_ids(devices, &device, PLAT_HARDWARE_IDS, id);
    count += check_ids(devices, &device, PLAT_COMPATIBLE_IDS, id);
  }
  plat_devices_close(devices);
  return count;
}

int flag_for_reinstall(void *devices, PlatDevice *device) {
  if (plat_device_status(devices, device) != PLAT_DEVICE_ABSENT) return 0;
  unsigned flags = 0;
  if (plat_device_config_flags(devices, device, &flags) != 0) return 0;
  return plat_set_device_config_flags(devices, device, flags | CONFIGFLAG_REINSTALL) == 0 ? 1 : 0;
}
