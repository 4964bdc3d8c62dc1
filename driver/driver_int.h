/*
** The driver subsystem's parts behind driver.h, for driver/ and its tests:
** the buffer sizes, the progress reports the work makes, the INF text
** comparison, the device update of one INF and one identifier, the
** [DeviceList] and string-list readers, and the class driver's rules.
*/
#ifndef TOLVEX_DRIVER_INT_H
#define TOLVEX_DRIVER_INT_H

#include <stddef.h>

#include "driver.h"
#include "platform.h"

enum { INF_TEXT_SIZE = 8192, TEMP_FOLDER_SIZE = 1024, DEVICE_PROPERTY_SIZE = 32768,
       SYSTEM_TEXT_SIZE = 800, DRIVER_MESSAGE_SIZE = 2048, CONFIGFLAG_REINSTALL = 0x20 };

/* ---- progress reports ------------------------------------------------ */

/* The start of a stage: always passed to the hook. */
void driver_report_start(int stage, long done, long total);
/* A step of the current stage: passed on once the interval has passed. */
void driver_report(int stage, long done, long total);

/* ---- presence check ------------------------------------------------- */

/* 1 when some INF installed in the system has the [Version] text of the
** INF at path, byte for byte; else 0. */
int inf_is_installed(const char *path);

/* The texts of the [Version] lines of an INF joined with nothing between
** them, into out (size bytes); returns the length, 0 when there is none. */
int read_inf_version(const char *path, char *out, int size);

/* Why no temporary folder could be had for the INF files ("" when one
** was); install_infs shows it. */
extern char temp_folder_error[ERROR_TEXT_SIZE];

/* ---- installation and devices --------------------------------------- */

/* Sum of update_devices_for_id over the "DriverInstall,<id>" lines of the
** INF's [DeviceList]; 0 when it cannot be opened. */
int update_inf_devices(const char *path);

/* 1 when the system's driver update for id succeeded, plus 1 for every
** absent device whose hardware or compatible ids list id and that was
** flagged for reinstall. */
int update_devices_for_id(const char *path, const char *id);

/* Sets CONFIGFLAG_REINSTALL on an absent device; 1 when it did. */
int flag_for_reinstall(void *devices, PlatDevice *device);

/* 1 when the list of NUL-terminated strings (ended by an empty one) holds
** id, ASCII case ignored. The walk stops after size bytes, so a list
** that is cut or not terminated is read only as far as it goes. */
int multi_sz_contains(const char *list, size_t size, const char *id);

/* 1 when code is the setup library's refusal of a package for its
** signature (no signed catalog, an untrusted one); the failure message
** then adds a sentence saying so. */
int is_signature_refusal(unsigned long code);

/* ---- the system's own driver ---------------------------------------- */

/* The hardware identifier of a [DeviceList] line text "DriverInstall,<id>"
** (case-sensitive, at least one character after the comma); null for any
** other text. */
const char *device_list_id(const char *text);

/* Calls each(id, context) for the identifier of every [DeviceList] line of
** the INF at path, in file order; -1 when the INF cannot be opened. The
** identifier lives only for the call. */
int each_device_list_id(const char *path, void (*each)(const char *id, void *context),
                        void *context);

/* each_device_list_id over the bytes of an INF (the payload's, in
** memory); -1 when they do not open as an INF. */
int each_device_list_id_in(const char *data, size_t size,
                           void (*each)(const char *id, void *context), void *context);

/* 1 when the INF's bytes list at least one [DeviceList] identifier and
** the system's own driver matches each (is_class_driver_id). */
int inf_served_by_class_driver(const char *data, size_t size);

/* 1 for a Windows that installs only signed driver packages (Windows 8,
** 6.2, and later), else 0. */
int windows_requires_signed_packages(unsigned major, unsigned minor);

/* 1 for a Windows whose own driver binds communication-class USB serial
** devices (Windows 10 and later), else 0. */
int windows_has_class_driver(unsigned major, unsigned minor);

/* 1 when the system's own driver matches every device that id names:
** USB\Class_02&SubClass_02, alone or with &Prot_ and two hexadecimal
** digits, ASCII case ignored. */
int is_class_driver_id(const char *id);

#endif
