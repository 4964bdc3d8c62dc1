/*
** One table of INF files read three ways: by the INF reader of systems
** without the setup library (inf_text), and through the platform layer,
** which is that reader on POSIX and the real setup library on Windows.
** Each way must give the texts the table expects, so that under Wine the
** table compares the stand-in with the real library line by line: the
** plain cases first, then one row for each class of reading where the two
** once parted (see inf_text.h). The texts are ASCII, so that they read
** the same through the setup library's ANSI and wide calls.
*/
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "inf_text.h"
#include "platform.h"
#include "test_system_support.h"

namespace {

// The tag changes only the bytes put on disk and in memory, by way of bytes_of(); a row's expected
// texts are the same whichever encoding it names.
enum FileEncoding { AS_WRITTEN, UTF16_LE_BOM, UTF8_BOM };

// Rows fill these members by position, so a new member or a changed order means editing every row.
struct InfCase {
  const char *name;
  std::string inf;  /* ASCII, written in the row's encoding */
  const char *section;
  // One answer for both ways of reading: the platform open gives a handle and inf_open_error()
  // gives 0, or neither does.
  bool opens;
  // A line whose text is empty still adds its '\n': in "more folder numbers" the line d=%-1% gives
  // the bare "\n" between the help folder and C:\y. Not compared when opens is false.
  std::string texts;  /* each line's text followed by '\n' */
  FileEncoding encoding;
};

// A macro, so that it joins with the string literals beside it. It ends inside [Version], so a row
// can go on with lines such as Class=Ports before it starts another section.
#define SIG "[Version]\r\nSignature=\"$Windows NT$\"\r\n"

// Some hex escapes are split from the text after them, as in "\xa0" "b": without the gap the b
// would be read as one more hex digit.
std::vector<InfCase> inf_cases() {
  // Exactly the longest field kept. In "fields cut to 511" the value x511 + "yy,z" loses only
  // "yy", and the field z after the comma stays; the 5000 w's are cut the same way, and the
  // continued "c=d" gives no line of its own.
  const std::string x511(511, 'x');
  return {
      {"quotes", SIG "[S]\r\nk=\"a b\"\r\nl=\"say \"\"hi\"\"\"\r\nm=\"a,b=c\",d\r\n", "S", true,
       "a b\nsay \"hi\"\na,b=c,d\n", AS_WRITTEN},
      {"strings", SIG "[S]\r\nk=%NAME%,x\r\nl=%name%\r\nm=%NO_SUCH_KEY%\\usbser.sys\r\nn=50%%\r\n"
                      "[Strings]\r\nNAME=\"Tolvex Board\"\r\n",
       "S", true, "Tolvex Board,x\nTolvex Board\n%NO_SUCH_KEY%\\usbser.sys\n50%\n", AS_WRITTEN},
      {"folder numbers", SIG "[S]\r\na=%10%\r\nb=%11%\r\nc=%12%\\usbser.sys\r\nd=%17%\r\n", "S", true,
       "C:\\windows\nC:\\windows\\system32\nC:\\windows\\system32\\drivers\\usbser.sys\n"
       "C:\\windows\\inf\n",
       AS_WRITTEN},
      {"string as key", SIG "[S]\r\n%DEV%=DriverInstall,USB\\ID\r\n[Strings]\r\nDEV=d\r\n", "S", true,
       "DriverInstall,USB\\ID\n", AS_WRITTEN},
      {"comments", SIG "; head\r\n[S] ; after header\r\nk=v ; note\r\n; whole line\r\nl=\"a;b\"\r\n",
       "S", true, "v\na;b\n", AS_WRITTEN},
      {"continuation", SIG "[S]\r\nk=a,\\\r\n  b\r\nl=c\r\n", "S", true, "a,b\nc\n", AS_WRITTEN},
      {"blanks around commas", SIG "[S]\r\nk =  a  ,  b c ,\t d\t\r\nl=\"  a  \" , b\r\n", "S", true,
       "a,b c,d\n  a  ,b\n", AS_WRITTEN},
      {"lines without equals", SIG "[S]\r\nHKR,,DevLoader,,*ntkern\r\nplain text line\r\n", "S", true,
       "HKR,,DevLoader,,*ntkern\nplain text line\n", AS_WRITTEN},
      {"section case", SIG "[DeviceList]\r\na=1\r\n", "devicelist", true, "1\n", AS_WRITTEN},
      {"sections of one name", SIG "[S]\r\na=1\r\n[T]\r\nb=2\r\n[S]\r\nc=3\r\n", "S", true, "1\n3\n",
       AS_WRITTEN},
      {"decorated section", SIG "[S]\r\na=1\r\n[S.NTamd64]\r\nb=2\r\n", "S", true, "1\n", AS_WRITTEN},
      {"LF only", "[Version]\nSignature=\"$Chicago$\"\n[S]\na = 1\n", "S", true, "1\n", AS_WRITTEN},
      {"version section", SIG "Class=Ports\r\nProvider=%P%\r\nDriverVer=01/15/2012,1.0.1.0\r\n"
                              "[Strings]\r\nP=\"Tolvex\"\r\n",
       "Version", true, "$Windows NT$\nPorts\nTolvex\n01/15/2012,1.0.1.0\n", AS_WRITTEN},
      {"no Version", "[Strings]\r\nSignature=\"$Windows NT$\"\r\n", "Strings", false, "", AS_WRITTEN},
      {"no Signature", "[Version]\r\nClass=Ports\r\n", "Version", false, "", AS_WRITTEN},

      /* One row per class. */
      {"continuation inside a word",
       SIG "Class=Po \\\r\n  rts\r\nA=a \\ ; note\r\n  b\r\nB=a\\b \\ c\r\n", "Version", true,
       "$Windows NT$\nPorts\nab\na\\b \\ c\n", AS_WRITTEN},
      {"comma in a [Strings] value",
       SIG "Provider=%P%\r\nQ=%Q%\r\n[Strings]\r\nP=Tolvex, Inc.\r\nQ=\"Tolvex, Inc.\"\r\n", "Version",
       true, "$Windows NT$\nTolvex\nTolvex, Inc.\n", AS_WRITTEN},
      {"UTF-16 LE with a byte order mark", SIG "Class=Ports\r\n[S]\r\nk = \"a b\" , c\r\n", "S", true,
       "a b,c\n", UTF16_LE_BOM},
      {"UTF-8 with a byte order mark", SIG "Class=Ports\r\n", "Version", true,
       "$Windows NT$\nPorts\n", UTF8_BOM},
      {"only the first Signature counts",
       "[Version]\r\nSignature=\"$Windows 98$\"\r\nSignature=\"$Windows NT$\"\r\n", "Version", false,
       "", AS_WRITTEN},
      {"Ctrl-Z ends the file", SIG "[S]\r\na=x\x1ay\r\n[T]\r\nb=2\r\n", "S", true, "x\n", AS_WRITTEN},
      {"VT, FF and NBSP are blanks", SIG "[S]\r\na=\x0b a \x0c\r\nb=\xa0" "b\xa0,c\r\nc=c\x0b" "d\r\n",
       "S", true, "a\nb,c\nc\x0b" "d\n", AS_WRITTEN},
      {"a lone CR is a character",
       SIG "[S]\r\na=a\rb\r\nb=\"a\rb\"\r\nc=\"open\r\nd=e\r\n", "S", true, "a\rb\na\rb\nopen\r\ne\n",
       AS_WRITTEN},
      {"section name keeps its blanks", "[ Version ]\r\nSignature=\"$Windows NT$\"\r\n", "Version",
       false, "", AS_WRITTEN},
      {"unclosed section header", SIG "[S\r\nk=v\r\n", "S", false, "", AS_WRITTEN},
      {"text before the first section, no [Strings]", "text\r\n" SIG, "Version", false, "",
       AS_WRITTEN},
      {"text before the first section, with [Strings]",
       "text [S] k=v\r\n" SIG "[Strings]\r\nA=b\r\n", "S", true, "", AS_WRITTEN},
      {"fields cut to 511, lines not cut",
       SIG "[S]\r\na=" + x511 + "yy,z\r\nb=" + std::string(5000, 'w') + "\\\r\nc=d\r\ne=f\r\n", "S", true,
       x511 + ",z\n" + std::string(511, 'w') + "\nf\n", AS_WRITTEN},
      {"Signature with extra fields or a quoted key",
       "[Version]\r\n\"Signature\"=\"$Windows NT$\",extra\r\n", "Version", true, "$Windows NT$,extra\n",
       AS_WRITTEN},
      {"more folder numbers",
       SIG "[S]\r\na=%24%\r\nb=%24%\\x\r\nc=%18%\r\nd=%-1%\r\ne=%30%\\y\r\nf=%+10%\r\ng=%40000%\r\n",
       "S", true, "C:\\\nC:\\x\nC:\\windows\\help\n\nC:\\y\nC:\\windows\n%40000%\n", AS_WRITTEN},
  };
}

// Puts the FF FE mark first, then each character as its low byte and a zero byte: "k" becomes 6B
// 00. That holds for the plain characters of the table, not for multibyte text.
std::string utf16_le(const std::string &ascii) {
  std::string out = "\xff\xfe";
  // The braces build a string of two characters, so the zero byte is kept; appended as a C string
  // it would be lost.
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

std::string bytes_of(const InfCase &c) {
  if (c.encoding == UTF16_LE_BOM) return utf16_le(c.inf);
  if (c.encoding == UTF8_BOM) return "\xef\xbb\xbf" + c.inf;
  return c.inf;
}

// Returns the texts in the form of InfCase::texts. An empty result can mean a file that did not
// open or a section without lines, so *opened tells the two apart.
std::string via_platform(const std::string &path, const char *section, bool *opened) {
  void *inf = plat_inf_open(path.c_str());
  *opened = inf != nullptr;
  if (!inf) return "";
  std::string texts;
  PlatInfLine line;
  // Overwritten by each line, so its text is copied into texts before the next one is read.
  static char text[8192];
  // 0 means a line was found; anything else ends the walk, be it a missing section or the last
  // line passed. The next call moves line on in place.
  for (int found = plat_inf_first_line(inf, section, &line); found == 0;
       found = plat_inf_next_line(&line)) {
    size_t len = 0;
    if (plat_inf_line_text(&line, text, sizeof text, &len) != 0) {
      // Leaves a mark in the line's place and goes on, so that the comparison shows which line
      // failed. No row expects this text.
      texts += "(no text)\n";
      continue;
    }
    // The length leaves out the terminating NUL: "a b" must report 3.
    EXPECT_EQ(len, strlen(text));
    texts += text;
    texts += '\n';
  }
  plat_inf_close(inf);
  return texts;
}

// Both results are compared with the row's texts and not with each other, so a failure tells which
// reader parted from the table.
TEST(InfCompare, ReaderAndSystemGiveTheSameLineTexts) {
  support::TempFolder folder("tolvex_inf_compare");
  std::filesystem::path dir = folder.path;
  const std::vector<InfCase> cases = inf_cases();
  for (size_t i = 0; i < cases.size(); i++) {
    const InfCase &c = cases[i];
    // Adds the row's name to every failure in this pass, those inside via_platform() included.
    SCOPED_TRACE(c.name);
    // Numbered, since the row names hold blanks, commas and brackets.
    std::string path = (dir / ("case" + std::to_string(i) + ".inf")).string();
    std::string bytes = bytes_of(c);
    write_text(path, bytes);
    bool opened = false;
    std::string system_texts = via_platform(path, c.section, &opened);
    EXPECT_EQ(opened, c.opens);
    // Points into bytes, which must outlive it, and carries the size because UTF-16 text holds
    // zero bytes. The INF's own folder is left empty: no row uses %01%.
    InfText text = {bytes.data(), bytes.size(), ""};
    EXPECT_EQ(inf_open_error(&text) == 0, c.opens);
    if (!c.opens) continue;
    static char reader[16384];
    // A negative result means the texts did not fit, and the test stops there as reader is then of
    // no use. Zero lines is a valid result, as in the row that opens but has no [S] section.
    ASSERT_GE(inf_section_texts(&text, c.section, reader, sizeof reader), 0);
    EXPECT_EQ(system_texts, c.texts);
    EXPECT_EQ(std::string(reader), c.texts);
  }
}

}  // namespace
