#!/bin/sh
# serial_ports_real.sh <run_as.sh> <test_serial_page>: the serial ports'
# page over real conditions the kernel decides: as root, a folder standing
# for "/" is given real port nodes (mknod) with modes, groups and ACLs,
# and user and group lists of its own; then the page runs as another user
# (uid 65534, or one without a name), with or without a group that
# /etc/group does not list it in, and must show the text named for that
# case. Exits 77 (ctest: skipped) when not run as root or without the
# tools it needs.
set -eu
run_as=$1
program=$2
[ "$(id -u)" = 0 ] || { echo "serial_ports_real: not root"; exit 77; }
for tool in setpriv setfacl mknod; do
  command -v "$tool" >/dev/null || { echo "serial_ports_real: no $tool"; exit 77; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
root="$scratch/root"
mkdir -p "$root/dev" "$root/etc" "$root/proc"
chmod -R 755 "$root"
cat >"$root/etc/passwd" <<'END'
root:x:0:0:root:/root:/bin/bash
nobody:x:65534:65534:nobody:/nonexistent:/usr/sbin/nologin
END
cat >"$root/etc/group" <<'END'
root:x:0:
dialout:x:20:
serial:x:4242:
nogroup:x:65534:
END
chmod 644 "$root/etc/passwd" "$root/etc/group"

# port <name> <mode> <group id>: a character device node of a USB serial
# port (major 166, ttyACM; 188, ttyUSB), owned by root; where this system
# lets no node be made (a container without the right), a plain file of
# that mode, for which the kernel decides access the same way.
port() {
  case "$1" in ttyUSB*) major=188 ;; *) major=166 ;; esac
  if ! mknod -m "$2" "$root/dev/$1" c "$major" "${1#tty???}" 2>/dev/null; then
    echo "serial_ports_real: no device node can be made here; $1 is a plain file"
    : >"$root/dev/$1"
    chmod "$2" "$root/dev/$1"
  fi
  chgrp "$3" "$root/dev/$1"
}

# acl <entry>: gives ttyACM0 that ACL entry; false (the case is then not
# run) where the file system keeps no ACLs.
acl() {
  setfacl -m "$1" "$root/dev/ttyACM0" 2>/dev/null && return 0
  echo "serial_ports_real: this file system keeps no ACLs; not run"
  rm -f "$root/dev/"*
  return 1
}

failed=0
# check <what> <uid> <groups> <expected text>: runs the page, ports as
# they are now, and empties dev/ afterwards.
check() {
  echo "serial_ports_real: $1"
  if ! TOLVEX_SERIAL_ROOT="$root" TOLVEX_RUN_AS_UID="$2" TOLVEX_RUN_AS_GROUPS="$3" \
      TOLVEX_EXPECT_TEXT="$4" sh "$run_as" nobody "$program"; then
    echo "serial_ports_real: FAILED: $1" >&2
    failed=1
  fi
  rm -f "$root/dev/"*
}

can_open='You can open /dev/ttyACM0 now: the Arduino IDE can use it.'

port ttyACM0 0666 0
check "a port of mode 0666 opens for anyone" 65534 "" "$can_open"

port ttyACM0 0660 20
acl u:nobody:rw &&
  check "an ACL giving the user reading and writing (as logind's uaccess does)" 65534 "" "$can_open"

port ttyACM0 0660 4242
check "a group the process has but /etc/group does not list it in" 65534 4242 "$can_open"

port ttyACM0 0660 20
check "uid 65534, not in the port's group: usermod, no new login" 65534 "" \
'/dev/ttyACM0 belongs to the group "dialout". nobody is not in it. To open it, run
    sudo usermod -aG dialout nobody
then start the Arduino IDE anew as that user: only a new process has the group.'

port ttyACM0 0660 20
acl u:nobody:r &&
  check "an ACL giving reading only" 65534 "" \
'/dev/ttyACM0 belongs to the group "dialout". nobody is not in it. To open it, run
    sudo usermod -aG dialout nobody
then start the Arduino IDE anew as that user: only a new process has the group.'

port ttyACM0 0660 20
acl u:nobody:- &&
  check "an ACL refusing the user though the session has the port's group" 65534 20 \
'/dev/ttyACM0 belongs to the group "dialout", which this session has, yet the system does not let it open the port (an access control list or a security module): ask the administrator of this system.'

port ttyACM0 0660 20
check "a user id without a name" 4321 "" \
'/dev/ttyACM0 belongs to the group "dialout". User id 4321 has no name in the user list, so usermod cannot add it to the group: ask the administrator of this system to give it access.'

port ttyACM0 0660 4343
check "a port whose group has no name" 65534 "" \
'/dev/ttyACM0 belongs to group id 4343, which has no name here, so no command can add you to it: ask the administrator of this system.'

port ttyACM0 0660 0
check "root:root 0660, as in containers" 65534 "" \
'No group opens /dev/ttyACM0: only root can open it now. A udev rule gives such ports to the group "dialout": as root, put this line in /etc/udev/rules.d/60-tolvex.rules, then plug the board in again:
    SUBSYSTEM=="tty", KERNEL=="ttyACM[0-9]*", GROUP="dialout", MODE="0660"
and add nobody to that group: sudo usermod -aG dialout nobody'

port ttyACM0 0666 0
port ttyUSB0 0660 20
check "two ports, one open by its mode, one by a group of the session" 65534 20 \
'You can open /dev/ttyACM0 and /dev/ttyUSB0 now: the Arduino IDE can use them.'

port ttyACM0 0666 0
port ttyUSB0 0600 0
check "one port that opens and one only root opens" 65534 "" \
'You can open /dev/ttyACM0 now: the Arduino IDE can use it.

No group opens /dev/ttyUSB0: only root can open it now. A udev rule gives such ports to the group "dialout": as root, put this line in /etc/udev/rules.d/60-tolvex.rules, then plug the board in again:
    SUBSYSTEM=="tty", KERNEL=="ttyUSB[0-9]*", GROUP="dialout", MODE="0660"
and add nobody to that group: sudo usermod -aG dialout nobody'

check "no port: the session has dialout, /etc/group does not list it" 65534 20 \
'Serial ports belong to the group "dialout", which this session has: the Arduino IDE can open them.'

exit $failed
