/*
** What a system error code means for the user. Both implementations
** report Windows codes (the POSIX stand-in maps errno to them), so the
** one table serves both.
*/
#include "platform.h"

int plat_error_cause(unsigned long code) {
  switch (code) {
    case 39:  /* ERROR_HANDLE_DISK_FULL */
    case 112: /* ERROR_DISK_FULL */
      return PLAT_CAUSE_NO_SPACE;
    case 19: /* ERROR_WRITE_PROTECT */
      return PLAT_CAUSE_READ_ONLY;
    case 5: /* ERROR_ACCESS_DENIED */
      return PLAT_CAUSE_ACCESS;
    case 32: /* ERROR_SHARING_VIOLATION */
    case 33: /* ERROR_LOCK_VIOLATION */
      return PLAT_CAUSE_IN_USE;
    default:
      return PLAT_CAUSE_OTHER;
  }
}
