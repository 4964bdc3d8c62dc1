/*
** POSIX stand-in for the Windows setup library: an emulated system kept
** below one folder, the system root ($TOLVEXKIT_SYSTEM_ROOT, else
** $XDG_DATA_HOME/tolvexkit/system, else ~/.local/share/tolvexkit/system),
** made on first use. It holds
**
**   inf/          the INF store; an INF copied in is stored as oemN.inf
**                 with the lowest free N, unless its bytes are there already;
**   devices.txt   the device list, one device a line, fields separated by
**                 tabs: instance id, present (1 or 0), configuration flags
**                 in hex, hardware ids separated by ';', compatible ids
**                 separated by ';', store name of the bound INF (may be
**                 empty). A malformed line is no device; a missing file is
**                 an empty list. Changes are written to a new file that
**                 then replaces the old one.
**
** INF files are read by inf_text.cpp. Error codes are those Windows gives
** for the same failure, with its wording; plat_last_error answers for the
** last failed call.
*/
#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "inf_text.h"
#include "platform.h"

namespace {

/* Windows codes the stand-in reports. */
enum : unsigned long {
  ERR_FILE_NOT_FOUND = 2, ERR_PATH_NOT_FOUND = 3, ERR_ACCESS_DENIED = 5,
  ERR_NOT_ENOUGH_MEMORY = 8, ERR_INVALID_DATA = 13, ERR_WRITE_PROTECT = 19,
  ERR_FILE_EXISTS = 80, ERR_DISK_FULL = 112, ERR_INSUFFICIENT_BUFFER = 122,
  ERR_NO_MORE_ITEMS = 259, ERR_WRONG_INF_STYLE = 0xE0000100,
  ERR_LINE_NOT_FOUND = 0xE0000102, ERR_NO_SUCH_DEVINST = 0xE000020B,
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
    {ERR_FILE_EXISTS, "The file exists."},
    {ERR_DISK_FULL, "There is not enough space on the disk."},
    {ERR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERR_NO_MORE_ITEMS, "No more data is available."},
    {ERR_WRONG_INF_STYLE, "The style of the INF is different than what was requested."},
    {ERR_LINE_NOT_FOUND, "The required line was not found in the INF."},
    {ERR_NO_SUCH_DEVINST, "The device instance does not exist in the hardware tree."},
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

/* The system root ending with '/', its folders made. */
bool system_root(char *root) {
  const char *named = getenv("TOLVEXKIT_SYSTEM_ROOT");
  const char *xdg = getenv("XDG_DATA_HOME"), *home = getenv("HOME");
  int n;
  if (named && *named) n = snprintf(root, ROOT_SIZE, "%s/", named);
  else if (xdg && *xdg) n = snprintf(root, ROOT_SIZE, "%s/tolvexkit/system/", xdg);
  else if (home && *home) n = snprintf(root, ROOT_SIZE, "%s/.local/share/tolvexkit/system/", home);
  else return fail(ERR_PATH_NOT_FOUND);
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

/* ---- files --------------------------------------------------------- */

/* The whole file, NUL-terminated, in memory the caller frees. */
char *read_file(const char *path, size_t *size) {
  FILE *f = fopen(path, "rb");
  if (!f) return fail_errno(), nullptr;
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
    fclose(f);
    return fail(ERR_ACCESS_DENIED), nullptr;
  }
  size_t cap = (size_t)st.st_size;
  char *data = (char *)malloc(cap + 1);
  size_t n = data ? fread(data, 1, cap, f) : 0;
  bool bad = ferror(f) != 0;
  fclose(f);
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

bool has_inf_suffix(const char *name) {
  size_t n = strlen(name);
  return n > 4 && strcasecmp(name + n - 4, ".inf") == 0;
}

int compare_names(const void *a, const void *b) {
  return strcmp(*(const char *const *)a, *(const char *const *)b);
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
    if (!has_inf_suffix(e->d_name)) continue;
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

/* Stores the INF at path as oemN.inf (lowest free N) unless its bytes are
** there already; name gets the store name either way. */
bool store_inf(const char *path, char *name) {
  char store[ROOT_SIZE], target[ROOT_SIZE];
  size_t size;
  if (!system_path(store, "inf/")) return false;
  char *data = read_file(path, &size);
  if (!data) return false;
  bool ok = inf_signature_ok(data, size) || fail(ERR_WRONG_INF_STYLE);
  int count = 0;
  char **names = ok ? store_names(store, &count) : nullptr;
  if (ok && !names) ok = false;
  if (ok && !find_in_store(store, names, count, data, size, name)) {
    ok = false;
    for (int n = 0; n < 100000 && !ok; n++) {
      snprintf(name, NAME_SIZE, "oem%d.inf", n);
      snprintf(target, sizeof target, "%s%s", store, name);
      ok = write_new_file(target, data, size);
      if (!ok && last_error != ERR_FILE_EXISTS) break;
    }
  }
  if (names) free_names(names, count);
  free(data);
  return ok;
}

/* ---- the device list ----------------------------------------------- */

enum { DEVICE_FIELDS = 6, IDS_SIZE = 4096 };

struct Device {
  char instance[NAME_SIZE];
  int present;
  unsigned flags;
  char hardware[IDS_SIZE], compatible[IDS_SIZE];  /* ';'-separated */
};

struct DeviceList {
  Device *devices;
  unsigned count;
};

/* Splits one line at its tabs, in place; false when it is no device. */
bool split_device_line(char *line, char **field) {
  int n = 0;
  field[n++] = line;
  for (char *p = line; *p; p++) {
    if (*p != '\t') continue;
    if (n == DEVICE_FIELDS) return false;
    *p = '\0';
    field[n++] = p + 1;
  }
  for (int i = n; i < DEVICE_FIELDS; i++) field[i] = line + strlen(line);
  if (n < DEVICE_FIELDS - 1 || !*field[0]) return false;
  if (strcmp(field[1], "0") != 0 && strcmp(field[1], "1") != 0) return false;
  char *end;
  errno = 0;
  unsigned long flags = strtoul(field[2], &end, 16);
  return *field[2] && !*end && errno == 0 && flags <= 0xFFFFFFFFul;
}

bool parse_device(char *line, Device *device) {
  char *field[DEVICE_FIELDS];
  if (!split_device_line(line, field)) return false;
  if (strlen(field[0]) >= NAME_SIZE || strlen(field[3]) >= IDS_SIZE ||
      strlen(field[4]) >= IDS_SIZE)
    return false;
  strcpy(device->instance, field[0]);
  device->present = field[1][0] == '1';
  device->flags = (unsigned)strtoul(field[2], nullptr, 16);
  strcpy(device->hardware, field[3]);
  strcpy(device->compatible, field[4]);
  return true;
}

/* The lines of devices.txt: a missing or unreadable file has none. */
char *read_devices_text(char *path, size_t *size) {
  if (!system_path(path, "devices.txt")) return nullptr;
  char *text = read_file(path, size);
  if (!text) {
    text = (char *)calloc(1, 1);
    *size = 0;
  }
  return text;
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

/* A change to the device list: the configuration flags of one instance,
** or the bound INF of every present device listing an identifier. */
struct DeviceChange {
  const char *instance;
  unsigned flags;
  const char *hardware_id;
  const char *inf_name;
  int changed;
};

bool change_applies(DeviceChange *change, char **field) {
  if (change->instance) return strcmp(field[0], change->instance) == 0;
  return field[1][0] == '1' &&
         (list_holds(field[3], change->hardware_id) || list_holds(field[4], change->hardware_id));
}

/* Appends the line, changed when the change applies to it. */
void emit_line(FILE *out, char *line, DeviceChange *change) {
  char copy[3 * IDS_SIZE];
  char *field[DEVICE_FIELDS];
  snprintf(copy, sizeof copy, "%s", line);
  if (strlen(line) >= sizeof copy || !split_device_line(copy, field) ||
      !change_applies(change, field)) {
    fprintf(out, "%s\n", line);
    return;
  }
  change->changed++;
  if (change->instance)
    fprintf(out, "%s\t%s\t%x\t%s\t%s\t%s\n", field[0], field[1], change->flags, field[3],
            field[4], field[5]);
  else
    fprintf(out, "%s\t%s\t%s\t%s\t%s\t%s\n", field[0], field[1], field[2], field[3], field[4],
            change->inf_name);
}

/* Rewrites devices.txt with the change, through devices.tmp and a rename.
** Fails with no change made when no line applies. */
bool change_devices(DeviceChange *change) {
  char path[ROOT_SIZE], tmp[ROOT_SIZE];
  size_t size;
  char *text = read_devices_text(path, &size);
  if (!text) return false;
  snprintf(tmp, sizeof tmp, "%.*s.tmp", (int)(strlen(path) - 4), path);
  unlink(tmp);
  FILE *out = plat_open_write_no_follow(tmp, PLAT_CREATE_NEW);
  if (!out) {
    free(text);
    return fail_errno();
  }
  for (char *line = text; *line;) {
    char *end = strchr(line, '\n');
    if (end) *end = '\0';
    size_t len = strlen(line);
    if (len > 0 && line[len - 1] == '\r') line[len - 1] = '\0';
    emit_line(out, line, change);
    if (!end) break;
    line = end + 1;
  }
  free(text);
  bool written = fflush(out) == 0 && fsync(fileno(out)) == 0;
  written = (fclose(out) == 0) && written;
  if (!written || change->changed == 0) {
    unlink(tmp);
    return written ? fail(ERR_NO_SUCH_DEVINST) : fail_errno();
  }
  if (rename(tmp, path) != 0) {
    unlink(tmp);
    return fail_errno();
  }
  return true;
}

DeviceList *load_devices(void) {
  char path[ROOT_SIZE];
  size_t size;
  char *text = read_devices_text(path, &size);
  if (!text) return nullptr;
  unsigned lines = 1;
  for (size_t i = 0; i < size; i++) lines += text[i] == '\n';
  DeviceList *list = (DeviceList *)calloc(1, sizeof *list);
  if (list) list->devices = (Device *)calloc(lines, sizeof(Device));
  if (!list || !list->devices) {
    free(list);
    free(text);
    return fail(ERR_NOT_ENOUGH_MEMORY), nullptr;
  }
  for (char *line = strtok(text, "\r\n"); line; line = strtok(nullptr, "\r\n"))
    if (parse_device(line, &list->devices[list->count])) list->count++;
  free(text);
  return list;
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
};

}  // namespace

int plat_temp_folder(char *buf, size_t size) {
  static char made[ROOT_SIZE + 1], made_under[ROOT_SIZE];
  const char *tmpdir = getenv("TMPDIR");
  if (!tmpdir || !*tmpdir) tmpdir = "/tmp";
  /* One private folder per run, made anew only when TMPDIR changes. */
  if (!made[0] || strcmp(made_under, tmpdir) != 0) {
    char pattern[ROOT_SIZE];
    if (snprintf(pattern, sizeof pattern, "%s/tolvexkit-XXXXXX", tmpdir) >= (int)sizeof pattern)
      return fail(ERR_PATH_NOT_FOUND), -1;
    if (!mkdtemp(pattern)) return fail_errno(), -1;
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
  if (inf->data && inf_signature_ok(inf->data, inf->size)) return inf;
  if (inf->data) fail(ERR_WRONG_INF_STYLE);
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
  long at = inf_first_line(inf->data, inf->size, section);
  if (at < 0) return fail(ERR_LINE_NOT_FOUND), -1;
  line->inf = inf;
  line->current = nullptr;
  line->section = 0;
  line->line = (unsigned)at;
  return 0;
}

int plat_inf_next_line(PlatInfLine *line) {
  OpenInf *inf = (OpenInf *)line->inf;
  long at = inf_next_line(inf->data, inf->size, inf->section, (long)line->line);
  if (at < 0) return fail(ERR_LINE_NOT_FOUND), -1;
  line->line = (unsigned)at;
  return 0;
}

int plat_inf_line_text(PlatInfLine *line, char *buf, size_t size, size_t *len) {
  OpenInf *inf = (OpenInf *)line->inf;
  size_t needed;
  if (inf_line_text(inf->data, inf->size, (long)line->line, buf, size, &needed) != 0)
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
  char name[NAME_SIZE];
  DeviceList *list = load_devices();
  if (!list) return -1;
  bool matched = false;
  for (unsigned i = 0; i < list->count && !matched; i++) {
    Device *d = &list->devices[i];
    matched = d->present &&
              (list_holds(d->hardware, hardware_id) || list_holds(d->compatible, hardware_id));
  }
  plat_devices_close(list);
  if (!matched) return fail(ERR_NO_SUCH_DEVINST), -1;
  if (!store_inf(inf_path, name)) return -1;
  DeviceChange change = {nullptr, 0, hardware_id, name, 0};
  return result(change_devices(&change));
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
  free(list->devices);
  free(list);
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

int plat_set_device_config_flags(void *devices, PlatDevice *device, unsigned flags) {
  Device *d = device_of(devices, device);
  if (!d) return -1;
  DeviceChange change = {d->instance, flags, nullptr, nullptr, 0};
  if (!change_devices(&change)) return -1;
  d->flags = flags;
  return 0;
}

unsigned long plat_last_error(void) { return last_error; }

void plat_error_text(unsigned long code, char *buf, size_t size) {
  if (size == 0) return;
  buf[0] = '\0';
  for (const ErrorText &e : error_texts)
    if (e.code == code) snprintf(buf, size, "%s", e.text);
}
