/*
** The driver page's text on a system whose kernel has the USB serial
** driver: that nothing needs installing, who may open the serial ports
** and, when the user may not, the exact command that gives the right and
** that only a new login has it; a word on ModemManager when it runs.
*/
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
    "No group owns the serial ports here (no /dev/ttyACM*, no /dev/ttyS0, neither of the "
    "groups dialout and uucp): ask the administrator of this system how to open them.";

/* Who may open the ports, into out. */
static void group_text(const PlatSerialAccess *a, char *out, size_t size) {
  if (a->is_root && a->group[0])
    snprintf(out, size,
             "You run as root, which can open every serial port. Other users need to be in "
             "the group \"%s\".",
             a->group);
  else if (a->is_root)
    snprintf(out, size, "You run as root, which can open every serial port.");
  else if (!a->group[0])
    snprintf(out, size, "%s", no_group_text);
  else if (a->member && a->session_has)
    snprintf(out, size,
             "Serial ports belong to the group \"%s\", and %s is in it: the Arduino IDE can "
             "open them.",
             a->group, a->user);
  else if (a->member)
    snprintf(out, size,
             "Serial ports belong to the group \"%s\". %s is in it, but this session started "
             "before that: log out and log in again, as only a new login has the group.",
             a->group, a->user);
  else
    snprintf(out, size,
             "Serial ports belong to the group \"%s\", and %s is not in it. To open them, "
             "run\n    sudo usermod -aG %s %s\nthen log out and log in again: only a new "
             "login has the group.",
             a->group, a->user, a->group, a->user);
}

void serial_ports_text(const PlatSerialAccess *access, char *out, size_t size) {
  char group[SERIAL_TEXT_SIZE];
  group_text(access, group, sizeof group);
  snprintf(out, size, "%s\n\n%s%s%s", kernel_text, group, access->modem_manager ? "\n\n" : "",
           access->modem_manager ? modem_manager_text : "");
}
