/*
** The releases a payload supports, read from the payload itself as the
** installer reads them: the names of its directory criteria files, in
** payload order (the order detection tries them and the welcome page
** lists them). Tests, benchmarks and fuzz targets take their release list
** from here, so a new release of the payload is covered without naming
** it. Header-only: the program links the detect library and a payload.
*/
#ifndef TOLVEX_PAYLOAD_RELEASES_H
#define TOLVEX_PAYLOAD_RELEASES_H

#include <string>
#include <vector>

#include "core.h"
#include "detect.h"

inline std::vector<std::string> payload_releases(void) {
  std::vector<std::string> releases;
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    int n = criteria_version_length(i);
    if (n >= 0) releases.push_back(std::string(payload_name[i], (size_t)n));
  }
  return releases;
}

/* The releases joined with sep ("0022, 1.0-rc1" for ", "). */
inline std::string payload_releases_joined(const char *sep) {
  std::string text;
  for (const std::string &r : payload_releases()) text += (text.empty() ? "" : sep) + r;
  return text;
}

#endif
