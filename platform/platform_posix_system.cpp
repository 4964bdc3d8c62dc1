/*
** POSIX stand-in for the Windows setup library: an emulated Windows kept
** below one folder, the system root $TOLVEXKIT_SYSTEM_ROOT, made on first
** use. It exists for tests and pictures only: without the variable there
** is no emulated Windows (plat_driver_system), and every call of this
** file fails. It holds
**
**   inf/          the INF store; an INF copied in is stored as oemN.inf
**                 with the lowest free N, unless its bytes are there already;
**   devices.txt   the device list, one device a line, fields separated by
**                 tabs: instance id, present (1 or 0), configuration flags
**                 in hex, hardware ids separated by ';', compatible ids
**                 separated by ';', store name of the bound INF (may be
**                 empty). Lines are taken by length; a malformed line
**                 (one holding a NUL byte too) is no device and is kept as
**                 it is; a missing file is an empty list. A walk's changes
**                 are written once, to a new file that then replaces the
**                 old one;
**   version.txt   the Windows version, "major.minor.build" (10.0.19045);
**                 Windows 7 (6.1.7601) when missing. From 6.2 on, an INF
**                 copy is refused for want of a signed catalog.
**
** Only regular files are read, and never with an open that can wait. An
** INF enters the store through a temporary file, whole or not at all.
**
** INF files are read by inf_text.cpp. Error codes are those Windows gives
** for the same failure, with its wording; plat_last_error answers for the
** last failed call.
*/
#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "inf_text.h"
#include "platform.h"
#include "platform_posix_int.h"

namespace {

/* Windows codes the stand-in reports. */
enum : unsigned long {
  ERR_FILE_NOT_FOUND = 2, ERR_PATH_NOT_FOUND = 3, ERR_ACCESS_DENIED = 5,
  ERR_NOT_ENOUGH_MEMORY = 8, ERR_INVALID_DATA = 13, ERR_WRITE_PROTECT = 19,
  ERR_SHARING_VIOLATION = 32, ERR_FILE_EXISTS = 80, ERR_DISK_FULL = 112,
  ERR_FILENAME_TOO_LONG = 206, ERR_DIRECTORY_NOT_EMPTY = 145, ERR_INSUFFICIENT_BUFFER = 122,
  ERR_NO_MORE_ITEMS = 259, ERR_FILE_INVALID = 1006, ERR_WRONG_INF_STYLE = 0xE0000100,
  ERR_LINE_NOT_FOUND = 0xE0000102, ERR_NO_SUCH_DEVINST = 0xE000020B,
  ERR_NO_CATALOG_FOR_OEM_INF = 0xE000022F,
  ERR_GEN_FAILURE = 31
};

struct ErrorText {
  unsigned long code;
  const char *text;
};

const ErrorText error_texts[] = {
    {ERR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERR_ACCESS_DENIED, "Access is denied."},
    {ERR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command."},
    {ERR_INVALID_DATA, "The data is invalid."},
    {ERR_WRITE_PROTECT, "The media is write protected."},
    {ERR_GEN_FAILURE, "A device attached to the system is not functioning."},
    {ERR_SHARING_VIOLATION,
     "The process cannot access the file because it is being used by another process."},
    {ERR_FILE_EXISTS, "The file exists."},
    {ERR_DIRECTORY_NOT_EMPTY, "The directory is not empty."},
    {ERR_FILENAME_TOO_LONG, "The filename or extension is too long."},
    {ERR_DISK_FULL, "There is not enough space on the disk."},
    {ERR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERR_NO_MORE_ITEMS, "No more data is available."},
    {ERR_FILE_INVALID, "The volume for a file has been externally altered so that the opened file is no longer valid."},
    {ERR_WRONG_INF_STYLE, "The style of the INF is different than what was requested."},
    {ERR_LINE_NOT_FOUND, "The required line was not found in the INF."},
    {ERR_NO_SUCH_DEVINST, "The device instance does not exist in the hardware tree."},
    {ERR_NO_CATALOG_FOR_OEM_INF,
     "The third-party INF does not contain digital signature information."},
};

unsigned long last_error;

bool fail(unsigned long code) {
  last_error = code;
  return false;
}

/* The Windows code for the errno of a failed file operation. */
bool fail_errno(void) {
  switch (errno) {
    case ENOENT: return fail(ERR_FILE_NOT_FOUND);
    case ENOTDIR: return fail(ERR_PATH_NOT_FOUND);
    case EACCES: case EPERM: case ELOOP: return fail(ERR_ACCESS_DENIED);
    case ENOMEM: return fail(ERR_NOT_ENOUGH_MEMORY);
    case EROFS: return fail(ERR_WRITE_PROTECT);
    case EEXIST: return fail(ERR_FILE_EXISTS);
    case ENOSPC: case EDQUOT: return fail(ERR_DISK_FULL);
    case EBUSY: case ETXTBSY: return fail(ERR_SHARING_VIOLATION);
    case ENAMETOOLONG: return fail(ERR_FILENAME_TOO_LONG);
    case ENOTEMPTY: return fail(ERR_DIRECTORY_NOT_EMPTY);
    default: return fail(ERR_GEN_FAILURE);
  }
}

int result(bool ok) { return ok ? 0 : -1; }

/* ---- the system root ---------------------------------------------- */

enum { ROOT_SIZE = 1024, NAME_SIZE = 256 };

bool make_dirs(char *path) {
  for (char *p = path + 1; *p; p++) {
    if (*p != '/') continue;
    *p = '\0';
    bool made = mkdir(path, 0755) == 0 || errno == EEXIST;
    *p = '/';
    if (!made) return fail_errno();
  }
  return true;
}

/* The emulated system's folder, "" when TOLVEXKIT_SYSTEM_ROOT is not set:
** then this is no emulated Windows, and the driver page tells the truth
** of the system it runs on. */
const char *named_root(void) {
  const char *named = getenv("TOLVEXKIT_SYSTEM_ROOT");
  return named ? named : "";
}

/* The system root ending with '/', its folders made. */
bool system_root(char *root) {
  const char *named = named_root();
  if (!*named) return fail(ERR_PATH_NOT_FOUND);
  int n = snprintf(root, ROOT_SIZE, "%s/", named);
  if (n <= 0 || n >= ROOT_SIZE - 64) return fail(ERR_PATH_NOT_FOUND);
  /* Made once; a root that later goes away is made again. */
  static char made[ROOT_SIZE];
  struct stat st;
  if (strcmp(made, root) == 0 && stat(root, &st) == 0 && S_ISDIR(st.st_mode)) return true;
  if (!make_dirs(root)) return false;
  strcpy(made, root);
  return true;
}

/* root + "inf/" (made when missing) or root + name. */
bool system_path(char *path, const char *name) {
  char root[ROOT_SIZE];
  if (!system_root(root)) return false;
  if (snprintf(path, ROOT_SIZE, "%s%s", root, name) >= ROOT_SIZE) return fail(ERR_PATH_NOT_FOUND);
  if (strcmp(name, "inf/") == 0) {
    struct stat st;
    if (stat(path, &st) != 0 && (errno != ENOENT || mkdir(path, 0755) != 0 || stat(path, &st) != 0))
      return fail_errno();
    if (!S_ISDIR(st.st_mode)) return fail(ERR_PATH_NOT_FOUND);
  }
  return true;
}

/* ---- the emulated Windows version ------------------------------- */

char *read_file(const char *path, size_t *size);

/* From version.txt ("major.minor.build", as RtlGetVersion gives it);
** Windows 7 SP1 (6.1.7601) when there is none or it does not read. Read
** as every file of the emulated system is: a FIFO there never waits. */
void emulated_version(unsigned *major, unsigned *minor, unsigned *build) {
  *major = 6, *minor = 1, *build = 7601;
  char path[ROOT_SIZE];
  if (!system_path(path, "version.txt")) return;
  size_t size = 0;
  char *text = read_file(path, &size);
  if (!text) return;
  unsigned a = 0, b = 0, c = 0;
  int got = sscanf(text, "%u.%u.%u", &a, &b, &c);
  free(text);
  if (got >= 2) *major = a, *minor = b, *build = got == 3 ? c : 0;
}

/* 64-bit Windows 8 (6.2) and later refuse an INF package without a signed
** catalog. The stand-in checks no signatures: on those versions it
** refuses every copy, as Windows does for the payload's unsigned INF. */
bool inf_signed_if_required(const char *, size_t) {
  unsigned major, minor, build;
  emulated_version(&major, &minor, &build);
  return major < 6 || (major == 6 && minor < 2);
}

/* ---- files --------------------------------------------------------- */

/* The whole file, NUL-terminated, in memory the caller frees. Only a
** regular file is read, and the open never waits: a FIFO or a device in
** the store would otherwise hold the open (and the program) forever. */
char *read_file(const char *path, size_t *size) {
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail_errno(), nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return fail(ERR_ACCESS_DENIED), nullptr;
  }
  size_t cap = (size_t)st.st_size, n = 0;
  char *data = (char *)malloc(cap + 1);
  bool bad = false;
  while (data && n < cap) {
    ssize_t got = read(fd, data + n, cap - n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      bad = got < 0;
      break;
    }
    n += (size_t)got;
  }
  close(fd);
  if (!data) return fail(ERR_NOT_ENOUGH_MEMORY), nullptr;
  if (bad) return free(data), fail(ERR_GEN_FAILURE), nullptr;
  data[n] = '\0';
  *size = n;
  return data;
}

/* Writes a new file that must not exist yet (a link there is not
** followed), through to the disk. */
bool write_new_file(const char *path, const char *data, size_t size) {
  FILE *f = plat_open_write_no_follow(path, PLAT_CREATE_NEW);
  if (!f) return fail_errno();
  bool ok = fwrite(data, 1, size, f) == size && fflush(f) == 0 && fsync(fileno(f)) == 0;
  if (!ok) fail_errno();
  if (fclose(f) != 0 && ok) ok = fail_errno();
  if (!ok) unlink(path);
  return ok;
}

/* Flushes the folder holding path, so that a rename or link in it lasts. */
void sync_folder_of(const char *path) {
  char folder[ROOT_SIZE];
  const char *slash = strrchr(path, '/');
  if (!slash || slash - path >= (long)sizeof folder - 1) return;
  snprintf(folder, sizeof folder, "%.*s/", (int)(slash - path), path);
  int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

/* A temporary file at tmp (anything left there by a killed run goes
** first) holding data, through to the disk. */
bool write_temporary(const char *tmp, const char *data, size_t size) {
  unlink(tmp);
  return write_new_file(tmp, data, size);
}

/* data replaces the file at path in one step: through tmp and a rename. */
bool replace_file(const char *path, const char *tmp, const char *data, size_t size) {
  if (!write_temporary(tmp, data, size)) return false;
  if (rename(tmp, path) != 0) {
    fail_errno();
    unlink(tmp);
    return false;
  }
  sync_folder_of(path);
  return true;
}

bool has_inf_suffix(const char *name) {
  size_t n = strlen(name);
  return n > 4 && strcasecmp(name + n - 4, ".inf") == 0;
}

int compare_names(const void *a, const void *b) {
  return strcmp(*(const char *const *)a, *(const char *const *)b);
}

/* Whether the store's entry name is a regular file (a link to one counts);
** a FIFO, a device or a folder named like an INF is no INF. */
bool is_regular_entry(DIR *dir, const char *name) {
  struct stat st;
  return fstatat(dirfd(dir), name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

/* The .inf file names of the store, sorted; the caller frees the array and
** each name. */
char **store_names(const char *store, int *count) {
  DIR *dir = opendir(store);
  if (!dir) return fail_errno(), nullptr;
  int cap = 64, n = 0;
  char **names = (char **)malloc(sizeof(char *) * cap);
  struct dirent *e;
  while (names && (e = readdir(dir)) != nullptr) {
    if (!has_inf_suffix(e->d_name) || !is_regular_entry(dir, e->d_name)) continue;
    if (n == cap) {
      char **bigger = (char **)realloc(names, sizeof(char *) * (cap *= 2));
      if (!bigger) break;
      names = bigger;
    }
    if (!(names[n] = strdup(e->d_name))) break;
    n++;
  }
  closedir(dir);
  if (!names) return fail(ERR_NOT_ENOUGH_MEMORY), nullptr;
  qsort(names, n, sizeof(char *), compare_names);
  *count = n;
  return names;
}

void free_names(char **names, int count) {
  for (int i = 0; i < count; i++) free(names[i]);
  free(names);
}

/* The store name holding exactly these bytes, into name; false when none. */
bool find_in_store(const char *store, char **names, int count, const char *data, size_t size,
                   char *name) {
  char path[ROOT_SIZE];
  for (int i = 0; i < count; i++) {
    if (snprintf(path, sizeof path, "%s%s", store, names[i]) >= (int)sizeof path) continue;
    size_t n;
    char *bytes = read_file(path, &n);
    bool same = bytes && n == size && memcmp(bytes, data, size) == 0;
    free(bytes);
    if (same) return snprintf(name, NAME_SIZE, "%s", names[i]), true;
  }
  return false;
}

/* The copy is written whole to a temporary file first (not named like an
** INF, so the store never lists it), then linked in as oemN.inf with the
** lowest free N: a link fails where a name is taken, and a copy killed
** half-way leaves no partial oemN.inf. */
bool link_as_oem_name(const char *store, const char *tmp, char *name) {
  char target[ROOT_SIZE];
  for (int n = 0; n < 100000; n++) {
    snprintf(name, NAME_SIZE, "oem%d.inf", n);
    snprintf(target, sizeof target, "%s%s", store, name);
    if (link(tmp, target) == 0) return true;
    if (errno != EEXIST) return fail_errno();
  }
  return fail(ERR_FILE_EXISTS);
}

bool add_to_store(const char *store, const char *data, size_t size, char *name) {
  char tmp[ROOT_SIZE + 16];
  snprintf(tmp, sizeof tmp, "%s.copy.tmp", store);
  if (!write_temporary(tmp, data, size)) return false;
  bool ok = link_as_oem_name(store, tmp, name);
  unlink(tmp);
  if (ok) sync_folder_of(tmp);
  return ok;
}

/* Stores the INF at path as oemN.inf (lowest free N) unless its bytes are
** there already; name gets the store name either way. */
bool store_inf(const char *path, char *name) {
  char store[ROOT_SIZE];
  size_t size;
  if (!system_path(store, "inf/")) return false;
  char *data = read_file(path, &size);
  if (!data) return false;
  InfText text = {data, size, ""};
  unsigned long error = inf_open_error(&text);
  bool ok = (error == 0 || fail(error)) &&
            (inf_signed_if_required(data, size) || fail(ERR_NO_CATALOG_FOR_OEM_INF));
  int count = 0;
  char **names = ok ? store_names(store, &count) : nullptr;
  if (ok && !names) ok = false;
  if (ok && !find_in_store(store, names, count, data, size, name))
    ok = add_to_store(store, data, size, name);
  if (names) free_names(names, count);
  free(data);
  return ok;
}

/* ---- the device list ----------------------------------------------- */

/* A device of devices.txt. Its fields point into the list's parsed copy
** of the file; line and length place its line in the file's bytes. */
struct Device {
  const char *instance, *present_text, *flags_text, *hardware, *compatible, *bound;
  int present;
  unsigned flags;
  size_t line, length;
  bool changed;
};

/* devices.txt as read, and its devices in file order. Changes are made in
** memory and written once, when the list is closed (or, for a list still
** open, when the program ends): one walk over the devices writes the
** file once, however many it changes. */
struct DeviceList {
  char *text, *fields;  /* the file's bytes; a copy split into fields */
  size_t size;
  Device *devices;
  unsigned count;
  bool changed;
  char bound_name[NAME_SIZE];  /* the store name a change binds */
  DeviceList *next_open;
};

DeviceList *open_lists;

enum { DEVICE_FIELDS = 6 };

/* Splits the line at [at, at + length) of the copy into its fields, in
** place; false when it is no device. A line holding a NUL byte is none
** (and is written back as it was). */
bool parse_device(DeviceList *list, size_t at, size_t length, Device *d) {
  char *line = list->fields + at;
  if (memchr(line, '\0', length)) return false;
  line[length] = '\0';
  char *field[DEVICE_FIELDS];
  int n = 0;
  field[n++] = line;
  for (char *p = line; *p; p++) {
    if (*p != '\t') continue;
    if (n == DEVICE_FIELDS) return false;
    *p = '\0';
    field[n++] = p + 1;
  }
  if (n < DEVICE_FIELDS - 1 || !*field[0]) return false;
  if (strcmp(field[1], "0") != 0 && strcmp(field[1], "1") != 0) return false;
  char *end;
  errno = 0;
  unsigned long flags = strtoul(field[2], &end, 16);
  if (!*field[2] || *end || errno != 0 || flags > 0xFFFFFFFFul) return false;
  *d = Device{field[0], field[1], field[2], field[3], field[4], n > 5 ? field[5] : "",
              field[1][0] == '1', (unsigned)flags, at, length, false};
  return true;
}

/* The lines of the file, by length (a NUL byte is a byte like any other):
** each line without its "\n" or "\r\n". */
void parse_devices(DeviceList *list) {
  const char *text = list->text;
  for (size_t at = 0; at < list->size;) {
    const char *nl = (const char *)memchr(text + at, '\n', list->size - at);
    size_t end = nl ? (size_t)(nl - text) : list->size;
    size_t length = end - at;
    if (length > 0 && text[at + length - 1] == '\r') length--;
    if (parse_device(list, at, length, &list->devices[list->count])) list->count++;
    at = end + 1;
  }
}

void write_open_lists(void);

DeviceList *load_devices(void) {
  char path[ROOT_SIZE];
  if (!system_path(path, "devices.txt")) return nullptr;
  DeviceList *list = (DeviceList *)calloc(1, sizeof *list);
  if (!list) return fail(ERR_NOT_ENOUGH_MEMORY), nullptr;
  list->text = read_file(path, &list->size);
  if (!list->text) list->size = 0;  /* a missing or unreadable file has no devices */
  unsigned lines = 1;
  for (size_t i = 0; i < list->size; i++) lines += list->text[i] == '\n';
  list->fields = (char *)malloc(list->size + 1);
  list->devices = (Device *)calloc(lines, sizeof(Device));
  if (!list->fields || !list->devices) {
    free(list->text);
    free(list->fields);
    free(list->devices);
    free(list);
    return fail(ERR_NOT_ENOUGH_MEMORY), nullptr;
  }
  if (list->size) memcpy(list->fields, list->text, list->size);
  parse_devices(list);
  static bool at_exit_registered;
  if (!at_exit_registered) at_exit_registered = atexit(write_open_lists) == 0;
  list->next_open = open_lists;
  open_lists = list;
  return list;
}

/* Appends bytes to a growing buffer; false when out of memory. */
struct Output {
  char *data;
  size_t size, cap;
};

bool append(Output *out, const char *bytes, size_t n) {
  if (n == 0) return true;  /* nothing to copy, perhaps into no buffer yet */
  if (out->size + n > out->cap) {
    size_t cap = (out->size + n) * 2 + 256;
    char *bigger = (char *)realloc(out->data, cap);
    if (!bigger) return false;
    out->data = bigger;
    out->cap = cap;
  }
  memcpy(out->data + out->size, bytes, n);
  out->size += n;
  return true;
}

bool append_changed_device(Output *out, const Device *d) {
  char flags[16];
  snprintf(flags, sizeof flags, "%x", d->flags);
  const char *const field[DEVICE_FIELDS] = {d->instance, d->present_text, flags,
                                            d->hardware, d->compatible,   d->bound};
  for (int i = 0; i < DEVICE_FIELDS; i++)
    if ((i > 0 && !append(out, "\t", 1)) || !append(out, field[i], strlen(field[i])))
      return false;
  return true;
}

/* The file again: every byte as read, but the lines of changed devices
** written from their fields. */
bool render_devices(const DeviceList *list, Output *out) {
  size_t at = 0;
  for (unsigned i = 0; i < list->count; i++) {
    const Device *d = &list->devices[i];
    if (!d->changed) continue;
    if (!append(out, list->text + at, d->line - at) || !append_changed_device(out, d))
      return false;
    at = d->line + d->length;
  }
  return append(out, list->text + at, list->size - at);
}

/* Writes a changed list through devices.tmp and a rename. */
bool write_devices(DeviceList *list) {
  if (!list->changed) return true;
  char path[ROOT_SIZE], tmp[ROOT_SIZE];
  if (!system_path(path, "devices.txt") || !system_path(tmp, "devices.tmp")) return false;
  Output out = {nullptr, 0, 0};
  bool ok = render_devices(list, &out) || fail(ERR_NOT_ENOUGH_MEMORY);
  ok = ok && replace_file(path, tmp, out.data ? out.data : "", out.size);
  free(out.data);
  if (ok) list->changed = false;
  return ok;
}

/* At the end of the program: the changes of lists still open (a walk
** ended by a close of the window) are kept, as the system keeps those of
** its own. */
void write_open_lists(void) {
  for (DeviceList *list = open_lists; list; list = list->next_open) write_devices(list);
}

void free_devices(DeviceList *list) {
  for (DeviceList **p = &open_lists; *p; p = &(*p)->next_open)
    if (*p == list) {
      *p = list->next_open;
      break;
    }
  free(list->text);
  free(list->fields);
  free(list->devices);
  free(list);
}

/* True when a ';'-separated list holds id, ASCII case ignored. */
bool list_holds(const char *list, const char *id) {
  size_t n = strlen(id);
  for (const char *p = list; *p;) {
    size_t len = strcspn(p, ";");
    if (len == n && strncasecmp(p, id, n) == 0) return true;
    p += len;
    if (*p) p++;
  }
  return false;
}

bool device_lists_id(const Device *d, const char *id) {
  return list_holds(d->hardware, id) || list_holds(d->compatible, id);
}

Device *device_of(void *devices, PlatDevice *device) {
  DeviceList *list = (DeviceList *)devices;
  unsigned index;
  memcpy(&index, device->record, sizeof index);
  if (!list || index >= list->count) return fail(ERR_INVALID_DATA), nullptr;
  return &list->devices[index];
}

/* ---- open INF files ------------------------------------------------ */

struct OpenInf {
  char *data;
  size_t size;
  char section[NAME_SIZE];
  char folder[ROOT_SIZE];  /* the INF's own, for %01% */
  InfText text;
};

}  // namespace

/* Where and why no private folder could be made, into buf. */
int temp_folder_failed(char *buf, size_t size, const char *tmpdir, bool named, int error) {
  const char *why = strerror(error);
  if (size > 0 && named)
    snprintf(buf, size, "No temporary folder could be made under $TMPDIR (\"%s\"): %s.", tmpdir,
             why);
  else if (size > 0)
    snprintf(buf, size, "No temporary folder could be made under \"%s\": %s.", tmpdir, why);
  errno = error;
  return fail_errno(), -1;
}

int plat_driver_system(void) {
  return *named_root() ? PLAT_DRIVER_WINDOWS : PLAT_DRIVER_SERIAL_PORTS;
}

void plat_windows_version(unsigned *major, unsigned *minor, unsigned *build) {
  emulated_version(major, minor, build);
}

int plat_temp_folder(char *buf, size_t size) {
  static char made[ROOT_SIZE + 1], made_under[ROOT_SIZE];
  const char *tmpdir = getenv("TMPDIR");
  bool named = tmpdir && *tmpdir;
  if (!named) tmpdir = "/tmp";
  /* One private folder per run, made anew only when TMPDIR changes. */
  if (!made[0] || strcmp(made_under, tmpdir) != 0) {
    char pattern[ROOT_SIZE];
    if (snprintf(pattern, sizeof pattern, "%s/tolvexkit-XXXXXX", tmpdir) >= (int)sizeof pattern)
      return temp_folder_failed(buf, size, tmpdir, named, ENAMETOOLONG);
    if (!mkdtemp(pattern)) return temp_folder_failed(buf, size, tmpdir, named, errno);
    snprintf(made, sizeof made, "%s/", pattern);
    snprintf(made_under, sizeof made_under, "%s", tmpdir);
  }
  if (strlen(made) + 1 > size) return fail(ERR_INSUFFICIENT_BUFFER), -1;
  strcpy(buf, made);
  return 0;
}

void *plat_inf_open(const char *path) {
  char full[ROOT_SIZE];
  if (!strchr(path, '/')) {
    if (!system_path(full, "inf/")) return nullptr;
    if (strlen(full) + strlen(path) >= sizeof full) return fail(ERR_FILE_NOT_FOUND), nullptr;
    strcat(full, path);
    path = full;
  }
  OpenInf *inf = (OpenInf *)calloc(1, sizeof *inf);
  if (!inf) return fail(ERR_NOT_ENOUGH_MEMORY), nullptr;
  inf->data = read_file(path, &inf->size);
  const char *slash = strrchr(path, '/');
  snprintf(inf->folder, sizeof inf->folder, "%.*s", (int)(slash - path + 1), path);
  inf->text = {inf->data, inf->size, inf->folder};
  unsigned long error = inf->data ? inf_open_error(&inf->text) : 0;
  if (inf->data && error == 0) return inf;
  if (inf->data) fail(error);
  free(inf->data);
  free(inf);
  return nullptr;
}

void plat_inf_close(void *handle) {
  OpenInf *inf = (OpenInf *)handle;
  if (!inf) return;
  free(inf->data);
  free(inf);
}

int plat_inf_first_line(void *handle, const char *section, PlatInfLine *line) {
  OpenInf *inf = (OpenInf *)handle;
  if (!inf || strlen(section) >= NAME_SIZE) return fail(ERR_LINE_NOT_FOUND), -1;
  strcpy(inf->section, section);
  long at = inf_first_line(&inf->text, section);
  if (at < 0) return fail(ERR_LINE_NOT_FOUND), -1;
  line->inf = inf;
  line->current = nullptr;
  line->section = 0;
  line->line = (unsigned)at;
  return 0;
}

int plat_inf_next_line(PlatInfLine *line) {
  OpenInf *inf = (OpenInf *)line->inf;
  long at = inf_next_line(&inf->text, inf->section, (long)line->line);
  if (at < 0) return fail(ERR_LINE_NOT_FOUND), -1;
  line->line = (unsigned)at;
  return 0;
}

int plat_inf_line_text(PlatInfLine *line, char *buf, size_t size, size_t *len) {
  OpenInf *inf = (OpenInf *)line->inf;
  size_t needed;
  if (inf_line_text(&inf->text, (long)line->line, buf, size, &needed) != 0)
    return fail(ERR_INSUFFICIENT_BUFFER), -1;
  *len = needed - 1;
  return 0;
}

int plat_installed_inf_list(char *buf, size_t size, size_t *needed) {
  char store[ROOT_SIZE];
  int count;
  if (!system_path(store, "inf/")) return -1;
  char **names = store_names(store, &count);
  if (!names) return -1;
  size_t total = 1;
  for (int i = 0; i < count; i++) total += strlen(names[i]) + 1;
  *needed = total;
  bool fits = buf && size >= total;
  if (fits) {
    size_t at = 0;
    for (int i = 0; i < count; i++) {
      size_t n = strlen(names[i]) + 1;
      memcpy(buf + at, names[i], n);
      at += n;
    }
    buf[at] = '\0';
  }
  free_names(names, count);
  return fits ? 0 : (fail(ERR_INSUFFICIENT_BUFFER), -1);
}

int plat_copy_inf_to_store(const char *path) {
  char name[NAME_SIZE];
  return result(store_inf(path, name));
}

int plat_update_driver(void *, const char *hardware_id, const char *inf_path) {
  DeviceList *list = load_devices();
  if (!list) return -1;
  bool matched = false;
  for (unsigned i = 0; i < list->count && !matched; i++)
    matched = list->devices[i].present && device_lists_id(&list->devices[i], hardware_id);
  bool ok = matched || fail(ERR_NO_SUCH_DEVINST);
  if (ok) ok = store_inf(inf_path, list->bound_name);
  for (unsigned i = 0; ok && i < list->count; i++) {
    Device *d = &list->devices[i];
    if (!d->present || !device_lists_id(d, hardware_id)) continue;
    d->bound = list->bound_name;
    d->changed = list->changed = true;
  }
  ok = ok && write_devices(list);
  free_devices(list);
  return result(ok);
}

void *plat_devices_open(void) { return load_devices(); }

int plat_device_at(void *devices, unsigned index, PlatDevice *device) {
  DeviceList *list = (DeviceList *)devices;
  if (!list || index >= list->count) return fail(ERR_NO_MORE_ITEMS), -1;
  memset(device->record, 0, sizeof device->record);
  memcpy(device->record, &index, sizeof index);
  return 0;
}

void plat_devices_close(void *devices) {
  DeviceList *list = (DeviceList *)devices;
  if (!list) return;
  write_devices(list);
  free_devices(list);
}

int plat_device_ids(void *devices, PlatDevice *device, int kind, char *buf, size_t size,
                    unsigned *type, size_t *got) {
  Device *d = device_of(devices, device);
  if (!d) return -1;
  const char *ids = kind == PLAT_HARDWARE_IDS ? d->hardware : d->compatible;
  if (!*ids) return fail(ERR_INVALID_DATA), -1;
  size_t n = strlen(ids) + 2;  /* each id ends with a NUL, the list with one more */
  *got = n;
  *type = PLAT_MULTI_SZ;
  if (n > size) return fail(ERR_INSUFFICIENT_BUFFER), -1;
  for (size_t i = 0; i < n - 2; i++) buf[i] = ids[i] == ';' ? '\0' : ids[i];
  buf[n - 2] = buf[n - 1] = '\0';
  return 0;
}

int plat_device_status(void *devices, PlatDevice *device) {
  Device *d = device_of(devices, device);
  if (!d) return PLAT_DEVICE_UNKNOWN;
  return d->present ? PLAT_DEVICE_PRESENT : PLAT_DEVICE_ABSENT;
}

int plat_device_config_flags(void *devices, PlatDevice *device, unsigned *flags) {
  Device *d = device_of(devices, device);
  if (!d) return -1;
  *flags = d->flags;
  return 0;
}

/* Kept in the list; written when it is closed. */
int plat_set_device_config_flags(void *devices, PlatDevice *device, unsigned flags) {
  Device *d = device_of(devices, device);
  if (!d) return -1;
  d->flags = flags;
  d->changed = ((DeviceList *)devices)->changed = true;
  return 0;
}

unsigned long plat_last_error(void) { return last_error; }

void posix_fail_errno(void) { fail_errno(); }

void plat_error_text(unsigned long code, char *buf, size_t size) {
  if (size == 0) return;
  buf[0] = '\0';
  for (const ErrorText &e : error_texts)
    if (e.code == code) snprintf(buf, size, "%s", e.text);
}
