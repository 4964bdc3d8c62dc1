/*
** The few system calls the installer makes, behind one interface: a
** Windows implementation (platform_win32.cpp) and a POSIX stand-in
** (platform_posix.cpp). Everything outside this folder is portable C++.
** Paths and texts are UTF-8, paths '/'-separated (Windows also accepts
** '\'); buffer sizes count bytes. Functions returning int give 0 on
** success and -1 on failure, like the C library.
*/
#ifndef TOLVEX_PLATFORM_H
#define TOLVEX_PLATFORM_H

#include <stddef.h>
#include <stdio.h>

/* True when path names a folder that can be opened for listing; the
** listing is closed again at once. A trailing separator is accepted. */
bool plat_dir_listable(const char *path);

/* Creates one folder (its parent must exist). */
int plat_make_dir(const char *path);

/* What is at path: PLAT_ABSENT when nothing is (no such entry, or a
** folder on the way is missing or is a file), PLAT_FOLDER or PLAT_FILE
** (anything that is not a folder); -1 when the system cannot tell. */
enum { PLAT_ABSENT = 0, PLAT_FILE = 1, PLAT_FOLDER = 2 };
int plat_path_kind(const char *path);

/* Size in bytes of the file at path; -1 when it cannot be queried. */
int plat_file_size(const char *path, long long *size);

/* Reads the first bytes of the regular file at path, at most size of
** them, into buf; the number read, or -1 when nothing regular is there or
** it cannot be read. Never waits on a FIFO or a device: the file is opened
** without blocking and checked before anything is read. */
long plat_read_start(const char *path, char *buf, size_t size);

/* Moves from over to, replacing to in one step where the system allows. */
int plat_replace_file(const char *from, const char *to);

/* Opens a regular file for binary reading. Null on failure, and for a
** FIFO, a device or a folder, which it never waits on. */
FILE *plat_open_read(const char *path);

/* Opens the file at path for appending, creating it when absent: every
** write lands at its end, also while other programs append to it (a log
** many machines add to). With no_follow a link at path is refused. Null
** on failure (plat_last_error says why), and for a FIFO, a device or a
** folder, which it never waits on. */
FILE *plat_open_append(const char *path, int no_follow);

/* Copies the user's Documents folder, as the system reports it, into buf.
** -1 when there is none or it does not fit. */
int plat_documents_folder(char *buf, size_t size);

/* The folder to start from when the system reports no Documents folder:
** "C:/" on Windows, "/" elsewhere. */
const char *plat_root_folder(void);

/* 1 when the entry at path is one the system's file manager leaves out of
** its listings by an attribute (hidden or system, on Windows), else 0.
** Names that begin with '.' are the caller's rule, on every system. */
int plat_hidden_entry(const char *path);

/* Called once at start: a drive without a medium then fails the calls
** that touch it instead of raising the system's "insert a disk" box. */
void plat_quiet_missing_media(void);

/* The program's own icon from its resources, at the sizes the system
** draws a window's title bar and taskbar button (big) and its caption
** (small): on Windows icon 1 as HICONs, shared, never to be freed; -1
** elsewhere, where a program carries no icon resource. */
int plat_program_icons(void **big, void **small);

/* ---- writes and deletes that never follow a link ------------------ */
/* Only the last component of a path is never followed: folders on the
** way may be links (users keep libraries in linked folders). A link is a
** symbolic link, on Windows any reparse point. */

/* 1 when the last component of path is a link, 0 when it is not or when
** nothing is there, -1 when the system cannot tell. */
int plat_is_link(const char *path);

/* Opens path for binary writing without following a link there.
** PLAT_CREATE_NEW creates the file and fails when anything is at path;
** PLAT_REPLACE also truncates an existing plain file, and fails on a
** link. Null on failure. */
enum { PLAT_REPLACE = 0, PLAT_CREATE_NEW = 1 };
FILE *plat_open_write_no_follow(const char *path, int how);

/* Deletes the file at path, or the link itself when path is a link:
** never what a link points to. Fails on a folder. */
int plat_remove_no_follow(const char *path);

/* ---- end of the no-follow block ------------------------------------ */

/* ---- folders held open, reads that never block, durable commits ---- */
/* The install works in folders held open: a folder is opened once, and
** every name in it is one component, never a path. Confined, the
** folders below the one opened first are entered without following a
** link (on POSIX openat with O_NOFOLLOW | O_DIRECTORY from the open
** folder; on Windows a component with the reparse-point attribute is
** refused), so nothing can lead the install outside the chosen folder.
** On failure these return an error code of their own (below) and leave
** the system's code in plat_last_error. */

enum { PLAT_DIR_PATH_SIZE = 272 };
struct PlatDir {
  int fd;                          /* POSIX: the open folder, else -1 */
  char path[PLAT_DIR_PATH_SIZE];   /* the folder's path, ending with '/' */
  void *hold;                      /* Windows: the handle of plat_dir_hold, else null */
};

/* Results of the calls below: 0, or what went wrong. */
enum {
  PLAT_OK = 0,
  PLAT_ERR_SYSTEM = -1,   /* the system refused; plat_last_error says why */
  PLAT_ERR_LINK = -2,     /* a link (on Windows any reparse point) is there */
  PLAT_ERR_NOT_FILE = -3, /* a FIFO, device, socket or folder is there */
  PLAT_ERR_NOT_FOLDER = -4,
  PLAT_ERR_BUSY = -5,     /* another holder of a lock */
  PLAT_ERR_READ_ONLY = -6 /* a read-only file refuses to be replaced */
};

/* Opens the folder path (it may be a link); dir->path gets it with a
** trailing '/'. */
int plat_dir_open(PlatDir *dir, const char *path);

/* Opens the folder path like plat_dir_open and holds it for a whole run:
** on POSIX the descriptor is the folder whatever later happens to its
** name; on Windows a handle is also kept on it without delete sharing,
** so that the folder cannot be renamed, replaced or removed meanwhile. */
int plat_dir_hold(PlatDir *dir, const char *path);

/* A second opening of the folder from: a copy of its descriptor (POSIX),
** so that from's folder is reached whatever has become of its path. The
** copy holds nothing on Windows; close it with plat_dir_close. */
int plat_dir_copy(PlatDir *to, const PlatDir *from);

/* An identifier of the disk (file system) that holds dir, for telling
** the disks a run has written apart; 0 on Windows, where every write
** went through to the disk at once. */
int plat_dir_disk(PlatDir *dir, unsigned long long *disk);

/* Replaces dir by its sub-folder name (one component), made first when
** it is absent and create is set (one made meanwhile by another program
** is fine). Confined, a link at name fails with PLAT_ERR_LINK; else a
** link to a folder is followed. On failure dir stays as it was. */
int plat_dir_enter(PlatDir *dir, const char *name, int create, int confined);

void plat_dir_close(PlatDir *dir);

/* Flushes the folder's own entries (names added, renamed, removed) to
** the disk. On Windows a no-op: MoveFileExW writes through. */
int plat_dir_flush(PlatDir *dir);

/* What is at name in dir, a link not followed. */
enum { PLAT_ENTRY_ABSENT = 0, PLAT_ENTRY_FILE = 1, PLAT_ENTRY_FOLDER = 2,
       PLAT_ENTRY_LINK = 3, PLAT_ENTRY_FIFO = 4, PLAT_ENTRY_DEVICE = 5,
       PLAT_ENTRY_SOCKET = 6 };
int plat_entry_kind(PlatDir *dir, const char *name);

/* The permissions and owner of a file, taken from its open descriptor. */
struct PlatFileInfo {
  int valid;
  unsigned mode, owner, group;
};

/* Reads the regular file name of dir whole into a malloc'ed buffer
** (*data, *size; the caller frees it). It is opened without blocking
** and checked with fstat before a byte is read: anything but a regular
** file fails with PLAT_ERR_NOT_FILE (*kind says what it is). Confined,
** a link at name fails with PLAT_ERR_LINK; else it is followed. info,
** when given, gets the file's permissions and owner. */
int plat_read_whole(PlatDir *dir, const char *name, int confined, char **data,
                    size_t *size, PlatFileInfo *info, int *kind);

/* Puts n bytes at name in dir in one step: they are written to the file
** temp of the same folder, created exclusively and never through a link
** (a leftover one is removed first), flushed as flush says, given like's
** permissions (and owner, when run as root), and renamed over name; the
** folder is not flushed here. Whatever is at name is replaced, never
** opened. PLAT_FLUSH_NOW flushes the file before the rename (a file that
** replaces another); PLAT_FLUSH_LATER lets a new file wait for
** plat_flush_disk where the system can flush all at once (POSIX), else
** flushes it now. Returns 0 or the step that failed; the temporary file
** never stays. */
enum { PLAT_FLUSH_NONE = 0, PLAT_FLUSH_NOW = 1, PLAT_FLUSH_LATER = 2 };
enum { PLAT_STEP_CREATE = 1, PLAT_STEP_WRITE = 2, PLAT_STEP_FLUSH = 3,
       PLAT_STEP_CLOSE = 4, PLAT_STEP_RENAME = 5 };
int plat_commit_file(PlatDir *dir, const char *temp, const char *name, const void *data,
                     size_t n, const PlatFileInfo *like, int flush);

/* The first half of plat_commit_file: the bytes go to the new file temp
** of dir (created exclusively, never through a link, a leftover one
** removed first), with like's permissions, flushed as flush says, and
** closed; it stays there under its temporary name. Returns 0 or the
** step that failed, and then the temporary file is gone. */
int plat_write_temp(PlatDir *dir, const char *temp, const void *data, size_t n,
                    const PlatFileInfo *like, int flush);

/* The second half: renames from over to in dir, replacing what is there.
** A file the system marks read-only refuses to be replaced (Windows; the
** stand-in refuses a file without any write permission bit likewise):
** that gives PLAT_ERR_READ_ONLY, after which plat_clear_read_only may
** make it replaceable. */
int plat_rename_entry(PlatDir *dir, const char *from, const char *to);

/* Takes the read-only mark off the file name of dir (Windows: the
** read-only attribute; the stand-in: gives the owner write permission). */
int plat_clear_read_only(PlatDir *dir, const char *name);

/* Flushes everything written on the disk of dir that waits for it (the
** files committed with PLAT_FLUSH_LATER, folders' entries): syncfs on
** Linux, fsync of the folder elsewhere on POSIX; on Windows nothing
** waits, every file and move was written through. */
int plat_flush_disk(PlatDir *dir);

/* Deletes the file or link name of dir (never a folder, never what a
** link points to). */
int plat_remove_entry(PlatDir *dir, const char *name);

/* Deletes the empty folder name of dir (never a file, never what a link
** points to); a folder that holds anything stays and fails. */
int plat_remove_folder(PlatDir *dir, const char *name);

/* Whether name in dir can be replaced now: on Windows it is opened for
** delete with full sharing, which a program holding it open without
** delete sharing (a running IDE) refuses; on POSIX the folder must be
** writable. PLAT_OK or PLAT_ERR_SYSTEM. */
int plat_can_replace(PlatDir *dir, const char *name);

/* 1 when the entry name of dir ("." for dir itself) belongs to the
** administrator (root) while this process runs without those rights: what
** an elevated run left, which an ordinary user's run cannot change; else 0.
** Always 0 on Windows, where the folder's access rules decide. */
int plat_entry_admin_owned(PlatDir *dir, const char *name);

/* Bytes free for this user on the disk of dir. */
int plat_free_space(PlatDir *dir, unsigned long long *bytes);

/* The unit in which the disk of dir allocates files (its block or
** cluster size, in bytes): every file takes a whole number of them. */
int plat_block_size(PlatDir *dir, unsigned long *bytes);

/* Takes the lock file name in dir for this process: made when absent,
** held until plat_unlock_folder (or the process ends, killed too, which
** makes a lock file left behind stale). PLAT_ERR_BUSY when another
** process holds it. lock gets a handle. */
int plat_lock_folder(PlatDir *dir, const char *name, void **lock);

/* Releases the lock and removes its file. */
void plat_unlock_folder(void *lock);

/* What a system error code means for the user. */
enum { PLAT_CAUSE_OTHER = 0, PLAT_CAUSE_NO_SPACE = 1, PLAT_CAUSE_READ_ONLY = 2,
       PLAT_CAUSE_ACCESS = 3, PLAT_CAUSE_IN_USE = 4 };
int plat_error_cause(unsigned long code);

/* ---- end of the held-folder block ---------------------------------- */

/* 1 when the process runs with usable administrator rights, else 0.
** Asked afresh every time. */
int plat_is_admin(void);

/* Test seam of the POSIX stand-in: the effective user id it asks. */
extern unsigned (*plat_effective_uid)(void);

/* A clock in milliseconds for telling how long something has run: it
** never goes back, its zero is arbitrary and it may wrap (differences
** taken in unsigned arithmetic stay right). */
unsigned long plat_milliseconds(void);

/* ---- driver: temporary folder, INF files and devices --------------- */

/* What the driver page deals with: the setup library of Windows (the
** real one, or on POSIX the stand-in's emulated Windows, used exactly
** when TOLVEXKIT_SYSTEM_ROOT is set: for tests and pictures), or the
** serial ports of a POSIX system, whose kernel has the driver. */
enum { PLAT_DRIVER_WINDOWS = 1, PLAT_DRIVER_SERIAL_PORTS = 2 };
int plat_driver_system(void);

/* The true Windows version (RtlGetVersion: unlike GetVersionEx it does
** not depend on the program's manifest); the emulated system's on POSIX. */
void plat_windows_version(unsigned *major, unsigned *minor, unsigned *build);

/* The user's temporary folder, ending with a separator so that a file
** name can be appended: on Windows the system's ("C:\" when it names
** none); on POSIX a private folder (mode 0700) made for this run under
** $TMPDIR (else /tmp). -1 when none can be made, with buf holding the
** message that says under which folder and why. */
int plat_temp_folder(char *buf, size_t size);

/* An INF file opened by the system's rules for Windows NT style INFs;
** a bare file name is looked up in the system's INF store. Null when it
** cannot be opened or is not of that style. */
void *plat_inf_open(const char *path);
void plat_inf_close(void *inf);

/* A place in an open INF: a line of a section. Its fields belong to the
** implementation. */
struct PlatInfLine {
  void *inf;
  void *current;
  unsigned section;
  unsigned line;
};

/* The first line of a section (name matched ignoring case), or the line
** after *line in its section. */
int plat_inf_first_line(void *inf, const char *section, PlatInfLine *line);
int plat_inf_next_line(PlatInfLine *line);

/* The text of a line as the setup library renders it, into buf; len gets
** its length. -1 when it does not fit. */
int plat_inf_line_text(PlatInfLine *line, char *buf, size_t size, size_t *len);

/* The names of the INF files installed in the system, each ended by a NUL
** and the list by an empty name. With buf null (or too small) only
** needed is set, the size the list takes. */
int plat_installed_inf_list(char *buf, size_t size, size_t *needed);

/* Copies an INF file into the system's INF store (under a name of the
** system's choosing; a file whose bytes are there already is not copied
** again). */
int plat_copy_inf_to_store(const char *path);

/* The system's driver update: binds the INF to the present devices that
** list hardware_id; parent is the native window for its dialogs, or null. */
int plat_update_driver(void *parent, const char *hardware_id, const char *inf_path);

/* The list of every device the system knows, of all classes, present or
** not; null on failure. Devices are taken by index 0, 1, ... until
** plat_device_at fails. */
struct PlatDevice {
  alignas(8) unsigned char record[32];
};
void *plat_devices_open(void);
int plat_device_at(void *devices, unsigned index, PlatDevice *device);
void plat_devices_close(void *devices);

/* A device's identifiers: kind PLAT_HARDWARE_IDS or PLAT_COMPATIBLE_IDS.
** buf gets the value as stored, got its size in bytes and type its value
** type (PLAT_MULTI_SZ for a list of strings). */
enum { PLAT_HARDWARE_IDS = 1, PLAT_COMPATIBLE_IDS = 2, PLAT_MULTI_SZ = 7 };
int plat_device_ids(void *devices, PlatDevice *device, int kind, char *buf, size_t size,
                    unsigned *type, size_t *got);

/* Whether the device is connected now: PLAT_DEVICE_ABSENT only when the
** system reports it has no such device node. */
enum { PLAT_DEVICE_PRESENT = 1, PLAT_DEVICE_ABSENT = 0, PLAT_DEVICE_UNKNOWN = -1 };
int plat_device_status(void *devices, PlatDevice *device);

/* The device's configuration flags (a 32-bit value). */
int plat_device_config_flags(void *devices, PlatDevice *device, unsigned *flags);
int plat_set_device_config_flags(void *devices, PlatDevice *device, unsigned flags);

/* ---- serial ports of a POSIX system ------------------------------- */

/* Who may open the serial ports a USB serial board appears as. */
enum { PLAT_NAME_SIZE = 64, PLAT_SERIAL_PORTS_MAX = 8 };

/* One port present now (/dev/ttyACM*, /dev/ttyUSB*). */
struct PlatSerialPort {
  char path[PLAT_NAME_SIZE];  /* "/dev/ttyACM0" */
  int can_open;               /* the kernel lets this process open it for reading
                              ** and writing now (mode, ACLs, the session's groups) */
  unsigned owner;             /* its owner's user id */
  long gid;                   /* its group's id */
  char group[PLAT_NAME_SIZE]; /* that group's name; "" when it has none */
  int group_opens;            /* its mode gives that group reading and writing */
  int member;                 /* the user is in that group (listed, or primary) */
  int session_has;            /* the running process has that group */
};

struct PlatSerialAccess {
  int port_count;             /* ports present, at most PLAT_SERIAL_PORTS_MAX */
  PlatSerialPort port[PLAT_SERIAL_PORTS_MAX];
  int more_ports;             /* present ports beyond those */
  /* The group a port plugged in later will have: that of /dev/ttyS0, else
  ** the first of dialout and uucp that /etc/group has ("" when none; a
  ** port of the root group counts as none). */
  char group[PLAT_NAME_SIZE];
  int member;                 /* the user is in it (listed, or primary) */
  int session_has;            /* the running process has it already */
  char user[PLAT_NAME_SIZE];  /* the effective user's name; its id when it has none */
  int user_named;             /* the user list has a name for it */
  int logs_in;                /* its login shell is not nologin or false */
  int is_root;                /* root opens every port */
  int modem_manager;          /* ModemManager runs */
};

/* Fills access; -1 on Windows, which has no such thing. Ports are taken
** in name order. */
int plat_serial_access(PlatSerialAccess *access);

/* Test seams: a folder standing for "/" where those answers are read
** (dev/, etc/group, etc/passwd, proc/); "" for the system itself. The
** session's groups are always the process's own. plat_serial_can_open
** answers for a port's path (below that folder): the kernel's access
** check with the effective ids unless a test puts its own in. */
extern const char *plat_serial_root;
extern int (*plat_serial_can_open)(const char *path);

/* ---- the command line's console ------------------------------------- */

/* The program is a windowed one on Windows, without a console of its
** own: when it was started from a console, what it writes to stdout and
** stderr goes there (as UTF-8), unless a stream was redirected. Nothing
** elsewhere, where the streams are the terminal's already. */
void plat_attach_console(void);

/* 1 when stderr is a terminal (on Windows a console), else 0. */
int plat_stderr_is_terminal(void);

/* The time now, UTC, as "2026-12-21T14:05:09Z", into buf (size bytes,
** cut there). */
void plat_utc_time_text(char *buf, size_t size);

/* The error code of the last failed call of this layer (the system's own
** code), and the system's text for a code ("" when it has none). */
unsigned long plat_last_error(void);
void plat_error_text(unsigned long code, char *buf, size_t size);

#endif
