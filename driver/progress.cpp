/*
** Progress reports of the long driver work. The work calls
** driver_report for every file or device; only a few calls a second
** reach the hook, so a report costs a clock reading in between.
*/
#include "driver_int.h"
#include "platform.h"

DriverProgressHook driver_progress_hook;
unsigned long driver_progress_ms = DRIVER_PROGRESS_MS;

static int reported_stage;
static unsigned long reported_at;

static void pass_on(int stage, long done, long total) {
  reported_stage = stage;
  reported_at = plat_milliseconds();
  driver_progress_hook(stage, done, total);
}

void driver_report_start(int stage, long done, long total) {
  if (driver_progress_hook) pass_on(stage, done, total);
}

void driver_report(int stage, long done, long total) {
  if (!driver_progress_hook) return;
  if (stage == reported_stage && plat_milliseconds() - reported_at < driver_progress_ms) return;
  pass_on(stage, done, total);
}
