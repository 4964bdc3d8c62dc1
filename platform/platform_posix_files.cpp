/*
** POSIX stand-in, the install's file calls: folders held open as
** descriptors and entered with openat, reads opened with O_NONBLOCK and
** checked with fstat, commits through an exclusive temporary file that is
** fsync'ed (or left to one syncfs for new files) and renamed, and the folder
** lock (flock on a lock file, which the kernel releases when the holder
** dies). Failures leave the Windows code for errno in plat_last_error.
** The calls that change the disk go through posix_syscalls, so that a
** test can make any one of them fail.
*/
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform.h"
#include "platform_posix_int.h"

/* ---- the system-call table ---------------------------------------- */

static int call_openat(int dir, const char *name, int flags, mode_t mode) {
  return openat(dir, name, flags, mode);
}
static int call_syncfs(int fd) {
#ifdef __linux__
  return syncfs(fd);
#else
  return fsync(fd); /* no whole-disk flush here: the folder at least */
#endif
}

#define POSIX_CALL(name, fn) {name, (PosixCall)(fn), (PosixCall)(fn)}
PosixSyscall posix_syscalls[POSIX_CALL_COUNT] = {
    POSIX_CALL("openat", call_openat),     POSIX_CALL("write", write),
    POSIX_CALL("fsync", fsync),            POSIX_CALL("syncfs", call_syncfs),
    POSIX_CALL("close", close),            POSIX_CALL("renameat", renameat),
    POSIX_CALL("unlinkat", unlinkat),      POSIX_CALL("mkdirat", mkdirat),
};

static int fail_system(void) {
  posix_fail_errno();
  return PLAT_ERR_SYSTEM;
}

static int kind_of(mode_t mode) {
  if (S_ISREG(mode)) return PLAT_ENTRY_FILE;
  if (S_ISDIR(mode)) return PLAT_ENTRY_FOLDER;
  if (S_ISLNK(mode)) return PLAT_ENTRY_LINK;
  if (S_ISFIFO(mode)) return PLAT_ENTRY_FIFO;
  if (S_ISSOCK(mode)) return PLAT_ENTRY_SOCKET;
  return PLAT_ENTRY_DEVICE;
}

/* path + name + "/" into out; false when it does not fit. */
static bool join_folder(char *out, const char *path, const char *name) {
  int n = snprintf(out, PLAT_DIR_PATH_SIZE, "%s%s/", path, name);
  return n > 0 && n < PLAT_DIR_PATH_SIZE;
}

int plat_dir_open(PlatDir *dir, const char *path) {
  size_t n = strlen(path);
  if (n == 0 || n + 2 > PLAT_DIR_PATH_SIZE) {
    errno = ENAMETOOLONG;
    return fail_system();
  }
  int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail_system();
  dir->fd = fd;
  dir->hold = nullptr;
  memcpy(dir->path, path, n + 1);
  if (path[n - 1] != '/') memcpy(dir->path + n, "/", 2);
  return PLAT_OK;
}

/* The descriptor is the folder itself: nothing more to hold. */
int plat_dir_hold(PlatDir *dir, const char *path) { return plat_dir_open(dir, path); }

int plat_dir_copy(PlatDir *to, const PlatDir *from) {
  int fd = fcntl(from->fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return fail_system();
  *to = *from;
  to->fd = fd;
  to->hold = nullptr;
  return PLAT_OK;
}

int plat_dir_disk(PlatDir *dir, unsigned long long *disk) {
  struct stat st;
  if (fstat(dir->fd, &st) != 0) return fail_system();
  *disk = (unsigned long long)st.st_dev;
  return PLAT_OK;
}

int plat_dir_enter(PlatDir *dir, const char *name, int create, int confined) {
  char path[PLAT_DIR_PATH_SIZE];
  if (!join_folder(path, dir->path, name)) {
    errno = ENAMETOOLONG;
    return fail_system();
  }
  int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (confined ? O_NOFOLLOW : 0);
  int fd = sys_openat(dir->fd, name, flags);
  if (fd < 0 && errno == ENOENT && create) {
    if (sys_mkdirat(dir->fd, name, 0777) != 0 && errno != EEXIST) return fail_system();
    fd = sys_openat(dir->fd, name, flags);
  }
  if (fd < 0) {
    int saved = errno;
    struct stat st;
    if (fstatat(dir->fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISLNK(st.st_mode) && confined) return PLAT_ERR_LINK;
      if (!S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode)) return PLAT_ERR_NOT_FOLDER;
    }
    errno = saved;
    return fail_system();
  }
  sys_close(dir->fd);
  dir->fd = fd;
  memcpy(dir->path, path, strlen(path) + 1);
  return PLAT_OK;
}

void plat_dir_close(PlatDir *dir) {
  if (dir->fd >= 0) sys_close(dir->fd);
  dir->fd = -1;
}

int plat_dir_flush(PlatDir *dir) { return sys_fsync(dir->fd) == 0 ? PLAT_OK : fail_system(); }

int plat_entry_kind(PlatDir *dir, const char *name) {
  struct stat st;
  if (fstatat(dir->fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
    return (errno == ENOENT || errno == ENOTDIR) ? PLAT_ENTRY_ABSENT : fail_system();
  return kind_of(st.st_mode);
}

/* Reads exactly n bytes from fd. */
static bool read_all(int fd, char *buf, size_t n) {
  for (size_t got = 0; got < n;) {
    ssize_t r = read(fd, buf + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      if (r == 0) errno = EIO; /* shorter than fstat said */
      return false;
    }
    got += (size_t)r;
  }
  return true;
}

int plat_read_whole(PlatDir *dir, const char *name, int confined, char **data,
                    size_t *size, PlatFileInfo *info, int *kind) {
  *data = nullptr;
  *size = 0;
  int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (confined ? O_NOFOLLOW : 0);
  int fd = sys_openat(dir->fd, name, flags);
  if (fd < 0) {
    int saved = errno;
    struct stat st;
    if (fstatat(dir->fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode) &&
        confined) {
      if (kind) *kind = PLAT_ENTRY_LINK;
      return PLAT_ERR_LINK;
    }
    errno = saved;
    return fail_system();
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    sys_close(fd);
    return fail_system();
  }
  if (kind) *kind = kind_of(st.st_mode);
  if (!S_ISREG(st.st_mode)) {
    sys_close(fd);
    return PLAT_ERR_NOT_FILE;
  }
  char *buf = (char *)malloc(st.st_size > 0 ? (size_t)st.st_size : 1);
  if (!buf || !read_all(fd, buf, (size_t)st.st_size)) {
    if (!buf) errno = ENOMEM;
    int result = fail_system();
    free(buf);
    sys_close(fd);
    return result;
  }
  sys_close(fd);
  if (info) *info = {1, (unsigned)(st.st_mode & 07777), (unsigned)st.st_uid, (unsigned)st.st_gid};
  *data = buf;
  *size = (size_t)st.st_size;
  return PLAT_OK;
}

static bool write_all(int fd, const char *data, size_t n) {
  for (size_t put = 0; put < n;) {
    ssize_t w = sys_write(fd, data + put, n - put);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = ENOSPC;
      return false;
    }
    put += (size_t)w;
  }
  return true;
}

/* The owner first: changing it clears the set-id bits that the mode,
** masked to the permission bits anyway, would not set. */
static bool copy_info(int fd, const PlatFileInfo *like) {
  if (!like || !like->valid) return true;
  if (geteuid() == 0 && fchown(fd, (uid_t)like->owner, (gid_t)like->group) != 0) return false;
  return fchmod(fd, (mode_t)(like->mode & 0777)) == 0;
}

/* Writes, sets the permissions and flushes the open temporary file, then
** closes it; 0 or the failed step, errno kept. */
static int fill_temp(int fd, const void *data, size_t n, const PlatFileInfo *like, int flush) {
  int step = 0;
  if (!write_all(fd, (const char *)data, n)) step = PLAT_STEP_WRITE;
  else if (!copy_info(fd, like)) step = PLAT_STEP_CREATE;
  else if (flush == PLAT_FLUSH_NOW && sys_fsync(fd) != 0) step = PLAT_STEP_FLUSH;
  int saved = errno;
  if (sys_close(fd) != 0 && step == 0) return PLAT_STEP_CLOSE;
  errno = saved;
  return step;
}

int plat_write_temp(PlatDir *dir, const char *temp, const void *data, size_t n,
                    const PlatFileInfo *like, int flush) {
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = sys_openat(dir->fd, temp, flags, 0666);
  if (fd < 0 && errno == EEXIST) {
    if (sys_unlinkat(dir->fd, temp, 0) == 0) fd = sys_openat(dir->fd, temp, flags, 0666);
    else errno = EEXIST; /* a folder there: say what is in the way */
  }
  if (fd < 0) {
    posix_fail_errno();
    return PLAT_STEP_CREATE;
  }
  int step = fill_temp(fd, data, n, like, flush);
  if (step == 0) return PLAT_OK;
  posix_fail_errno();
  int saved = errno;
  sys_unlinkat(dir->fd, temp, 0);
  errno = saved;
  return step;
}

/* Windows refuses to replace a file with the read-only attribute; the
** stand-in takes a regular file without any write bit for one, so that
** the handling of it is tested here too. */
static bool read_only_file(int dir_fd, const char *name) {
  struct stat st;
  return fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
         (st.st_mode & 0222) == 0;
}

int plat_rename_entry(PlatDir *dir, const char *from, const char *to) {
  if (read_only_file(dir->fd, to)) {
    errno = EACCES;
    posix_fail_errno();
    return PLAT_ERR_READ_ONLY;
  }
  return sys_renameat(dir->fd, from, dir->fd, to) == 0 ? PLAT_OK : fail_system();
}

int plat_clear_read_only(PlatDir *dir, const char *name) {
  struct stat st;
  if (fstatat(dir->fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return fail_system();
  if (!S_ISREG(st.st_mode)) return PLAT_ERR_NOT_FILE;
  return fchmodat(dir->fd, name, (st.st_mode & 07777) | S_IWUSR, 0) == 0 ? PLAT_OK
                                                                         : fail_system();
}

int plat_commit_file(PlatDir *dir, const char *temp, const char *name, const void *data,
                     size_t n, const PlatFileInfo *like, int flush) {
  int step = plat_write_temp(dir, temp, data, n, like, flush);
  if (step != PLAT_OK) return step;
  int renamed = plat_rename_entry(dir, temp, name);
  if (renamed == PLAT_ERR_READ_ONLY && plat_clear_read_only(dir, name) == PLAT_OK)
    renamed = plat_rename_entry(dir, temp, name);
  if (renamed == PLAT_OK) return PLAT_OK;
  if (renamed == PLAT_ERR_READ_ONLY) {
    errno = EACCES;
    posix_fail_errno();
  }
  int saved = errno;
  sys_unlinkat(dir->fd, temp, 0);
  errno = saved;
  return PLAT_STEP_RENAME;
}

int plat_flush_disk(PlatDir *dir) { return sys_syncfs(dir->fd) == 0 ? PLAT_OK : fail_system(); }

int plat_remove_entry(PlatDir *dir, const char *name) {
  return sys_unlinkat(dir->fd, name, 0) == 0 ? PLAT_OK : fail_system();
}

int plat_remove_folder(PlatDir *dir, const char *name) {
  return unlinkat(dir->fd, name, AT_REMOVEDIR) == 0 ? PLAT_OK : fail_system();
}

int plat_can_replace(PlatDir *dir, const char *) {
  return faccessat(dir->fd, ".", W_OK | X_OK, AT_EACCESS) == 0 ? PLAT_OK : fail_system();
}

int plat_free_space(PlatDir *dir, unsigned long long *bytes) {
  struct statvfs st;
  if (fstatvfs(dir->fd, &st) != 0) return fail_system();
  *bytes = (unsigned long long)st.f_bavail * (unsigned long long)st.f_frsize;
  return PLAT_OK;
}

int plat_entry_admin_owned(PlatDir *dir, const char *name) {
  struct stat st;
  if (plat_effective_uid() == 0 || fstatat(dir->fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return 0;
  return st.st_uid == 0 ? 1 : 0;
}

int plat_block_size(PlatDir *dir, unsigned long *bytes) {
  struct statvfs st;
  if (fstatvfs(dir->fd, &st) != 0) return fail_system();
  /* f_frsize is the allocation unit; some systems leave it 0 */
  *bytes = (unsigned long)(st.f_frsize ? st.f_frsize : st.f_bsize);
  if (*bytes == 0) *bytes = 4096;
  return PLAT_OK;
}

struct FolderLock {
  int dir_fd, fd;
  char name[256];
};

/* The lock is on the file's inode: after taking it, the name must still
** lead to that inode, else the file was removed by the holder that just
** let go, and the lock is tried again on a fresh file. */
static int take_lock(int dir_fd, const char *name, int *out) {
  for (int tries = 0; tries < 8; tries++) {
    int fd = sys_openat(dir_fd, name, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == ELOOP) return PLAT_ERR_LINK;
      return fail_system();
    }
    struct stat held, named;
    if (fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      sys_close(fd);
      return PLAT_ERR_NOT_FILE;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      int saved = errno;
      sys_close(fd);
      if (saved == EWOULDBLOCK) return PLAT_ERR_BUSY;
      errno = saved;
      return fail_system();
    }
    if (fstatat(dir_fd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_ino == held.st_ino && named.st_dev == held.st_dev) {
      *out = fd;
      return PLAT_OK;
    }
    sys_close(fd);
  }
  return PLAT_ERR_BUSY;
}

int plat_lock_folder(PlatDir *dir, const char *name, void **lock) {
  FolderLock *l = (FolderLock *)calloc(1, sizeof *l);
  if (!l || strlen(name) >= sizeof l->name) {
    free(l);
    errno = ENOMEM;
    return fail_system();
  }
  l->dir_fd = dup(dir->fd);
  int result = l->dir_fd < 0 ? fail_system() : take_lock(l->dir_fd, name, &l->fd);
  if (result != PLAT_OK) {
    if (l->dir_fd >= 0) sys_close(l->dir_fd);
    free(l);
    return result;
  }
  memcpy(l->name, name, strlen(name) + 1);
  *lock = l;
  return PLAT_OK;
}

/* Removed while still held, so no other installer takes a lock on a file
** that is about to go. */
void plat_unlock_folder(void *lock) {
  FolderLock *l = (FolderLock *)lock;
  if (!l) return;
  sys_unlinkat(l->dir_fd, l->name, 0);
  sys_close(l->fd);
  sys_close(l->dir_fd);
  free(l);
}
