/*
** The USB serial driver subsystem:
**
**   - is_admin (admin.cpp): whether the installer runs with administrator
**     rights, needed to install the INF;
**   - extract_infs, check_infs_installed (inf_check.cpp): the payload's INF
**     files written to the temporary folder and compared, by the text of
**     their [Version] section, with the INF files installed in the system;
**   - install_infs, update_all_drivers (inf_install.cpp): the missing INF
**     files copied into the system's store, and the devices that list the
**     identifiers of their [DeviceList] updated or flagged for reinstall;
**   - infs_served_by_system_driver (system_driver.cpp): whether this
**     Windows's own driver already serves every device the INF names.
**
** The long work (the presence check, the installation, the device
** update) reports how far it has come through driver_progress_hook
** (progress.cpp), so that a caller can keep its window alive meanwhile.
**
** Every system call goes through the platform layer. inf_list lives for
** the whole run; nothing here is reentrant. Only install_infs writes a
** message; the checks and the device counts fail silently.
*/
#ifndef TOLVEX_DRIVER_H
#define TOLVEX_DRIVER_H

#include <stddef.h>
#include <stdint.h>

#include "core.h"

enum { INF_LIST_MAX = 250, INF_TEXT_SIZE = 8192, TEMP_FOLDER_SIZE = 1024,
       DEVICE_PROPERTY_SIZE = 32768, SYSTEM_TEXT_SIZE = 800, DRIVER_MESSAGE_SIZE = 2048,
       CONFIGFLAG_REINSTALL = 0x20 };

/* The payload INF files of this run, in payload order. extracted is 0 for
** an entry whose file could not be written: it counts as not installed,
** and installing it writes it again first (so the user sees why it fails). */
struct InfList {
  int32_t count;
  int32_t installed[INF_LIST_MAX];
  char *path[INF_LIST_MAX];
  int32_t payload_index[INF_LIST_MAX];
  int32_t extracted[INF_LIST_MAX];
};
extern InfList inf_list;

/* 1 when the process has usable administrator rights, 0 otherwise and on
** any failure. Computed afresh at every call; writes no message. */
int is_admin(void);

/* ---- progress of the long work --------------------------------------- */

/* What the work is doing when it reports. */
enum {
  DRIVER_CHECKING_INFS = 1,    /* done of total installed INF files compared */
  DRIVER_COPYING_INF = 2,      /* INF done of total about to be copied to the store */
  DRIVER_UPDATING_DEVICES = 3, /* the system's driver update for one identifier */
  DRIVER_WALKING_DEVICES = 4   /* done devices looked at; total unknown (-1) */
};

/* Reports are made between two steps, never inside a file write or a
** device change, so a hook may run the event loop and may even end the
** process. Each stage reports when it starts, then at most once every
** DRIVER_PROGRESS_MS. Null (the default): no reports. */
typedef void (*DriverProgressHook)(int stage, long done, long total);
extern DriverProgressHook driver_progress_hook;
enum { DRIVER_PROGRESS_MS = 100 };
/* The interval in use, DRIVER_PROGRESS_MS unless a test shortens it. */
extern unsigned long driver_progress_ms;

/* The start of a stage: always passed to the hook. */
void driver_report_start(int stage, long done, long total);
/* A step of the current stage: passed on once the interval has passed. */
void driver_report(int stage, long done, long total);

/* ---- presence check ------------------------------------------------- */

/* Writes every payload entry ending in ".inf" to the temporary folder and
** records it; does nothing while the list has entries. Returns the count. */
int extract_infs(void);

/* Sets every entry's installed flag; returns how many are not installed. */
int check_infs_installed(void);

/* 1 when some INF installed in the system has the [Version] text of the
** INF at path, byte for byte; else 0. */
int inf_is_installed(const char *path);

/* The texts of the [Version] lines of an INF joined with nothing between
** them, into out (size bytes); returns the length, 0 when there is none. */
int read_inf_version(const char *path, char *out, int size);

/* ---- installation and devices --------------------------------------- */

/* Copies every entry not yet installed into the system's store and updates
** its devices. 0 when all are installed; -1 at the first failure, with
** the message in last_error_text. */
int install_infs(void);

/* Sum of update_inf_devices over the installed entries. */
int update_all_drivers(void);

/* Sum of update_devices_for_id over the "DriverInstall,<id>" lines of the
** INF's [DeviceList]; 0 when it cannot be opened. */
int update_inf_devices(const char *path);

/* 1 when the system's driver update for id succeeded, plus 1 for every
** absent device whose hardware or compatible ids list id and that was
** flagged for reinstall. */
int update_devices_for_id(const char *path, const char *id);

/* Sets CONFIGFLAG_REINSTALL on an absent device; 1 when it did. */
int flag_for_reinstall(void *devices, void *device);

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

/* 1 for a Windows whose own driver binds communication-class USB serial
** devices (Windows 10 and later), else 0. */
int windows_has_class_driver(unsigned major, unsigned minor);

/* 1 when the system's own driver matches every device that id names:
** USB\Class_02&SubClass_02, alone or with &Prot_ and two hexadecimal
** digits, ASCII case ignored. */
int is_class_driver_id(const char *id);

/* 1 when this Windows (its true version) has the class driver and every
** hardware identifier of every INF of inf_list is one it matches: nothing
** needs to be installed. 0 for an INF that was not extracted or lists no
** identifier. Call after extract_infs. */
int infs_served_by_system_driver(void);

/* Why no temporary folder could be had for the INF files ("" when one
** was); install_infs shows it. */
extern char temp_folder_error[ERROR_TEXT_SIZE];

/* The native window the system's dialogs belong to (null when none);
** set by the interface when the main window is first shown. */
extern void *main_window_handle;

#endif
