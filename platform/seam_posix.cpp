/*
** The fault-injection seam over the POSIX stand-in's system-call table:
** every entry is pointed at a counting stand-in that calls the system's
** own, except for the one call planned to fail, which sets errno and
** returns -1 without touching the disk.
*/
#include <errno.h>

#include "plat_seam.h"
#include "platform.h"
#include "platform_posix_int.h"

static unsigned long counts[PLAT_CALL_KINDS];
// -1 matches no call kind, so nothing is planned and fail_nth and fail_errno are not used.
static int fail_kind = -1;
static unsigned long fail_nth;
static int fail_errno;

// Indexed by call kind, so the order must follow the PLAT_CALL_ numbers.
static const char *const names[PLAT_CALL_KINDS] = {
    "open", "write", "flush", "flush disk", "close", "rename", "unlink", "mkdir"};

const char *plat_seam_name(int call) {
  return call >= 0 && call < PLAT_CALL_KINDS ? names[call] : "?";
}

/* True when this call of the kind is the one to fail (errno then set). */
static bool failing(int kind) {
  // The old count is compared, so numbering starts at 0: with fail_nth 2, two calls pass, the
  // third fails and the fourth passes again.
  unsigned long n = counts[kind]++;
  if (kind != fail_kind || n != fail_nth) return false;
  errno = fail_errno;
  return true;
}

template <typename F>
static F original(int entry) {
  return (F)posix_syscalls[entry].original;
}

static int seam_openat(int dir, const char *name, int flags, mode_t mode) {
  return failing(PLAT_CALL_OPEN) ? -1 : original<PosixOpenat>(POSIX_OPENAT)(dir, name, flags, mode);
}
static ssize_t seam_write(int fd, const void *data, size_t n) {
  return failing(PLAT_CALL_WRITE) ? -1 : original<PosixWrite>(POSIX_WRITE)(fd, data, n);
}
static int seam_fsync(int fd) {
  return failing(PLAT_CALL_FLUSH) ? -1 : original<PosixFd>(POSIX_FSYNC)(fd);
}
static int seam_syncfs(int fd) {
  return failing(PLAT_CALL_FLUSH_DISK) ? -1 : original<PosixFd>(POSIX_SYNCFS)(fd);
}
/* A failed close still releases the descriptor, as close(2) does. */
static int seam_close(int fd) {
  bool fail = failing(PLAT_CALL_CLOSE);
  // The real close may overwrite the errno that failing() set, so it is kept here and put back.
  int saved = errno;
  int result = original<PosixFd>(POSIX_CLOSE)(fd);
  if (!fail) return result;
  errno = saved;
  return -1;
}
static int seam_renameat(int from_dir, const char *from, int to_dir, const char *to) {
  return failing(PLAT_CALL_RENAME)
             ? -1
             : original<PosixRenameat>(POSIX_RENAMEAT)(from_dir, from, to_dir, to);
}
static int seam_unlinkat(int dir, const char *name, int flags) {
  return failing(PLAT_CALL_UNLINK) ? -1 : original<PosixUnlinkat>(POSIX_UNLINKAT)(dir, name, flags);
}
static int seam_mkdirat(int dir, const char *name, mode_t mode) {
  return failing(PLAT_CALL_MKDIR) ? -1 : original<PosixMkdirat>(POSIX_MKDIRAT)(dir, name, mode);
}

static void point_table(void) {
  posix_syscalls[POSIX_OPENAT].current = (PosixCall)seam_openat;
  posix_syscalls[POSIX_WRITE].current = (PosixCall)seam_write;
  posix_syscalls[POSIX_FSYNC].current = (PosixCall)seam_fsync;
  posix_syscalls[POSIX_SYNCFS].current = (PosixCall)seam_syncfs;
  posix_syscalls[POSIX_CLOSE].current = (PosixCall)seam_close;
  posix_syscalls[POSIX_RENAMEAT].current = (PosixCall)seam_renameat;
  posix_syscalls[POSIX_UNLINKAT].current = (PosixCall)seam_unlinkat;
  posix_syscalls[POSIX_MKDIRAT].current = (PosixCall)seam_mkdirat;
}

void plat_seam_reset(void) {
  point_table();
  for (unsigned long &c : counts) c = 0;
  fail_kind = -1;
}

unsigned long plat_seam_count(int call) {
  return call >= 0 && call < PLAT_CALL_KINDS ? counts[call] : 0;
}

static int errno_for(int cause) {
  switch (cause) {
    case PLAT_CAUSE_NO_SPACE: return ENOSPC;
    case PLAT_CAUSE_READ_ONLY: return EROFS;
    case PLAT_CAUSE_ACCESS: return EACCES;
    default: return EIO;
  }
}

// nth counts from the last reset, not from this call: after three writes, nth 3 fails the next
// one. A second plan replaces the first.
void plat_seam_fail(int call, unsigned long nth, int cause) {
  fail_kind = call;
  fail_nth = nth;
  fail_errno = errno_for(cause);
}

unsigned long plat_seam_error_code(int cause) {
  int saved = errno;
  // posix_fail_errno takes no argument, so the cause reaches it through errno.
  errno = errno_for(cause);
  posix_fail_errno();
  errno = saved;
  return plat_last_error();
}

void plat_seam_restore(void) {
  // The counts are left alone and can still be read until the next reset.
  for (PosixSyscall &call : posix_syscalls) call.current = call.original;
  fail_kind = -1;
}
