/*
** The driver step, as the driver page and the command line take it: the
** presence check and the texts of its outcomes.
*/
#include "driver.h"
#include "run.h"

// Holds the fixed messages of the driver step and the check that decides which outcome applies.
// The check only reports three flags and shows nothing itself; choosing a text from them is the
// caller's work. A const array has internal linkage in C++ unless it was declared extern before,
// so run.h must stay included for other files to link to these texts.
const char driver_checking_text[] =
    "Checking if the USB Serial driver is already installed.\n\nThis may take a few "
    "moments....\n\nOk, let be honest, on a slow netbook this can take 15+ minutes.  It "
    "may seem like this program has crashed, but Windows will eventually finish scanning "
    "its registry.  Please be patient, maybe go get a cup of coffee... eventually this "
    "will finish!";

const char driver_installed_text[] = "USB Serial driver is installed.";

const char driver_install_text[] =
    "The USB Serial driver needs to be installed.\n\nJust click \"Next\" to install it.\n\n\n"
    "The UNSIGNED DRIVER warning is normal.\nClick \"Continue Anyway\" to complete "
    "installation.";

const char driver_no_rights_text[] =
    "The USB Serial driver needs to be installed.\n\nYou must run this installer with "
    "Administrator access.  On Windows 10 and 11, right click on this program, choose "
    "\"Run as administrator\" and confirm with \"Yes\" (or an administrator's password) "
    "when Windows asks.  On Windows 7 or Vista, right click on this program and choose "
    "\"Run as administrator\".";

const char driver_installing_text[] =
    "Installing the USB Serial driver.\n\nThe UNSIGNED DRIVER warning is normal.\nClick "
    "\"Continue Anyway\" to complete installation.";

const char driver_updating_text[] = "Updating the devices that use the USB Serial driver.";

const char driver_built_in_text[] =
    "This version of Windows includes the USB Serial driver the Tolvex boards use: nothing "
    "needs to be installed.\n\nA board is ready to use as soon as it is plugged in.";

const char driver_refused_text[] =
    "This version of Windows installs only signed driver packages, and the installer's USB "
    "Serial driver package is not signed: the Tolvex boards will not get a COM port from this "
    "installer on this Windows.\n\nClick \"Next\" to go on without the driver.";

// *built_in and *refused are written on every call, but *ok is only ever raised to 1, so the
// caller must pass it in as 0.
void driver_presence_check(int *built_in, int *ok, int *refused) {
  extract_infs();
  *built_in = infs_served_by_system_driver();
  // The INFs are looked up only when the system's own driver does not serve them; 0 from
  // check_infs_installed counts as installed. With *built_in nonzero, *ok becomes 1 and *refused
  // 0.
  if (*built_in || check_infs_installed() == 0) *ok = 1;
  *refused = !*ok && infs_refused_unsigned();
}
