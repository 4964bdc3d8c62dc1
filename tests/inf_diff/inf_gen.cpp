/*
** inf_gen <seed> <count> <folder>: writes count INF files 00000.inf ...
** into folder for the INF differential run, and classes.txt beside them
** naming each file's odd features. Each file starts as a valid INF of the
** payload's kind; one in five stays so (plain), the others get one or two
** features, each one class of reading where a reader could go wrong:
** continuations, commas in [Strings] values, encodings, Signature lines,
** Ctrl-Z, odd blanks, lone CRs, section headers, long fields and lines,
** numbered folders, quotes, comments, keys, %-keys, and random edits of
** the punctuation. The same seed gives the same files.
*/
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "inf_report.h"

namespace {

// Writes seeded random INF files, each a base text altered by up to two entries of a feature
// table. make_file takes base_inf, lets the line features edit Inf::lines, joins them into
// Inf::text, lets the text features edit that, and encodes the result. The order matters: a change
// to lines after the join would not reach the file. Features share one Inf, so the line features
// look up their place anew and must cope with a header an earlier one renamed. main draws every
// file from one Rng and lists the applied features in classes.txt.
struct Rng {
  uint64_t state;
  uint64_t next() {  /* splitmix64 */
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // n must be above 0, since the remainder by 0 is undefined; callers that draw from a size rule
  // out the empty case first. The result runs from 0 to n - 1.
  int below(int n) { return (int)(next() % (uint64_t)n); }
  bool chance(int percent) { return below(100) < percent; }
  // Taking the array by reference lets the compiler deduce N, so a table can grow without a count
  // to keep in step.
  template <class T, size_t N> T pick(T (&a)[N]) { return a[below((int)N)]; }
};

enum Encoding { ANSI, UTF8_BOM, UTF16 };

// lines holds the text without line endings and is what most features edit; text stays empty until
// make_file joins the lines, so only features marked on_text may use it.
struct Inf {
  std::vector<std::string> lines;  /* UTF-8 (raw bytes for ANSI files) */
  Encoding encoding = ANSI;
  const char *eol = "\r\n";
  std::string text;                /* joined, before encoding */
};

// The lead byte carries the length and the top bits, each further byte six more bits: 0xE9 gives
// C3 A9, 0x20AC gives E2 82 AC. c is not checked, so it must be a valid code point and no
// surrogate.
std::string utf8_of(uint32_t c) {
  std::string s;
  if (c < 0x80) {
    s += (char)c;
  } else if (c < 0x800) {
    s += (char)(0xC0 | (c >> 6));
    s += (char)(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += (char)(0xE0 | (c >> 12));
    s += (char)(0x80 | ((c >> 6) & 0x3F));
    s += (char)(0x80 | (c & 0x3F));
  } else {
    s += (char)(0xF0 | (c >> 18));
    s += (char)(0x80 | ((c >> 12) & 0x3F));
    s += (char)(0x80 | ((c >> 6) & 0x3F));
    s += (char)(0x80 | (c & 0x3F));
  }
  return s;
}

/* A character beyond ASCII in the file's encoding. */
std::string odd_char(Rng &r, const Inf &inf) {
  // An ANSI file takes one raw byte from 0x80 to 0xFF, with no code page implied. The answer
  // depends on inf.encoding, so a feature must set the encoding before it calls this.
  if (inf.encoding == ANSI) return std::string(1, (char)(0x80 + r.below(0x80)));
  static const uint32_t pool[] = {0xE9, 0xC9, 0xDF, 0x3A9, 0x44F, 0x4E2D, 0x1F600, 0xFC, 0xDC, 0x20AC};
  return utf8_of(r.pick(pool));
}

/* A blank the setup library drops at field ends, other than space and tab. */
std::string odd_blank(Rng &r, const Inf &inf) {
  static const char *const ascii[] = {"\x0b", "\x0c", " ", "\t"};
  if (r.chance(40)) return r.pick(ascii);
  if (inf.encoding == ANSI) return "\xa0";
  static const uint32_t pool[] = {0xA0, 0x85, 0x1680, 0x2003, 0x200A, 0x2028, 0x202F, 0x3000};
  return utf8_of(r.pick(pool));
}

// Gives none, one or two blanks, all of the same kind; a caller cannot count on a separator being
// there.
std::string blanks(Rng &r) { return std::string((size_t)r.below(3), r.chance(50) ? ' ' : '\t'); }

std::string word(Rng &r) {
  static const char *const words[] = {"Tolvex", "Ports", "Board", "usbser.sys", "Serial", "Install",
                                      "CDC", "ACM", "Driver", "Port", "Kit", "Inc."};
  return r.pick(words);
}

/* Index of the line after the header of section (case as written), or
** the end when it has none. */
size_t section_body(const Inf &inf, const std::string &section) {
  // Only the first header that matches exactly counts. After sections() has turned "[Version]"
  // into "[version]", a search for "Version" finds nothing and gives the end.
  for (size_t i = 0; i < inf.lines.size(); i++)
    if (inf.lines[i] == "[" + section + "]") return i + 1;
  return inf.lines.size();
}

// Picks a line anywhere from the body of [Version] to the end of the file, headers of later
// sections included. Without [Version] it gives lines.size(), which is good for inserting but not
// for indexing, so callers that read the line compare first.
size_t body_line(Rng &r, const Inf &inf) {
  size_t first = section_body(inf, "Version");
  if (first >= inf.lines.size()) return inf.lines.size();
  return first + (size_t)r.below((int)(inf.lines.size() - first));
}

// The line goes directly below the header, ahead of what the section already holds: a second
// PROVIDER added to [Strings] comes before the base one. When the section is missing, the line
// lands at the end of the file.
void add_to(Inf &inf, const std::string &section, const std::string &line) {
  size_t at = section_body(inf, section);
  inf.lines.insert(inf.lines.begin() + (long)at, line);
}

/* The file every feature starts from: an INF of the payload's kind. */
Inf base_inf(Rng &r) {
  Inf inf;
  static const char *const sigs[] = {"\"$Windows NT$\"", "\"$Chicago$\"", "$Windows NT$",
                                     "\"$WINDOWS NT$\"", "\"$Windows 95$\""};
  // signature() takes the first line below [Version] for the Signature line, so that line must
  // stay first here. The section names are looked up by exact spelling elsewhere in the file.
  inf.lines = {"; Tolvexkit serial port (generated)",
               "[Version]",
               std::string("Signature=") + r.pick(sigs),
               "Class=Ports",
               "ClassGuid={4D36E978-E325-11CE-BFC1-08002BE10318}",
               "Provider=%PROVIDER%",
               "DriverVer=01/15/2012,1.0.1.0",
               "",
               "[Manufacturer]",
               "%PROVIDER%=DeviceList, NTamd64",
               "",
               "[DeviceList]",
               "%DESC%=DriverInstall, USB\\VID_F0E1&PID_7701",
               "DriverInstall,USB\\Class_02&SubClass_02&Prot_01",
               "",
               "[S]",
               "CopyFiles = FilesList",
               "HKR,,DevLoader,,*ntkern",
               "AddReg=\"Reg, one\" , Reg2",
               "ServiceBinary=%12%\\usbser.sys",
               "",
               "[Strings]",
               "PROVIDER=\"Tolvex\"",
               "DESC=\"Tolvexkit USB Serial\"",
               "SERVICE = Tolvex Serial Service"};
  if (r.chance(30)) inf.eol = "\n";
  return inf;
}

/* ---- the features --------------------------------------------------- */

void continuation(Rng &r, Inf &inf) {
  std::string value = word(r) + word(r);
  // The shortest words have three letters, so value has at least six characters; cut runs from 1
  // to size - 1 and leaves both halves non-empty.
  size_t cut = 1 + (size_t)r.below((int)value.size() - 1);
  static const char *const joins[] = {"\\", "\\\\", "\\ ", " \\", "\\ ; note", "\\;x"};
  std::string line = "Cont=" + value.substr(0, cut) + blanks(r) + r.pick(joins);
  std::string next = blanks(r) + value.substr(cut);
  // Some continued lines are followed by nothing to join: an empty line, a comment or, from the
  // next draw, a section header.
  if (r.chance(15)) next = r.chance(50) ? "" : "; only a comment";
  if (r.chance(10)) next = "[T]";
  size_t at = body_line(r, inf);
  if (r.chance(20)) {
    /* a '\' that is text: not at the line's end */
    inf.lines.insert(inf.lines.begin() + (long)at, "Mid=a\\b" + blanks(r) + "\\ c" + blanks(r));
    return;
  }
  // Both lines go in at the same index, so next must be inserted first; inserting line then pushes
  // it down to stand right below.
  inf.lines.insert(inf.lines.begin() + (long)at, next);
  inf.lines.insert(inf.lines.begin() + (long)at, line);
  if (r.chance(20)) inf.lines[at] = "Key" + blanks(r) + "\\";  /* a continued key */
}

void strings_comma(Rng &r, Inf &inf) {
  static const char *const values[] = {"Tolvex, Inc.", "\"Tolvex, Inc.\"", "Tolvex , \"Inc.\"",
                                       "\"a\",b", "a,,b", ",lead", "Tolvex,"};
  std::string key = r.chance(50) ? "PROVIDER" : "P" + std::to_string(r.below(10));
  add_to(inf, "Strings", key + blanks(r) + "=" + blanks(r) + r.pick(values));
  // A value is read through %key% as well as in [Strings], so the comma is also tried inside an
  // expanded field.
  add_to(inf, r.chance(50) ? "S" : "Version", "Use=%" + key + "%," + word(r));
}

void encoding_unicode(Rng &r, Inf &inf) {
  inf.encoding = r.chance(50) ? UTF16 : UTF8_BOM;
  // Each round appends to a line that has a '='; when the drawn line has none, or there is no
  // line, a new one goes into [S], so three rounds always leave three additions.
  for (int i = 0; i < 3; i++) {
    size_t at = body_line(r, inf);
    if (at < inf.lines.size() && inf.lines[at].find('=') != std::string::npos)
      inf.lines[at] += odd_char(r, inf);
    else
      add_to(inf, "S", "Name=" + word(r) + odd_char(r, inf) + odd_char(r, inf));
  }
}

void ansi_bytes(Rng &r, Inf &inf) {
  // The base is ANSI already, but encoding_unicode may have run before. The feature applied last
  // decides how the whole file is written.
  inf.encoding = ANSI;
  add_to(inf, "Version", "Name=caf" + odd_char(r, inf) + odd_char(r, inf));
  add_to(inf, "Strings", "DESC=\"" + word(r) + odd_char(r, inf) + "\"");
}

void signature(Rng &r, Inf &inf) {
  static const char *const lines[] = {
      "Signature=\"$Windows 98$\"", "Signature=\"$Windows NT$\",extra", "\"Signature\"=\"$Windows NT$\"",
      "SIGNATURE = $chicago$", "Signature=\" $Windows NT$\"", "Signature", "Signature=%SIG%",
      "Signature=\"$Windows 95$\"", "Signature=", "Signature=$Windows NT$ ; comment",
      "Sig nature=\"$Windows NT$\"", "Signature=\"$Win\"\"dows NT$\""};
  size_t at = section_body(inf, "Version");
  std::string line = r.pick(lines);
  // Besides a missing [Version], this catches a header with one line after it, so that at can be
  // indexed and at + 2 is no further than the end in the cases below.
  if (at + 2 > inf.lines.size()) return inf.lines.push_back(line);  /* [Version] renamed */
  int how = r.below(4);
  if (how == 0) inf.lines.insert(inf.lines.begin() + (long)at, line);  /* before the good one */
  if (how == 1) inf.lines[at] = line;                                    /* instead of it */
  if (how == 2) inf.lines.insert(inf.lines.begin() + (long)at + 2, line);  /* after it */
  if (how == 3) {  /* the good one in a second [Version] section */
    std::string good = inf.lines[at];
    inf.lines[at] = "Class=Ports";
    inf.lines.push_back("[Version]");
    inf.lines.push_back(r.chance(50) ? good : line);
  }
  // Gives Signature=%SIG% something to expand to; it is added whichever line was picked.
  add_to(inf, "Strings", "SIG=\"$Windows NT$\"");
}

/* A place in the text that does not split a UTF-8 character. */
size_t text_spot(Rng &r, const Inf &inf) {
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are drawn again. In an ANSI file
  // this also passes over raw bytes 0x80 to 0xBF. text must not be empty, and must hold some other
  // byte, or the loop has no end.
  for (;;) {
    size_t at = (size_t)r.below((int)inf.text.size());
    if (((unsigned char)inf.text[at] & 0xC0) != 0x80) return at;
  }
}

void control_z(Rng &r, Inf &inf) { inf.text.insert(text_spot(r, inf), "\x1a"); }

void odd_blanks(Rng &r, Inf &inf) {
  for (int i = 0; i < 3; i++) {
    // Blanks stand at both edges of both fields and once between two words, so trimming at the
    // edges can be told from a blank that belongs to the text.
    std::string line = "Blank=" + odd_blank(r, inf) + word(r) + odd_blank(r, inf) + word(r) +
                       odd_blank(r, inf) + "," + odd_blank(r, inf) + word(r) + odd_blank(r, inf);
    inf.lines.insert(inf.lines.begin() + (long)body_line(r, inf), line);
  }
}

void carriage_returns(Rng &r, Inf &inf) {
  static const char *const lines[] = {"Cr=a\rb", "Cr=\"a\rb\"", "Cr=a\r,b", "Cr=\"open\r",
                                      "\rCr=lead", "Cr=x \r ", "Cr=\"open"};
  inf.lines.insert(inf.lines.begin() + (long)body_line(r, inf), r.pick(lines));
  if (r.chance(30)) {  /* a line ended by a CR alone joins the next one */
    size_t at = body_line(r, inf);
    // The file's own line ending still follows at the join: the bytes become "\r\r\n" in a CRLF
    // file and "\r\n" in an LF one.
    if (at < inf.lines.size()) inf.lines[at] += "\r";
  }
}

void sections(Rng &r, Inf &inf) {
  static const char *const headers[] = {"[ Version ]", "[version]", "[Version] trailing \"text",
                                        "[Version", "[S]]", "[\"S\"]", "[S;x]", "[VERSION] ; c",
                                        "[ Version ] ; keeps blanks"};
  int how = r.below(4);
  size_t version = section_body(inf, "Version");
  if (how == 0 && version < inf.lines.size()) {
    // section_body gives the line after the header, so the header itself is one before. The test
    // above leaves out a missing section, where that index would hit an unrelated line.
    inf.lines[version - 1] = r.pick(headers);
  } else if (how == 1) {
    inf.lines.insert(inf.lines.begin() + (long)body_line(r, inf), r.pick(headers));
  } else if (how == 2) {
    static const char *const before[] = {"text before", "; a comment", "", "  ", "=x",
                                         "x [S] y=z", "a;[S]", "k=v\\"};
    // Index 0 is the very start, index 1 follows the opening comment in the base file; both lie
    // before the first section header.
    inf.lines.insert(inf.lines.begin() + (r.chance(50) ? 0 : 1), r.pick(before));
    if (r.chance(50)) {  /* text before the first section fails only without [Strings] */
      size_t strings = section_body(inf, "Strings");
      if (strings < inf.lines.size()) inf.lines[strings - 1] = "[NoStrings]";
    }
  } else {
    // The name is 250 to 261 characters long, the brackets not counted.
    std::string name((size_t)(250 + r.below(12)), 'n');
    inf.lines.push_back("[" + name + "]");
    inf.lines.push_back("k=v");
  }
}

void long_text(Rng &r, Inf &inf) {
  int how = r.below(4);
  size_t at = body_line(r, inf);
  if (how == 0) {
    inf.lines.insert(inf.lines.begin() + (long)at,
                     "Long=" + std::string((size_t)(490 + r.below(40)), 'x') + ",y" + odd_blank(r, inf));
  } else if (how == 1) {
    std::string line = "Many=";
    // n is drawn once, in the loop's first part: 300 to 799 words. Drawn in the condition, the
    // bound would change on each pass.
    for (int i = 0, n = 300 + r.below(500); i < n; i++) line += (i ? "," : "") + word(r);
    inf.lines.insert(inf.lines.begin() + (long)at, line);
  } else if (how == 2) {
    // After=z goes in first, so that it ends up right below the long line, whose closing '\\'
    // continues into it. That line is 4096 to 4115 characters long: "Over=", 4090 to 4109 times
    // 'y', and the backslash.
    inf.lines.insert(inf.lines.begin() + (long)at, "After=z");
    inf.lines.insert(inf.lines.begin() + (long)at,
                     "Over=" + std::string((size_t)(4090 + r.below(20)), 'y') + "\\");
  } else {
    inf.lines.insert(inf.lines.begin() + (long)at,
                     std::string((size_t)(505 + r.below(12)), 'k') + "=long key");
  }
}

void dirids(Rng &r, Inf &inf) {
  // Beside plain numbers the table holds signs, leading zeros, blanks, hex and trailing letters,
  // and values just past 16 and 32 bits (65536, 4294967296), where number parsing may differ.
  static const char *const numbers[] = {"10", "11", "12", "17", "18", "20", "21", "23", "24", "25",
                                        "30", "50", "51", "52", "54", "55", "01", "1", "-1", "0",
                                        "65535", "2", "4", "13", "99", "32768", "40000", "65536",
                                        "+10", " 10", "010", "1a", "0x0a", "10 ", "-", "-2",
                                        "4294967296", "99999999999"};
  for (int i = 0, n = 1 + r.below(4); i < n; i++)
    add_to(inf, "S", "Dir=%" + std::string(r.pick(numbers)) + "%\\" + word(r));
}

void quotes(Rng &r, Inf &inf) {
  static const char *const lines[] = {"Q=x \"a\"", "Q=\"a\" x", "Q=a\"b\"c", "Q=\"\"\"\"",
                                      "Q=\"a\"\"b\"", "Q=a\"\"b", "\"k=x\"=y", "Q=\"a,b\" , c",
                                      "Q=\" a \"", "Q=\"a;b\"", "Q=\"%PROVIDER%\"", "Q=%\"PROVIDER\"%",
                                      "Q=\"unclosed, b", "Q= \"\" ", "\"quoted key\" = v"};
  // The place may lie in any section from [Version] on, so the same quoting is tried in [Strings]
  // and in the device list too.
  inf.lines.insert(inf.lines.begin() + (long)body_line(r, inf), r.pick(lines));
}

void comments(Rng &r, Inf &inf) {
  size_t at = body_line(r, inf);
  if (at >= inf.lines.size()) return;
  std::string &line = inf.lines[at];
  // The + 1 allows a comment after the last character and keeps below() off 0 for an empty line.
  // At position 0 the whole line, perhaps a header, becomes a comment.
  line.insert((size_t)r.below((int)line.size() + 1), blanks(r) + ";" + word(r));
}

void keys(Rng &r, Inf &inf) {
  static const char *const lines[] = {"k,l=m", "k=a=b", "=v", "k=", ",", "k  =  v", "plain line",
                                      "a,,b,", "k ey = v al ", " lead = x", "k=,"};
  add_to(inf, r.chance(50) ? "S" : "Version", r.pick(lines));
}

void percents(Rng &r, Inf &inf) {
  static const char *const uses[] = {"%provider%", "%% 50%%", "%PROVIDER", "100%", "%%%PROVIDER%",
                                     "% PROVIDER %", "%SERVICE%", "%NOKEY%", "%Q%", "%R%",
                                     "x%DESC%y%PROVIDER%", "%PROVIDER%%", "%DIR%\\x", "%DIR%x",
                                     "%DIR%\\\\x", "%24%\\", "%01%\\", "%DIR%%24%\\x",
                                     "%24%\\\\x", "%30%%24%\\"};
  static const char *const strings[] = {"Q", "R=%PROVIDER%", " PROVIDER =other", "provider=dup",
                                        "E=", "Q=\"q\"x", "DIR=C:\\Tolvex\\", "DIR=\\",
                                        "DIR=\"a\\\\\"", "DIR=\"C:\\Tolvex\\\"", "PROVIDER,other",
                                        "Q,"};
  // The string and its use are drawn apart, so a use such as %DIR%\x often names a key that no
  // line defines, and a defined key often goes unused.
  add_to(inf, "Strings", r.pick(strings));
  add_to(inf, r.chance(50) ? "S" : "DeviceList", "Pct=" + std::string(r.pick(uses)));
}

void mutate(Rng &r, Inf &inf) {
  static const char punct[] = " \t,;=\"%[]\\\r\nab";
  // Erasing can use up the text, and text_spot needs at least one byte, so emptiness is tested
  // before each edit.
  for (int i = 0, n = 1 + r.below(4); i < n && !inf.text.empty(); i++) {
    size_t at = text_spot(r, inf);
    // sizeof counts the terminating NUL; the - 1 keeps it from being drawn.
    char c = punct[r.below((int)sizeof punct - 1)];
    // At a byte from 0x80 up only an insertion in front is allowed: erasing or overwriting the
    // lead byte would leave the rest of a UTF-8 character behind.
    int how = (unsigned char)inf.text[at] < 0x80 ? r.below(3) : 0;
    if (how == 0) inf.text.insert(at, 1, c);
    if (how == 1) inf.text.erase(at, 1);
    if (how == 2) inf.text[at] = c;
  }
}

struct Feature {
  const char *name;
  void (*apply)(Rng &, Inf &);
  bool on_text;  /* works on the joined text rather than the lines */
};

// An entry here is all a new feature needs, as the count follows from the table. Its name must
// hold no comma, because inf_diff splits the class list there. A changed count or order changes
// what a given seed produces.
const Feature features[] = {
    {"continuation", continuation, false}, {"strings-comma", strings_comma, false},
    {"unicode", encoding_unicode, false},  {"ansi", ansi_bytes, false},
    {"signature", signature, false},       {"ctrl-z", control_z, true},
    {"blanks", odd_blanks, false},         {"cr", carriage_returns, false},
    {"sections", sections, false},         {"long", long_text, false},
    {"dirids", dirids, false},             {"quotes", quotes, false},
    {"comments", comments, false},         {"keys", keys, false},
    {"percent", percents, false},          {"mutate", mutate, true},
};
const int feature_count = (int)(sizeof features / sizeof features[0]);

/* UTF-16 LE of well-formed UTF-8. */
std::string utf16_of(const std::string &s) {
  std::string out;
  auto unit = [&out](uint32_t u) { out += (char)(u & 0xFF); out += (char)(u >> 8); };
  for (size_t i = 0; i < s.size();) {
    unsigned char b = (unsigned char)s[i];
    // The lead byte tells how many bytes follow. The mask below then keeps its payload: 0x1F for
    // one, 0x0F for two, 0x07 for three.
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    uint32_t c = extra == 0 ? b : (uint32_t)(b & (0x3F >> extra));
    // Stops at a character cut off by the end of the string, which the loop below would otherwise
    // read past.
    if (i + (size_t)extra >= s.size()) break;
    for (int k = 1; k <= extra; k++) c = (c << 6) | ((unsigned char)s[i + (size_t)k] & 0x3F);
    i += (size_t)extra + 1;
    if (c >= 0x10000) {
      // Code points from 0x10000 up take a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which
      // gives D83D and DE00.
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(c);
    }
  }
  return out;
}

// The byte order mark is added last, so no feature that edits text can damage it or put something
// before it. ANSI text goes out unchanged.
std::string encoded(const Inf &inf) {
  if (inf.encoding == UTF16) return "\xff\xfe" + utf16_of(inf.text);
  if (inf.encoding == UTF8_BOM) return "\xef\xbb\xbf" + inf.text;
  return inf.text;
}

std::string make_file(Rng &r, std::string *classes) {
  Inf inf = base_inf(r);
  // The two draws may pick the same feature; it is then applied twice and named twice in the class
  // list.
  int n = r.chance(20) ? 0 : 1 + r.below(2);
  std::vector<const Feature *> chosen;
  for (int i = 0; i < n; i++) chosen.push_back(&features[r.below(feature_count)]);
  for (const Feature *f : chosen)
    if (!f->on_text) f->apply(r, inf);
  for (const std::string &line : inf.lines) inf.text += line + inf.eol;
  for (const Feature *f : chosen)
    if (f->on_text) f->apply(r, inf);
  *classes = n == 0 ? "plain" : "";
  // Names follow the order drawn, not the order applied: "ctrl-z,quotes" still had quotes applied
  // first.
  for (const Feature *f : chosen) *classes += (classes->empty() ? "" : ",") + std::string(f->name);
  return encoded(inf);
}

bool write_file(const std::string &path, const std::string &bytes) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the test so that the file is closed even after a short write, and its
  // result counts because buffered bytes may fail only then.
  return fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: inf_gen <seed> <count> <folder>\n");
    return 2;
  }
  // One generator runs through all files, so each depends on the draws before it. count takes no
  // part in them: a larger count with the same seed keeps the earlier files and adds more.
  Rng rng = {strtoull(argv[1], nullptr, 10)};
  int count = atoi(argv[2]);
  std::string folder = argv[3], manifest;
  for (int i = 0; i < count; i++) {
    std::string classes, name = inf_report_file_name(i);
    // make_file fills classes while the argument is built, so the manifest line can be added only
    // after this call. The folder must exist already, as fopen does not create it.
    if (!write_file(folder + "/" + name, make_file(rng, &classes))) {
      fprintf(stderr, "inf_gen: cannot write %s/%s\n", folder.c_str(), name.c_str());
      return 1;
    }
    manifest += name + " " + classes + "\n";
  }
  if (!write_file(folder + "/classes.txt", manifest)) {
    fprintf(stderr, "inf_gen: cannot write %s/classes.txt\n", folder.c_str());
    return 1;
  }
  return 0;
}
