/*
** POSIX stand-in for the Windows system calls of the installer: the same
** answers from the nearest POSIX equivalents. The Documents folder is
** $HOME/Documents/ when that is a folder, else $HOME/; an administrator is
** the root user. Paths go to the system byte for byte.
*/
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform.h"
#include "platform_posix_int.h"

bool plat_dir_listable(const char *path) {
  DIR *d = opendir(path);
  if (!d) return false;
  closedir(d);
  return true;
}

int plat_make_dir(const char *path) { return mkdir(path, 0777) == 0 ? 0 : -1; }

int plat_path_kind(const char *path) {
  struct stat st;
  if (stat(path, &st) != 0)
    return (errno == ENOENT || errno == ENOTDIR) ? PLAT_ABSENT : -1;
  return S_ISDIR(st.st_mode) ? PLAT_FOLDER : PLAT_FILE;
}

int plat_file_size(const char *path, long long *size) {
  struct stat st;
  if (stat(path, &st) != 0) return -1;
  *size = (long long)st.st_size;
  return 0;
}

/* Run as root, a read never follows a link at the last component: a user
** could point one at a file only root may read. */
static int admin_no_follow(void) { return plat_is_admin() == 1 ? O_NOFOLLOW : 0; }

long plat_read_start(const char *path, char *buf, size_t size) {
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | admin_no_follow());
  if (fd < 0) return -1;
  struct stat st;
  long total = 0;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) total = -1;
  while (total >= 0 && (size_t)total < size) {
    ssize_t got = read(fd, buf + total, size - (size_t)total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) total = -1;
    if (got <= 0) break;
    total += (long)got;
  }
  close(fd);
  return total;
}

int plat_replace_file(const char *from, const char *to) {
  return rename(from, to) == 0 ? 0 : -1;
}

/* Opened without blocking, so a FIFO or a device at path is refused
** instead of waited on; blocking reads again once it is known regular. */
/* Opens path with flags and O_NONBLOCK, so that a FIFO or a device is
** never waited on, and keeps it only when it is a regular file; the
** descriptor then blocks again. -1 otherwise. */
static int open_regular(const char *path, int flags) {
  int fd = open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  struct stat st;
  int now = fcntl(fd, F_GETFL);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || now < 0 ||
      fcntl(fd, F_SETFL, now & ~O_NONBLOCK) != 0) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

/* A descriptor as a stream, closed when that fails. */
static FILE *stream_of(int fd, const char *mode) {
  if (fd < 0) return NULL;
  FILE *f = fdopen(fd, mode);
  if (!f) close(fd);
  return f;
}

FILE *plat_open_read(const char *path) {
  return stream_of(open_regular(path, O_RDONLY | admin_no_follow()), "rb");
}

FILE *plat_open_append(const char *path, int no_follow) {
  int flags = O_WRONLY | O_APPEND | O_CREAT | (no_follow ? O_NOFOLLOW : 0);
  FILE *f = stream_of(open_regular(path, flags), "ab");
  if (!f) posix_fail_errno();
  return f;
}

int plat_documents_folder(char *buf, size_t size) {
  const char *home = getenv("HOME");
  if (!home || !*home) return -1;
  size_t len = strlen(home);
  while (len > 1 && home[len - 1] == '/') len--; /* "/home/x/" names /home/x */
  int n = snprintf(buf, size, "%.*s/Documents", (int)len, home);
  if (n > 0 && (size_t)n < size && plat_dir_listable(buf)) return 0;
  n = snprintf(buf, size, "%.*s", (int)len, home);
  if (n <= 0 || (size_t)n >= size || !plat_dir_listable(buf)) return -1;
  return 0;
}

const char *plat_root_folder(void) { return "/"; }

/* No attribute hides an entry here: only the leading '.' does. */
int plat_hidden_entry(const char *) { return 0; }

void plat_quiet_missing_media(void) {}

int plat_program_icons(void **big, void **small) {
  *big = *small = nullptr;
  return -1;
}

/* ---- writes and deletes that never follow a link ------------------ */

int plat_is_link(const char *path) {
  struct stat st;
  if (lstat(path, &st) != 0) return (errno == ENOENT || errno == ENOTDIR) ? 0 : -1;
  return S_ISLNK(st.st_mode) ? 1 : 0;
}

FILE *plat_open_write_no_follow(const char *path, int how) {
  int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
  flags |= how == PLAT_CREATE_NEW ? O_EXCL : O_TRUNC;
  int fd = open(path, flags, 0666);
  if (fd < 0) return NULL;
  FILE *f = fdopen(fd, "wb");
  if (!f) close(fd);
  return f;
}

/* unlink removes a link itself, never its target. */
int plat_remove_no_follow(const char *path) { return unlink(path) == 0 ? 0 : -1; }

/* ---- end of the no-follow block ------------------------------------ */

static unsigned real_effective_uid(void) { return (unsigned)geteuid(); }
unsigned (*plat_effective_uid)(void) = real_effective_uid;

int plat_is_admin(void) { return plat_effective_uid() == 0 ? 1 : 0; }

unsigned long plat_milliseconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (unsigned long)now.tv_sec * 1000ul + (unsigned long)(now.tv_nsec / 1000000);
}
