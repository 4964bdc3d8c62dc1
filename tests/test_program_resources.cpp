/*
** The built tolvexkit.exe as Windows reads it: the executable's header
** (64-bit, a windowed program, the oldest Windows it runs on, stripped) and its
** resources, found through the header's resource directory as the loader
** finds them: the manifest (execution level, supported systems, Common
** Controls 6, no DPI claim), the version information's strings and
** numbers, and the icon's sizes, each image checked against its entry.
*/
#include <stdint.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"
#include "utf16.h"

namespace {

/* ---- reading the executable --------------------------------------------- */

struct Bytes {
  // Reads outside data give 0 instead of failing, so a caller that must tell a stored 0 from a
  // missing byte asks has first.
  std::string data;
  // Comparing n with the bytes left, not at + n with the size, keeps a huge offset from wrapping
  // round. With 10 bytes, (8, 2) fits, while (8, 3) and (11, 0) do not.
  bool has(size_t at, size_t n) const { return at <= data.size() && n <= data.size() - at; }
  unsigned u8(size_t at) const { return has(at, 1) ? (unsigned char)data[at] : 0; }
  // Little-endian, as the executable's headers and resources are: the bytes 64 86 read as 0x8664.
  unsigned u16(size_t at) const { return u8(at) | u8(at + 1) << 8; }
  uint32_t u32(size_t at) const { return u16(at) | (uint32_t)u16(at + 2) << 16; }
};

struct Section {
  // address and size describe the section in memory, the other two its bytes in the file.
  // read_program fills them by position, so their order here must match its initialiser.
  uint32_t address, size, file_offset, file_size;
  std::string name; /* as the header holds it: 8 bytes, "/N" for a long one */
};

struct Program {
  // pe and optional below are offsets into these bytes, not addresses in memory.
  Bytes file;
  size_t pe = 0;       /* "PE\0\0" */
  size_t optional = 0; /* the optional header */
  std::vector<Section> sections;
  /* (type, id) -> the bytes of the first language */
  std::map<std::pair<unsigned, unsigned>, std::string> resources;
};

enum { RT_ICON_ = 3, RT_GROUP_ICON_ = 14, RT_VERSION_ = 16, RT_MANIFEST_ = 24 };

/* The file offset of a relative virtual address, or 0 outside every
** section's bytes. */
size_t file_offset(const Program &p, uint32_t rva, uint32_t n) {
  // The whole range must lie in the bytes stored in the file, so file_size is the limit and not
  // size. The sum is 64-bit so that a large n cannot wrap. For a section at address 0x3000 stored
  // at 0x1800, rva 0x3010 gives 0x1810.
  for (const Section &s : p.sections)
    if (rva >= s.address && rva - s.address + (uint64_t)n <= s.file_size)
      return s.file_offset + (rva - s.address);
  return 0;
}

/* One level of the resource tree: its entries' ids and where each leads
** (a subdirectory when the high bit is set). Named entries come first and
** are kept with id ~0u (this program uses numbers only). */
std::vector<std::pair<unsigned, uint32_t>> directory_entries(const Program &p, size_t base,
                                                             uint32_t at) {
  std::vector<std::pair<unsigned, uint32_t>> out;
  size_t d = base + at;
  // The 16-byte directory header ends with these two counts, and entries of 8 bytes follow it, so
  // entry 2 is at d + 32.
  unsigned named = p.file.u16(d + 12), ids = p.file.u16(d + 14);
  for (unsigned i = 0; i < named + ids; i++) {
    size_t e = d + 16 + 8 * i;
    // A count larger than the file can hold ends the list here instead of adding entries of zeros.
    if (!p.file.has(e, 8)) break;
    uint32_t name = p.file.u32(e);
    // The second value keeps its high bit: read_resources tests it to tell a subdirectory from a
    // leaf, then masks it off.
    out.push_back({(name & 0x80000000u) ? ~0u : name, p.file.u32(e + 4)});
  }
  return out;
}

// Walks the three levels of the tree, type, id and language, and copies out the bytes of each
// leaf. p.sections must be filled first, since file_offset searches it.
void read_resources(Program &p, uint32_t rva) {
  size_t base = file_offset(p, rva, 16);
  ASSERT_NE(base, 0u) << "the resource directory lies in no section";
  for (auto type : directory_entries(p, base, 0)) {
    ASSERT_TRUE(type.second & 0x80000000u);
    for (auto id : directory_entries(p, base, type.second & 0x7FFFFFFFu)) {
      ASSERT_TRUE(id.second & 0x80000000u);
      auto languages = directory_entries(p, base, id.second & 0x7FFFFFFFu);
      ASSERT_FALSE(languages.empty());
      // Offsets inside the tree count from base, but the address held in the leaf is relative to
      // the loaded image, so it goes through file_offset again.
      size_t leaf = base + languages[0].second;
      uint32_t data_rva = p.file.u32(leaf), size = p.file.u32(leaf + 4);
      size_t at = file_offset(p, data_rva, size);
      ASSERT_NE(at, 0u) << "resource " << type.first << "/" << id.first;
      p.resources[{type.first, id.first}] = p.file.data.substr(at, size);
    }
  }
}

void read_program(Program &p) {
  bool ok = false;
  p.file.data = support::read_file(TOLVEXKIT_EXE, &ok);
  ASSERT_TRUE(ok) << "cannot read " << TOLVEXKIT_EXE;
  // substr at 0 is valid even for an empty file, which then fails this comparison.
  ASSERT_EQ(p.file.data.substr(0, 2), "MZ");
  // The old DOS header keeps the offset of the PE signature here. In a file too short to hold it
  // this reads 0, and the checks below fail.
  p.pe = p.file.u32(0x3C);
  ASSERT_TRUE(p.file.has(p.pe, 24));
  // The length 4 is given because the signature ends in two NUL bytes, which a plain literal would
  // lose.
  ASSERT_EQ(p.file.data.substr(p.pe, 4), std::string("PE\0\0", 4));
  unsigned count = p.file.u16(p.pe + 6), optional_size = p.file.u16(p.pe + 20);
  p.optional = p.pe + 24;
  // The section table follows the optional header, whose size is taken from the file header rather
  // than assumed.
  size_t table = p.optional + optional_size;
  for (unsigned i = 0; i < count; i++) {
    size_t s = table + 40 * i;
    ASSERT_TRUE(p.file.has(s, 40));
    std::string name = p.file.data.substr(s, 8);
    // A name of exactly 8 bytes has no NUL after it in the header, so the search for the end is
    // limited to 8; shorter names lose their padding.
    name.resize(strnlen(name.c_str(), 8));
    // The header stores size before address and file size before file offset, hence the crossed
    // offsets. The resources are read after this loop because they are located through these
    // sections.
    p.sections.push_back({p.file.u32(s + 12), p.file.u32(s + 8), p.file.u32(s + 20),
                          p.file.u32(s + 16), name});
  }
  /* PE32+: the data directories begin at 112; the resources are the third. */
  read_resources(p, p.file.u32(p.optional + 112 + 2 * 8));
}

const Program &program() {
  static Program p;
  static bool read = false;
  if (!read) {
    // Set before reading, so a failed read is not tried again: later calls get p as far as it was
    // filled.
    read = true;
    read_program(p);
  }
  return p;
}

// An absent resource comes back as an empty string, which the tests reject by its size.
std::string resource(unsigned type, unsigned id) {
  auto it = program().resources.find({type, id});
  return it == program().resources.end() ? "" : it->second;
}

/* ---- the header ------------------------------------------------------------ */

TEST(ProgramHeader, SixtyFourBitWindowedProgramForVistaAndLater) {
  const Program &p = program();
  // A fatal assertion in read_program returns only from that function, so the test has to stop
  // itself here.
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(p.file.u16(p.pe + 4), 0x8664u) << "x86-64";
  EXPECT_EQ(p.file.u16(p.optional), 0x20Bu) << "PE32+";
  EXPECT_EQ(p.file.u16(p.optional + 68), 2u) << "the Windows GUI subsystem";
  const struct {
    const char *what;
    size_t at;
    unsigned want;
  } versions[] = {
      {"operating system, major", 40, 6},
      {"operating system, minor", 42, 0},
      {"subsystem, major", 48, 6},
      {"subsystem, minor", 50, 0},
  };
  // Version 6.0 is Windows Vista. The offsets count from the start of the optional header.
  for (const auto &v : versions) EXPECT_EQ(p.file.u16(p.optional + v.at), v.want) << v.what;
}

/* A stripped release: no symbol table, no section of debug information
** (the linker names those ".debug_…", held in the symbols' string table
** as "/N"), and no byte naming the folders it was built from. */
TEST(ProgramHeader, StrippedOfDebugInformationAndBuildPaths) {
  const Program &p = program();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(p.file.u32(p.pe + 12), 0u) << "a symbol table";
  EXPECT_EQ(p.file.u32(p.pe + 16), 0u) << "symbols";
  // With no sections the loop below would pass without checking a thing.
  ASSERT_FALSE(p.sections.empty());
  for (const Section &s : p.sections) {
    EXPECT_NE(s.name[0], '/') << "a section with a long name: " << s.name;
    // Six characters are enough to compare, as the header cuts a name at 8 bytes: ".debug_info"
    // would stand there as ".debug_i".
    EXPECT_NE(s.name.compare(0, 6, ".debug"), 0) << s.name;
  }
  for (const char *folder : {TOLVEX_SOURCE_DIR, TOLVEX_BUILD_DIR})
    EXPECT_EQ(p.file.data.find(folder), std::string::npos) << folder;
}

/* ---- the manifest ------------------------------------------------------------ */

TEST(ProgramManifest, AsksForTheHighestRightsOnEverySystemFromVista) {
  std::string manifest = resource(RT_MANIFEST_, 1);
  ASSERT_FALSE(manifest.empty()) << "no manifest of id 1";
  /* What the comments say is no setting. */
  for (size_t at; (at = manifest.find("<!--")) != std::string::npos;) {
    size_t end = manifest.find("-->", at);
    // Must come before the erase, whose length is computed from end.
    ASSERT_NE(end, std::string::npos) << "a comment that never ends";
    // The 3 takes in the closing "-->": with at 10 and end 30, 23 bytes go. Each pass removes one
    // comment, so the loop ends.
    manifest.erase(at, end + 3 - at);
  }
  // Matches exact text, so attribute order, quotes and spacing in the manifest count too.
  auto holds = [&](const std::string &text) { return manifest.find(text) != std::string::npos; };
  EXPECT_TRUE(holds("<requestedExecutionLevel level=\"highestAvailable\" uiAccess=\"false\"/>"));
  const struct {
    const char *system, *id;
  } systems[] = {
      {"Vista", "{e2011457-1546-43c5-a5fe-008deee3d3f0}"},
      {"7", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"},
      {"8", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"},
      {"8.1", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}"},
      {"10 and 11", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"},
  };
  for (const auto &s : systems)
    EXPECT_TRUE(holds(std::string("<supportedOS Id=\"") + s.id + "\"/>")) << "Windows " << s.system;
  EXPECT_TRUE(holds("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""));
  EXPECT_TRUE(holds("publicKeyToken=\"6595b64144ccf1df\""));
  // "dpiAwareness" begins with "dpiAware", so one search covers both. It relies on the comments
  // being gone, or a mention in one would count as a claim.
  EXPECT_FALSE(holds("dpiAware")) << "no DPI claim (dpiAware, dpiAwareness): the system scales";
}

/* ---- the version information -------------------------------------------------- */

/* One node of VS_VERSIONINFO: wLength, wValueLength, wType, a UTF-16 key,
** padding to 32 bits, the value, padding, the children. */
struct VersionNode {
  std::string key;
  // value_at counts from the start of the whole resource, not of the node, so the test can use it
  // on the resource's bytes directly.
  size_t value_at = 0, value_length = 0; /* bytes */
  unsigned type = 0;
  std::vector<VersionNode> children;
};

std::string utf8_of(const std::string &bytes, size_t at, size_t units) {
  std::u16string text;
  // Stops at the given count, at the end of the bytes or at a NUL, whichever comes first, so a
  // counted terminator is not part of the text.
  for (size_t i = 0; i < units && at + 2 * i + 1 < bytes.size(); i++) {
    char16_t unit = (char16_t)((unsigned char)bytes[at + 2 * i] |
                               (unsigned char)bytes[at + 2 * i + 1] << 8);
    if (unit == 0) break;
    text += unit;
  }
  char out[512];
  // Text that fails to convert becomes "?", which equals none of the keys or values the test looks
  // for.
  if (utf16_to_utf8(text.data(), text.size(), out, sizeof out, nullptr) != UTF_OK) return "?";
  return out;
}

// Rounds up to a multiple of 4: 38 becomes 40, and 40 stays.
size_t aligned(size_t at) { return (at + 3) & ~(size_t)3; }

VersionNode parse_node(const std::string &b, size_t at, size_t end) {
  Bytes bytes{b};
  VersionNode node;
  size_t length = bytes.u16(at), node_end = at + length;
  // A node shorter than its three length and type fields, or running past its parent, comes back
  // with an empty key and no children.
  if (length < 6 || node_end > end) return node;
  unsigned value_length = bytes.u16(at + 2);
  node.type = bytes.u16(at + 4);
  size_t key_at = at + 6, key_end = key_at;
  while (key_end + 1 < node_end && bytes.u16(key_end) != 0) key_end += 2;
  node.key = utf8_of(b, key_at, (key_end - key_at) / 2);
  // Skips the key's NUL and the padding. For the root, the 15 units of "VS_VERSION_INFO" end at
  // 36, so the value is at 40 and, being 52 bytes long, puts the first child at 92.
  node.value_at = aligned(key_end + 2);
  // "1.01" with its terminator is stored as length 5 and kept as 10 bytes.
  node.value_length = node.type == 1 ? value_length * 2 : value_length; /* text counts units */
  for (size_t child = aligned(node.value_at + node.value_length); child + 6 <= node_end;) {
    size_t child_length = bytes.u16(child);
    // A zero length would leave child where it is and the loop would never end.
    if (child_length == 0) break;
    node.children.push_back(parse_node(b, child, node_end));
    child = aligned(child + child_length);
  }
  return node;
}

TEST(ProgramVersion, NamesTheProductAndItsVersion) {
  std::string info = resource(RT_VERSION_, 1);
  ASSERT_FALSE(info.empty()) << "no version information of id 1";
  VersionNode root = parse_node(info, 0, info.size());
  ASSERT_EQ(root.key, "VS_VERSION_INFO");
  ASSERT_EQ(root.value_length, 52u) << "VS_FIXEDFILEINFO";
  Bytes b{info};
  EXPECT_EQ(b.u32(root.value_at), 0xFEEF04BDu) << "its signature";
  /* 1.01 as 1.0.1.0: the high 32 bits of each (1.0), then the low (1.0). */
  const struct {
    const char *what;
    size_t at;
    uint32_t want;
  } fixed[] = {
      {"file version, high half (1.0)", 8, 0x00010000u},
      {"file version, low half (1.0)", 12, 0x00010000u},
      {"product version, high half (1.0)", 16, 0x00010000u},
      {"product version, low half (1.0)", 20, 0x00010000u},
  };
  for (const auto &f : fixed) EXPECT_EQ(b.u32(root.value_at + f.at), f.want) << f.what;
  EXPECT_EQ(b.u32(root.value_at + 36), 1u) << "an application (VFT_APP)";

  std::map<std::string, std::string> strings;
  std::string language;
  for (const VersionNode &block : root.children)
    if (block.key == "StringFileInfo")
      for (const VersionNode &table : block.children) {
        language = table.key;
        // The length is halved because utf8_of counts units while the node holds bytes.
        for (const VersionNode &s : table.children)
          strings[s.key] = utf8_of(info, s.value_at, s.value_length / 2);
      }
  EXPECT_EQ(language, "040904B0") << "U.S. English, Unicode";
  const std::pair<const char *, const char *> expected[] = {
      {"ProductName", "Tolvexkit"},
      {"FileDescription", "Tolvexkit 1.01 Installer"},
      {"ProductVersion", "1.01"},
      {"FileVersion", "1.01"},
      {"OriginalFilename", "tolvexkit.exe"},
      {"CompanyName", "The Tolvexkit project"},
      {"LegalCopyright", "Copyright (C) 2026 the Tolvexkit authors"},
  };
  // A string missing from the resource is looked up as empty and so fails the comparison.
  for (const auto &e : expected) EXPECT_EQ(strings[e.first], e.second) << e.first;
}

/* ---- the icon ------------------------------------------------------------------- */

TEST(ProgramIcon, FourSizesEachImageMatchingItsEntry) {
  std::string group = resource(RT_GROUP_ICON_, 1);
  ASSERT_GE(group.size(), 6u) << "no icon group of id 1";
  Bytes g{group};
  EXPECT_EQ(g.u16(2), 1u) << "an icon";
  unsigned count = g.u16(4);
  std::vector<unsigned> sizes;
  for (unsigned i = 0; i < count; i++) {
    // A 6-byte header comes before entries of 14 bytes, so entry 2 is at 34.
    size_t e = 6 + 14 * i;
    ASSERT_TRUE(g.has(e, 14));
    // The sizes are single bytes, so 256 does not fit and is stored as 0.
    unsigned width = g.u8(e) ? g.u8(e) : 256, height = g.u8(e + 1) ? g.u8(e + 1) : 256;
    EXPECT_EQ(width, height);
    EXPECT_EQ(g.u16(e + 6), 32u) << width << " pixels: 32 bits a pixel";
    sizes.push_back(width);

    // The entry's last field is the id of the icon resource holding the image.
    std::string image = resource(RT_ICON_, g.u16(e + 12));
    EXPECT_EQ(image.size(), g.u32(e + 8)) << width << " pixels: the size its entry gives";
    Bytes im{image};
    if (image.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
      EXPECT_EQ(width, 256u) << "only the large image is a PNG";
      EXPECT_EQ(image.substr(12, 4), "IHDR");
      // PNG numbers are big-endian, unlike all else read here. Width and height open the IHDR
      // data, after the 8-byte signature and the chunk's length and type, so at 16 and 20.
      auto be32 = [&](size_t at) {
        return im.u8(at) << 24 | im.u8(at + 1) << 16 | im.u8(at + 2) << 8 | im.u8(at + 3);
      };
      EXPECT_EQ(be32(16), width);
      EXPECT_EQ(be32(20), height);
    } else {
      EXPECT_EQ(im.u32(0), 40u) << width << " pixels: a BITMAPINFOHEADER";
      EXPECT_EQ(im.u32(4), width);
      EXPECT_EQ(im.u32(8), 2 * height) << "the colour rows and the mask";
      EXPECT_EQ(im.u16(14), 32u);
      // The mask has one bit a pixel, with rows padded to 32 bits. At width 16 a row is 4 bytes,
      // so the image is 40 + 1024 + 64 = 1128 bytes; at 48 a row is 8.
      size_t mask_row = (width + 31) / 32 * 4;
      EXPECT_EQ(image.size(), 40 + width * height * 4 + mask_row * height);
    }
  }
  // Fixes the order of the entries as well as their number.
  EXPECT_EQ(sizes, (std::vector<unsigned>{16, 32, 48, 256}));
}

}  // namespace
