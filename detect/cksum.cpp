/*
** The checksum of the POSIX cksum utility: a CRC with the polynomial
** 0x04C11DB7, most significant bit first, no reflection, register starting
** at 0; the length is fed after the data, least significant byte first,
** and the register is inverted at the end. The jar tests of the criteria
** files compare it with the numbers `cksum` prints for a class file.
*/
#include "detect.h"

namespace {

struct CksumTable {
  uint32_t entry[256];
};

/* Entry i is i << 24 after eight shift-and-reduce steps. */
constexpr CksumTable make_table() {
  CksumTable t{};
  for (uint32_t i = 0; i < 256; i++) {
    uint32_t r = i << 24;
    for (int bit = 0; bit < 8; bit++)
      r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
    t.entry[i] = r;
  }
  return t;
}

constexpr CksumTable table = make_table();
static_assert(table.entry[0] == 0 && table.entry[1] == 0x04C11DB7u,
              "the table of POSIX cksum");

inline uint32_t feed(uint32_t crc, unsigned byte) {
  return (crc << 8) ^ table.entry[((crc >> 24) ^ byte) & 0xFFu];
}

}  // namespace

uint32_t cksum_update(uint32_t crc, const void *bytes, size_t count) {
  /* Read as unsigned: class data starts with 0xCA, and a signed char
  ** would index before the table. */
  const unsigned char *p = static_cast<const unsigned char *>(bytes);
  for (size_t i = 0; i < count; i++) crc = feed(crc, p[i]);
  return crc;
}

uint32_t cksum_finish(uint32_t crc, uint64_t length) {
  for (; length != 0; length >>= 8) crc = feed(crc, (unsigned)(length & 0xFFu));
  return ~crc;
}
