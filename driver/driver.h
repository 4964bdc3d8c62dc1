/*
** The USB serial driver subsystem, as the interface sees it:
**
**   - is_admin (admin.cpp): whether the installer runs with administrator
**     rights, needed to install the INF;
**   - extract_infs, check_infs_installed (inf_check.cpp): the payload's INF
**     files written to the temporary folder and compared, by the text of
**     their [Version] section, with the INF files installed in the system;
**   - install_infs, update_all_drivers (inf_install.cpp): the missing INF
**     files copied into the system's store, and the devices that list the
**     identifiers of their [DeviceList] updated or flagged for reinstall;
**   - infs_served_by_system_driver, infs_refused_unsigned
**     (system_driver.cpp): whether this Windows's own driver already
**     serves every device the INF names, and whether it refuses the
**     payload's unsigned INF.
**
** The long work (the presence check, the installation, the device
** update) reports how far it has come through driver_progress_hook
** (progress.cpp), so that a caller can keep its window alive meanwhile.
** The parts behind these, which only driver/ and its tests use, are in
** driver_int.h.
**
** Every system call goes through the platform layer. inf_list lives for
** the whole run; nothing here is reentrant. Only install_infs (and the
** writer, where an INF has to be written again) writes a message; the
** checks and the device counts fail silently.
*/
#ifndef TOLVEX_DRIVER_H
#define TOLVEX_DRIVER_H

#include <stddef.h>
#include <stdint.h>

#include "core.h"

enum { INF_LIST_MAX = 250 };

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

/* ---- presence check ------------------------------------------------- */

/* Writes every payload entry ending in ".inf" to the temporary folder and
** records it; does nothing while the list has entries. Returns the count. */
int extract_infs(void);

/* Sets every entry's installed flag; returns how many are not installed. */
int check_infs_installed(void);

/* ---- installation and devices --------------------------------------- */

/* Copies every entry not yet installed into the system's store and updates
** its devices. 0 when all are installed; -1 at the first failure, with
** the message in last_error_text. */
int install_infs(void);

/* Sum of update_inf_devices over the installed entries. */
int update_all_drivers(void);

/* ---- the system's own driver ---------------------------------------- */

/* 1 when this Windows (its true version) has the class driver and every
** hardware identifier of every INF of inf_list is one it matches: nothing
** needs to be installed. Reads the INF from the payload, so an INF that
** could not be extracted is decided too; 0 for one that lists no
** identifier. Call after extract_infs. */
int infs_served_by_system_driver(void);

/* 1 when this Windows installs only signed driver packages: the payload's
** INF, which is not signed, is refused there whatever the rights. */
int infs_refused_unsigned(void);

/* The native window the system's dialogs belong to (null when none);
** set by the interface when the main window is first shown. */
extern void *main_window_handle;

/* ---- test seams ------------------------------------------------------ */

/* The interval of driver_report, DRIVER_PROGRESS_MS unless a test shortens
** it (0: every step is passed on). */
extern unsigned long driver_progress_ms;

#endif
