/*
** The serial ports of a POSIX system, for the driver page: the kernel has
** the USB serial driver (cdc_acm makes a board /dev/ttyACM0), so what a
** user needs is the right to open the port. For each port present this
** file asks the kernel whether this process may open it for reading and
** writing (an access check with the effective ids: mode, ACLs and the
** session's groups all count), and gathers what explains a refusal: the
** port's owner, group and mode, whether the user is listed in the group
** (in /etc/group, or as primary group in /etc/passwd) and whether the
** running session has it (after usermod only a new login does). For a
** port plugged in later it finds the group the ports get (never root's),
** and it tells whether ModemManager runs (it opens new serial devices to
** probe them).
**
** Every file is read below plat_serial_root, so that tests give a folder
** of their own; for the system itself ("") a user or group that the files
** do not list is asked of the system's name service.
*/
#include <ctype.h>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform.h"

const char *plat_serial_root = "";

/* AT_EACCESS: the effective ids decide, as they do for an open. */
static int kernel_can_open(const char *path) {
  return faccessat(AT_FDCWD, path, R_OK | W_OK, AT_EACCESS) == 0 ? 1 : 0;
}
int (*plat_serial_can_open)(const char *path) = kernel_can_open;

namespace {

enum { PATH_BUF = 1024, MAX_GROUPS = 1024 };

bool under_root(char *out, const char *path) {
  return snprintf(out, PATH_BUF, "%s%s", plat_serial_root, path) < PATH_BUF;
}

bool system_itself(void) { return !plat_serial_root[0]; }

/* Field n (0-based) of a ':'-separated line, into out; false when absent. */
bool colon_field(const char *line, int n, char *out, size_t size) {
  for (int i = 0; i < n; i++) {
    line = strchr(line, ':');
    if (!line) return false;
    line++;
  }
  size_t len = strcspn(line, ":\n");
  if (len >= size) return false;
  memcpy(out, line, len);
  out[len] = '\0';
  return true;
}

/* A regular file opened for reading, never waiting: a FIFO or a device
** there would otherwise hold the open (and the program) forever. */
FILE *open_regular(const char *path) {
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  FILE *f = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? fdopen(fd, "r") : nullptr;
  if (!f) close(fd);
  return f;
}

/* Calls visit for each line of the file below the root until it answers
** true; true when one did. */
template <typename Visit>
bool each_line(const char *file, Visit visit) {
  char path[PATH_BUF];
  if (!under_root(path, file)) return false;
  FILE *f = open_regular(path);
  if (!f) return false;
  char *line = nullptr;
  size_t cap = 0;
  bool found = false;
  while (!found && getline(&line, &cap, f) > 0) found = visit(line);
  free(line);
  fclose(f);
  return found;
}

struct Group {
  char name[PLAT_NAME_SIZE];
  long gid;
  char *members;  /* the line's member list, malloc'd */
};

/* The group of that name (when name is given) or that gid. */
bool find_group(const char *name, long gid, Group *g) {
  bool found = each_line("/etc/group", [&](const char *line) {
    char field_name[PLAT_NAME_SIZE], field_gid[32];
    if (!colon_field(line, 0, field_name, sizeof field_name) ||
        !colon_field(line, 2, field_gid, sizeof field_gid))
      return false;
    long line_gid = strtol(field_gid, nullptr, 10);
    if (name ? strcmp(field_name, name) != 0 : line_gid != gid) return false;
    const char *members = line;
    for (int i = 0; i < 3 && members; i++) {
      members = strchr(members, ':');
      if (members) members++;
    }
    snprintf(g->name, sizeof g->name, "%s", field_name);
    g->gid = line_gid;
    g->members = strndup(members ? members : "", members ? strcspn(members, "\n") : 0);
    return true;
  });
  if (found || !system_itself()) return found;
  struct group *entry = name ? getgrnam(name) : getgrgid((gid_t)gid);
  if (!entry || strlen(entry->gr_name) >= sizeof g->name) return false;
  snprintf(g->name, sizeof g->name, "%s", entry->gr_name);
  g->gid = (long)entry->gr_gid;
  size_t len = 1;
  for (char **m = entry->gr_mem; *m; m++) len += strlen(*m) + 1;
  g->members = (char *)calloc(1, len);
  for (char **m = entry->gr_mem; g->members && *m; m++) {
    if (m != entry->gr_mem) strcat(g->members, ",");
    strcat(g->members, *m);
  }
  return g->members != nullptr;
}

/* A login shell that refuses logins. */
bool refuses_login(const char *shell) {
  const char *base = strrchr(shell, '/');
  base = base ? base + 1 : shell;
  return strcmp(base, "nologin") == 0 || strcmp(base, "false") == 0;
}

struct User {
  char name[PLAT_NAME_SIZE];
  long gid;
  bool logs_in;
};

/* The name, primary group and whether uid logs in. */
bool find_user(unsigned uid, User *u) {
  bool found = each_line("/etc/passwd", [&](const char *line) {
    char field_uid[32], field_gid[32], shell[PATH_BUF] = "";
    if (!colon_field(line, 2, field_uid, sizeof field_uid) ||
        strtol(field_uid, nullptr, 10) != (long)uid ||
        !colon_field(line, 0, u->name, sizeof u->name) ||
        !colon_field(line, 3, field_gid, sizeof field_gid))
      return false;
    colon_field(line, 6, shell, sizeof shell);
    u->gid = strtol(field_gid, nullptr, 10);
    u->logs_in = !refuses_login(shell);
    return true;
  });
  if (found || !system_itself()) return found;
  struct passwd *entry = getpwuid((uid_t)uid);
  if (!entry || strlen(entry->pw_name) >= sizeof u->name) return false;
  snprintf(u->name, sizeof u->name, "%s", entry->pw_name);
  u->gid = (long)entry->pw_gid;
  u->logs_in = !refuses_login(entry->pw_shell ? entry->pw_shell : "");
  return true;
}

bool listed(const char *members, const char *user) {
  size_t n = strlen(user);
  for (const char *p = members; *p;) {
    size_t len = strcspn(p, ",");
    if (len == n && strncmp(p, user, n) == 0) return true;
    p += len;
    if (*p) p++;
  }
  return false;
}

bool is_port_name(const char *name) {
  return strncmp(name, "ttyACM", 6) == 0 || strncmp(name, "ttyUSB", 6) == 0;
}

int compare_names(const void *a, const void *b) {
  return strcmp((const char *)a, (const char *)b);
}

/* The names of the ports in /dev, sorted, into names (at most
** PLAT_SERIAL_PORTS_MAX); returns how many there are in all. */
int port_names(char names[][PLAT_NAME_SIZE]) {
  char path[PATH_BUF];
  if (!under_root(path, "/dev")) return 0;
  DIR *dir = opendir(path);
  if (!dir) return 0;
  char all[64][PLAT_NAME_SIZE];
  int n = 0, total = 0;
  while (struct dirent *e = readdir(dir)) {
    if (!is_port_name(e->d_name) || strlen(e->d_name) >= PLAT_NAME_SIZE - 5) continue;
    total++;
    if (n < 64) snprintf(all[n++], PLAT_NAME_SIZE, "%s", e->d_name);
  }
  closedir(dir);
  qsort(all, n, PLAT_NAME_SIZE, compare_names);
  for (int i = 0; i < n && i < PLAT_SERIAL_PORTS_MAX; i++)
    memcpy(names[i], all[i], PLAT_NAME_SIZE);
  return total;
}

bool session_has_group(long gid) {
  if ((long)getegid() == gid) return true;
  gid_t groups[MAX_GROUPS];
  int n = getgroups(MAX_GROUPS, groups);
  for (int i = 0; i < n; i++)
    if ((long)groups[i] == gid) return true;
  return false;
}

/* A process whose command name (proc/<pid>/comm) is ModemManager. */
bool modem_manager_runs(void) {
  char path[PATH_BUF];
  if (!under_root(path, "/proc")) return false;
  DIR *dir = opendir(path);
  if (!dir) return false;
  bool found = false;
  while (struct dirent *e = readdir(dir)) {
    if (!isdigit((unsigned char)e->d_name[0])) continue;
    char comm[2 * PATH_BUF], name[64] = "";
    snprintf(comm, sizeof comm, "%s/%s/comm", path, e->d_name);
    FILE *f = open_regular(comm);
    if (!f) continue;
    if (fgets(name, sizeof name, f)) name[strcspn(name, "\n")] = '\0';
    fclose(f);
    if ((found = strcmp(name, "ModemManager") == 0)) break;
  }
  closedir(dir);
  return found;
}

/* The group of /dev/ttyS0 (not root's), else dialout, else uucp. */
bool later_group(Group *g) {
  char path[PATH_BUF];
  struct stat st;
  if (under_root(path, "/dev/ttyS0") && stat(path, &st) == 0 && st.st_gid != 0)
    return find_group(nullptr, (long)st.st_gid, g);
  return find_group("dialout", 0, g) || find_group("uucp", 0, g);
}

bool in_group(const Group &g, const User &u, bool named) {
  return g.gid == u.gid || (named && listed(g.members ? g.members : "", u.name));
}

/* What the kernel and the files say of the port /dev/<name>; false when
** it went away meanwhile. */
bool describe_port(const char *name, const User &u, bool named, PlatSerialPort *port) {
  char path[PATH_BUF];
  snprintf(port->path, sizeof port->path, "/dev/%.*s", PLAT_NAME_SIZE - 6, name);
  struct stat st;
  if (!under_root(path, port->path) || stat(path, &st) != 0) return false;
  port->can_open = plat_serial_can_open(path);
  port->owner = (unsigned)st.st_uid;
  port->gid = (long)st.st_gid;
  port->group_opens = (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
  port->session_has = session_has_group(port->gid);
  Group g = {};
  if (find_group(nullptr, port->gid, &g)) {
    snprintf(port->group, sizeof port->group, "%s", g.name);
    port->member = in_group(g, u, named);
  } else {
    port->member = port->gid == u.gid;
  }
  free(g.members);
  return true;
}

}  // namespace

int plat_serial_access(PlatSerialAccess *access) {
  memset(access, 0, sizeof *access);
  unsigned uid = plat_effective_uid();
  User u = {"", -1, false};
  access->is_root = uid == 0;
  bool named = find_user(uid, &u);
  if (named) snprintf(access->user, sizeof access->user, "%s", u.name);
  else snprintf(access->user, sizeof access->user, "%u", uid);
  access->user_named = named;
  access->logs_in = named && u.logs_in;
  char names[PLAT_SERIAL_PORTS_MAX][PLAT_NAME_SIZE];
  int total = port_names(names);
  for (int i = 0; i < total && i < PLAT_SERIAL_PORTS_MAX; i++)
    if (describe_port(names[i], u, named, &access->port[access->port_count]))
      access->port_count++;
  access->more_ports = total > PLAT_SERIAL_PORTS_MAX ? total - PLAT_SERIAL_PORTS_MAX : 0;
  Group g = {};
  if (later_group(&g)) {
    snprintf(access->group, sizeof access->group, "%s", g.name);
    access->member = in_group(g, u, named);
    access->session_has = session_has_group(g.gid);
  }
  free(g.members);
  access->modem_manager = modem_manager_runs();
  return 0;
}
