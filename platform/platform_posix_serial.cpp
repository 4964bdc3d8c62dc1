/*
** The serial ports of a POSIX system, for the driver page: the kernel has
** the USB serial driver (cdc_acm makes a board /dev/ttyACM0), so what a
** user needs is the right to open the port. This file finds the group
** that owns the ports (never root's), whether the user belongs to it (listed in
** /etc/group, or as primary group in /etc/passwd), whether the running
** session has it already (after usermod only a new login does), and
** whether ModemManager runs (it opens new serial devices to probe them).
**
** Every file is read below plat_serial_root, so that tests give a folder
** of their own; for the system itself ("") a user or group that the files
** do not list is asked of the system's name service.
*/
#include <ctype.h>
#include <dirent.h>
#include <grp.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform.h"

const char *plat_serial_root = "";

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

/* Calls visit for each line of the file below the root until it answers
** true; true when one did. */
template <typename Visit>
bool each_line(const char *file, Visit visit) {
  char path[PATH_BUF];
  if (!under_root(path, file)) return false;
  FILE *f = fopen(path, "re");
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

/* The name and primary group of uid. */
bool find_user(unsigned uid, char *name, size_t size, long *gid) {
  bool found = each_line("/etc/passwd", [&](const char *line) {
    char field_uid[32], field_gid[32];
    if (!colon_field(line, 2, field_uid, sizeof field_uid) ||
        strtol(field_uid, nullptr, 10) != (long)uid || !colon_field(line, 0, name, size) ||
        !colon_field(line, 3, field_gid, sizeof field_gid))
      return false;
    *gid = strtol(field_gid, nullptr, 10);
    return true;
  });
  if (found || !system_itself()) return found;
  struct passwd *entry = getpwuid((uid_t)uid);
  if (!entry || strlen(entry->pw_name) >= size) return false;
  snprintf(name, size, "%s", entry->pw_name);
  *gid = (long)entry->pw_gid;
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

/* The group owning /dev/ttyACM<n> (the first by name), else /dev/ttyS0. */
bool port_gid(long *gid) {
  char path[PATH_BUF], first[256] = "";
  if (under_root(path, "/dev")) {
    if (DIR *dir = opendir(path)) {
      while (struct dirent *e = readdir(dir))
        if (strncmp(e->d_name, "ttyACM", 6) == 0 && (!first[0] || strcmp(e->d_name, first) < 0))
          snprintf(first, sizeof first, "%s", e->d_name);
      closedir(dir);
    }
  }
  char port[PATH_BUF];
  snprintf(port, sizeof port, "/dev/%s", first[0] ? first : "ttyS0");
  struct stat st;
  if (!under_root(path, port) || stat(path, &st) != 0) return false;
  *gid = (long)st.st_gid;
  return true;
}

/* A port of the root group (as in many containers) names no group a user
** could be given: joining root's group would be far more than the port.
** The named groups are looked for then. */
bool serial_group(Group *g) {
  long gid;
  if (port_gid(&gid) && gid != 0) return find_group(nullptr, gid, g);
  return find_group("dialout", 0, g) || find_group("uucp", 0, g);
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
    FILE *f = fopen(comm, "re");
    if (!f) continue;
    if (fgets(name, sizeof name, f)) name[strcspn(name, "\n")] = '\0';
    fclose(f);
    if ((found = strcmp(name, "ModemManager") == 0)) break;
  }
  closedir(dir);
  return found;
}

}  // namespace

int plat_serial_access(PlatSerialAccess *access) {
  memset(access, 0, sizeof *access);
  unsigned uid = plat_effective_uid();
  long primary = -1;
  access->is_root = uid == 0;
  if (!find_user(uid, access->user, sizeof access->user, &primary))
    snprintf(access->user, sizeof access->user, "%u", uid);
  Group g = {};
  if (serial_group(&g)) {
    snprintf(access->group, sizeof access->group, "%s", g.name);
    access->member = g.gid == primary || listed(g.members ? g.members : "", access->user);
    access->session_has = session_has_group(g.gid);
  }
  free(g.members);
  access->modem_manager = modem_manager_runs();
  return 0;
}
