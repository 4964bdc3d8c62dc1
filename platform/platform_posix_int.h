/*
** POSIX stand-in, private part: what its files share. Nothing outside
** platform/ includes this header.
*/
#ifndef TOLVEX_PLATFORM_POSIX_INT_H
#define TOLVEX_PLATFORM_POSIX_INT_H

#include <sys/types.h>

/* Sets plat_last_error to the Windows code for errno, as every failed
** file call of the stand-in does. */
void posix_fail_errno(void);

/* ---- the system-call table ---------------------------------------- */
/* The install's file calls that change the disk (open, write, flush,
** close, rename, unlink, mkdir) go through this one table, so that a
** test build can point an entry at a stand-in that fails it
** (platform/seam.cpp, linked only into tests). The shipped program
** never changes it. */
enum { POSIX_OPENAT, POSIX_WRITE, POSIX_FSYNC, POSIX_SYNCFS, POSIX_CLOSE, POSIX_RENAMEAT,
       POSIX_UNLINKAT, POSIX_MKDIRAT, POSIX_CALL_COUNT };
typedef void (*PosixCall)(void);
struct PosixSyscall {
  const char *name;
  PosixCall current;  /* what the layer calls */
  PosixCall original; /* the system's own */
};
extern PosixSyscall posix_syscalls[POSIX_CALL_COUNT];

typedef int (*PosixOpenat)(int, const char *, int, mode_t);
typedef ssize_t (*PosixWrite)(int, const void *, size_t);
typedef int (*PosixFd)(int);
typedef int (*PosixRenameat)(int, const char *, int, const char *);
typedef int (*PosixUnlinkat)(int, const char *, int);
typedef int (*PosixMkdirat)(int, const char *, mode_t);

static inline int sys_openat(int dir, const char *name, int flags, mode_t mode = 0) {
  return ((PosixOpenat)posix_syscalls[POSIX_OPENAT].current)(dir, name, flags, mode);
}
static inline ssize_t sys_write(int fd, const void *data, size_t n) {
  return ((PosixWrite)posix_syscalls[POSIX_WRITE].current)(fd, data, n);
}
static inline int sys_fsync(int fd) { return ((PosixFd)posix_syscalls[POSIX_FSYNC].current)(fd); }
static inline int sys_syncfs(int fd) { return ((PosixFd)posix_syscalls[POSIX_SYNCFS].current)(fd); }
static inline int sys_close(int fd) { return ((PosixFd)posix_syscalls[POSIX_CLOSE].current)(fd); }
static inline int sys_renameat(int from_dir, const char *from, int to_dir, const char *to) {
  return ((PosixRenameat)posix_syscalls[POSIX_RENAMEAT].current)(from_dir, from, to_dir, to);
}
static inline int sys_unlinkat(int dir, const char *name, int flags) {
  return ((PosixUnlinkat)posix_syscalls[POSIX_UNLINKAT].current)(dir, name, flags);
}
static inline int sys_mkdirat(int dir, const char *name, mode_t mode) {
  return ((PosixMkdirat)posix_syscalls[POSIX_MKDIRAT].current)(dir, name, mode);
}

#endif
