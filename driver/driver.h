/*
** The USB serial driver subsystem: whether the installer runs with
** administrator rights (needed to install the INF).
*/
#ifndef TOLVEX_DRIVER_H
#define TOLVEX_DRIVER_H

/* 1 when the process has usable administrator rights, 0 otherwise and on
** any failure. Computed afresh at every call; writes no message. */
int is_admin(void);

#endif
