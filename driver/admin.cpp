/*
** The administrator check. The system query lives in the platform layer:
** on Windows an access check against a descriptor only the Administrators
** alias may read (so a non-elevated administrator answers 0); elsewhere
** whether the effective user is root.
*/
#include "driver_int.h"
#include "platform.h"

int is_admin(void) { return plat_is_admin() ? 1 : 0; }
