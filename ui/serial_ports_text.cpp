/*
** The driver page's text on a system whose kernel has the USB serial
** driver: that nothing needs installing; for each port present whether
** this process may open it now, as the kernel decides, and for the first
** it may not, why and what would change that; with no port present, what
** will apply to a board plugged in. A word on ModemManager when it runs.
**
** Every sentence must hold for this user on this system: the usermod
** command only for a user with a name and a group with a name that would
** give access, "log out and log in again" only for an account that logs
** in, and for a port that no group opens, that only root can open it now
** and the udev rule line that would give it to the serial group.
*/
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "core.h"
#include "platform.h"
#include "ui_int.h"

static const char kernel_text[] =
    "The USB serial driver is part of the Linux kernel: a board shows up as a serial port "
    "such as /dev/ttyACM0. Nothing needs to be installed.";

static const char modem_manager_text[] =
    "ModemManager is running: for some seconds after a board is plugged in it holds the port "
    "to probe it, so wait a moment before uploading or stop it: sudo systemctl stop "
    "ModemManager";

static const char no_group_text[] =
    "No group owns the serial ports here (no /dev/ttyACM* or /dev/ttyUSB*, no /dev/ttyS0, "
    "neither of the groups dialout and uucp): ask the administrator of this system how to "
    "open them.";

/* Appends to out (size bytes, NUL-terminated). */
static void append(char *out, size_t size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
static void append(char *out, size_t size, const char *format, ...) {
  size_t used = strlen(out);
  if (used + 1 >= size) return;
  va_list args;
  va_start(args, format);
  vsnprintf(out + used, size - used, format, args);
  va_end(args);
}

/* What gives the user the named group that opens the ports, for a user
** the kernel refuses: a new login, or usermod first. */
static void join_text(const PlatSerialAccess *a, const char *group, bool member,
                      const char *them, char *out, size_t size) {
  if (member && a->logs_in)
    append(out, size,
           "%s is in it, but this session started before that: log out and log in again, as "
           "only a new login has the group.",
           a->user);
  else if (member)
    append(out, size,
           "%s is in it, but this process started before that: only a process started anew "
           "as %s has the group.",
           a->user, a->user);
  else if (!a->user_named)
    append(out, size,
           "User id %s has no name in the user list, so usermod cannot add it to the group: "
           "ask the administrator of this system to give it access.",
           a->user);
  else
    append(out, size,
           "%s is not in it. To open %s, run\n    sudo usermod -aG %s %s\nthen %s", a->user,
           them, group, a->user,
           a->logs_in ? "log out and log in again: only a new login has the group."
                      : "start the Arduino IDE anew as that user: only a new process has the "
                        "group.");
}

/* A board plugged in later: the group its port will have. */
static void later_text(const PlatSerialAccess *a, char *out, size_t size) {
  if (!a->group[0]) {
    append(out, size, "%s", no_group_text);
  } else if (a->session_has) {
    append(out, size, "Serial ports belong to the group \"%s\", which this session has: the "
                      "Arduino IDE can open them.", a->group);
  } else {
    append(out, size, "Serial ports belong to the group \"%s\". ", a->group);
    join_text(a, a->group, a->member != 0, "them", out, size);
  }
}

/* The ports the kernel lets this process open, in one sentence. */
static void openable_text(const PlatSerialAccess *a, char *out, size_t size) {
  int n = 0, shown = 0;
  for (int i = 0; i < a->port_count; i++) n += a->port[i].can_open;
  if (n == 0) return;
  append(out, size, "You can open ");
  for (int i = 0; i < a->port_count; i++) {
    if (!a->port[i].can_open) continue;
    shown++;
    append(out, size, "%s%s", a->port[i].path, shown == n ? "" : shown == n - 1 ? " and " : ", ");
  }
  append(out, size, " now: the Arduino IDE can use %s.", n == 1 ? "it" : "them");
}

/* A port no group opens: only its owner can now; a udev rule line gives
** such ports to the serial group. */
static void no_group_port_text(const PlatSerialAccess *a, const PlatSerialPort *p, char *out,
                               size_t size) {
  if (p->owner == 0)
    append(out, size, "No group opens %s: only root can open it now.", p->path);
  else
    append(out, size, "No group opens %s: only its owner (user id %u) can open it now.",
           p->path, p->owner);
  if (!a->group[0]) {
    append(out, size, " Ask the administrator of this system how to open it.");
    return;
  }
  const char *kind = strncmp(p->path, "/dev/ttyUSB", 11) == 0 ? "ttyUSB" : "ttyACM";
  append(out, size,
         " A udev rule gives such ports to the group \"%s\": as root, put this line in "
         "/etc/udev/rules.d/60-tolvex.rules, then plug the board in again:\n"
         "    SUBSYSTEM==\"tty\", KERNEL==\"%s[0-9]*\", GROUP=\"%s\", MODE=\"0660\"",
         a->group, kind, a->group);
  if (!a->member && !a->session_has && a->user_named)
    append(out, size, "\nand add %s to that group: sudo usermod -aG %s %s", a->user, a->group,
           a->user);
}

/* Why the kernel refuses the port, and what would change that. */
static void refused_text(const PlatSerialAccess *a, const PlatSerialPort *p, char *out,
                         size_t size) {
  if (!p->group_opens || p->gid == 0) {
    no_group_port_text(a, p, out, size);
  } else if (!p->group[0]) {
    append(out, size,
           "%s belongs to group id %ld, which has no name here, so no command can add you to "
           "it: ask the administrator of this system.",
           p->path, p->gid);
  } else if (p->session_has) {
    append(out, size,
           "%s belongs to the group \"%s\", which this session has, yet the system does not "
           "let it open the port (an access control list or a security module): ask the "
           "administrator of this system.",
           p->path, p->group);
  } else {
    append(out, size, "%s belongs to the group \"%s\". ", p->path, p->group);
    join_text(a, p->group, p->member != 0, "it", out, size);
  }
}

/* Who may open the ports, into out. */
static void access_text(const PlatSerialAccess *a, char *out, size_t size) {
  if (a->is_root) {
    append(out, size, "You run as root, which can open every serial port.");
    if (a->group[0]) append(out, size, " Other users need to be in the group \"%s\".", a->group);
    return;
  }
  if (a->port_count == 0) {
    later_text(a, out, size);
    return;
  }
  openable_text(a, out, size);
  int refused = 0;
  for (int i = 0; i < a->port_count; i++) {
    if (a->port[i].can_open) continue;
    if (refused++ == 0) {
      if (out[0]) append(out, size, "\n\n");
      refused_text(a, &a->port[i], out, size);
    }
  }
  if (refused > 1)
    append(out, size, "\n%d more ports cannot be opened either.", refused - 1);
}

void serial_ports_text(const PlatSerialAccess *access, char *out, size_t size) {
  char who[SERIAL_TEXT_SIZE] = "";
  access_text(access, who, sizeof who);
  snprintf(out, size, "%s\n\n%s%s%s", kernel_text, who, access->modem_manager ? "\n\n" : "",
           access->modem_manager ? modem_manager_text : "");
}
