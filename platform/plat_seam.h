/*
** Fault injection for tests: the layer's file calls that change the disk
** go through one table, and this seam points its entries at stand-ins
** that count the calls and fail a chosen one with a chosen cause. Only
** test programs link it (the tolvex_platform_seam library, built with
** TOLVEX_TEST_SEAMS); the shipped program has no way to change the table.
*/
#ifndef TOLVEX_PLAT_SEAM_H
#define TOLVEX_PLAT_SEAM_H

/* The calls, by what they do. */
enum { PLAT_CALL_OPEN, PLAT_CALL_WRITE, PLAT_CALL_FLUSH, PLAT_CALL_FLUSH_DISK,
       PLAT_CALL_CLOSE, PLAT_CALL_RENAME, PLAT_CALL_UNLINK, PLAT_CALL_MKDIR,
       PLAT_CALL_KINDS };

/* The name of a call kind, for test output. */
const char *plat_seam_name(int call);

/* Starts counting every call afresh, with no failure planned. */
void plat_seam_reset(void);

/* The calls of that kind made since the reset. */
unsigned long plat_seam_count(int call);

/* Makes the call of that kind numbered nth (0 = the next one after the
** reset) fail with the system's error for cause (a PLAT_CAUSE_... of
** platform.h: no space, read-only disk, access denied; PLAT_CAUSE_OTHER
** an input/output error). Only that one call fails. */
void plat_seam_fail(int call, unsigned long nth, int cause);

/* The system's error code (as plat_last_error gives it) that a call made
** to fail with cause reports. */
unsigned long plat_seam_error_code(int cause);

/* Puts every entry of the table back to the system's own call. */
void plat_seam_restore(void);

#endif
