/*
** POSIX stand-in, private part: what its files share. Nothing outside
** platform/ includes this header.
*/
#ifndef TOLVEX_PLATFORM_POSIX_INT_H
#define TOLVEX_PLATFORM_POSIX_INT_H

/* Sets plat_last_error to the Windows code for errno, as every failed
** file call of the stand-in does. */
void posix_fail_errno(void);

#endif
