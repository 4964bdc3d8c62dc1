/*
** bench_flagging: the device walk of the driver installation over a
** stand-in device list of 5,000 absent devices of the payload INF's
** class, every one of them flagged for reinstallation, beside its floor:
** writing the flagged list once (a temporary file, flushed, renamed over
** the list, the folder flushed). Each repetition of the walk restores the
** unflagged list first (not timed); the harness shuffles the repetitions
** of both together and prints their medians and the ratio.
**
**   bench_flagging [harness options]
**
** The system folder is made in a temporary folder removed at the end.
*/
#include <stdio.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "alternate.h"
#include "core.h"
#include "driver_int.h"
#include "test_support.h"
#include "test_system_support.h"

namespace fs = std::filesystem;

namespace {

const char ID[] = "USB\\Class_02&SubClass_02&Prot_01";
const int DEVICES = 5000;

std::string dir;
StandInSystem stand_in;
std::string plain_list, flagged_list;

std::string device_list(const char *flags) {
  std::string lines;
  for (int i = 0; i < DEVICES; i++)
    lines += "USB\\VID_0000&PID_7E57\\" + std::to_string(i) + "\t0\t" + flags +
             "\tUSB\\VID_0000&PID_7E57\t" + std::string(ID) + "\t\n";
  return lines;
}

/* The walk of one identifier: the system's driver update (no device is
** present, so it fails at once), then every device flagged. */
double walk(void) {
  stand_in.set_devices(plain_list);
  bench::Stopwatch watch;
  int count = update_devices_for_id(inf_list.path[0], ID);
  double s = watch.seconds();
  if (count != DEVICES || stand_in.devices() != flagged_list)
    bench::fail("the walk did not flag every device");
  return s;
}

/* The floor: the flagged list written once, as the stand-in writes it. */
double write_once(void) {
  std::string path = stand_in.root + "devices.txt", tmp = stand_in.root + "devices.tmp";
  bench::Stopwatch watch;
  FILE *f = fopen(tmp.c_str(), "wb");
  bool ok = f && fwrite(flagged_list.data(), 1, flagged_list.size(), f) == flagged_list.size() &&
            fflush(f) == 0 && support::sync_file(f);
  if (f) fclose(f);
  ok = ok && std::rename(tmp.c_str(), path.c_str()) == 0 && support::sync_folder(stand_in.root);
  double s = watch.seconds();
  if (!ok) bench::fail("the floor's write failed");
  return s;
}

void clean_up(void) {
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace

int main(int argc, char **argv) {
  dir = support::make_temp_folder("bench-flagging");
  atexit(clean_up);
  stand_in.make(dir);
  plain_list = device_list("0");
  flagged_list = device_list("20");
  if (extract_infs() != 1) bench::fail("the payload INF was not extracted");
  bench::add_case("flag_5000_absent_devices", walk);
  bench::add_case("floor_write_the_list_once", write_once);
  bench::add_ratio("flag_5000_absent_devices", "floor_write_the_list_once");
  return bench::run("bench_flagging", argc, argv);
}
