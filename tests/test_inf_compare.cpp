/*
** One table of INF files read three ways: by the INF reader of systems
** without the setup library (inf_text), and through the platform layer,
** which is that reader on POSIX and the real setup library on Windows.
** Each way must give the texts the table expects, so that under Wine the
** table compares the stand-in with the real library line by line.
*/
#include <string.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "inf_text.h"
#include "platform.h"
#include "test_system_support.h"

namespace {

struct InfCase {
  const char *name;
  const char *inf;
  const char *section;
  const char *texts;  /* each line's text followed by '\n'; nullptr: does not open */
};

#define SIG "[Version]\r\nSignature=\"$Windows NT$\"\r\n"

const InfCase inf_cases[] = {
    {"quotes", SIG "[S]\r\nk=\"a b\"\r\nl=\"say \"\"hi\"\"\"\r\nm=\"a,b=c\",d\r\n", "S",
     "a b\nsay \"hi\"\na,b=c,d\n"},
    {"strings", SIG "[S]\r\nk=%NAME%,x\r\nl=%name%\r\nm=%NO_SUCH_KEY%\\usbser.sys\r\nn=50%%\r\n"
                    "[Strings]\r\nNAME=\"Tolvex Board\"\r\n",
     "S", "Tolvex Board,x\nTolvex Board\n%NO_SUCH_KEY%\\usbser.sys\n50%\n"},
    {"folder numbers", SIG "[S]\r\na=%10%\r\nb=%11%\r\nc=%12%\\usbser.sys\r\nd=%17%\r\n", "S",
     "C:\\windows\nC:\\windows\\system32\nC:\\windows\\system32\\drivers\\usbser.sys\n"
     "C:\\windows\\inf\n"},
    {"string as key", SIG "[S]\r\n%DEV%=DriverInstall,USB\\ID\r\n[Strings]\r\nDEV=d\r\n", "S",
     "DriverInstall,USB\\ID\n"},
    {"comments", SIG "; head\r\n[S] ; after header\r\nk=v ; note\r\n; whole line\r\nl=\"a;b\"\r\n",
     "S", "v\na;b\n"},
    {"continuation", SIG "[S]\r\nk=a,\\\r\n  b\r\nl=c\r\n", "S", "a,b\nc\n"},
    {"blanks around commas", SIG "[S]\r\nk =  a  ,  b c ,\t d\t\r\nl=\"  a  \" , b\r\n", "S",
     "a,b c,d\n  a  ,b\n"},
    {"lines without equals", SIG "[S]\r\nHKR,,DevLoader,,*ntkern\r\nplain text line\r\n", "S",
     "HKR,,DevLoader,,*ntkern\nplain text line\n"},
    {"section case", SIG "[DeviceList]\r\na=1\r\n", "devicelist", "1\n"},
    {"sections of one name", SIG "[S]\r\na=1\r\n[T]\r\nb=2\r\n[S]\r\nc=3\r\n", "S", "1\n3\n"},
    {"decorated section", SIG "[S]\r\na=1\r\n[S.NTamd64]\r\nb=2\r\n", "S", "1\n"},
    {"LF only", "[Version]\nSignature=\"$Chicago$\"\n[S]\na = 1\n", "S", "1\n"},
    {"version section", SIG "Class=Ports\r\nProvider=%P%\r\nDriverVer=01/15/2012,1.0.1.0\r\n"
                            "[Strings]\r\nP=\"Tolvex\"\r\n",
     "Version", "$Windows NT$\nPorts\nTolvex\n01/15/2012,1.0.1.0\n"},
    {"no Version", "[Strings]\r\nSignature=\"$Windows NT$\"\r\n", "Strings", nullptr},
    {"no Signature", "[Version]\r\nClass=Ports\r\n", "Version", nullptr},
};

std::string via_platform(const std::string &path, const char *section, bool *opened) {
  void *inf = plat_inf_open(path.c_str());
  *opened = inf != nullptr;
  if (!inf) return "";
  std::string texts;
  PlatInfLine line;
  char text[4096];
  for (int found = plat_inf_first_line(inf, section, &line); found == 0;
       found = plat_inf_next_line(&line)) {
    size_t len = 0;
    if (plat_inf_line_text(&line, text, sizeof text, &len) != 0) {
      texts += "(no text)\n";
      continue;
    }
    EXPECT_EQ(len, strlen(text));
    texts += text;
    texts += '\n';
  }
  plat_inf_close(inf);
  return texts;
}

TEST(InfCompare, ReaderAndSystemGiveTheSameLineTexts) {
  support::TempFolder folder("tolvex_inf_compare");
  std::filesystem::path dir = folder.path;
  for (const InfCase &c : inf_cases) {
    SCOPED_TRACE(c.name);
    std::string path = (dir / (std::string("case") + std::to_string(&c - inf_cases) + ".inf")).string();
    write_text(path, c.inf);
    bool opened = false;
    std::string system_texts = via_platform(path, c.section, &opened);
    EXPECT_EQ(opened, c.texts != nullptr);
    EXPECT_EQ(inf_signature_ok(c.inf, strlen(c.inf)), c.texts != nullptr);
    if (!c.texts) continue;
    char reader[4096];
    ASSERT_GE(inf_section_texts(c.inf, strlen(c.inf), c.section, reader, sizeof reader), 0);
    EXPECT_EQ(system_texts, c.texts);
    EXPECT_EQ(std::string(reader), c.texts);
  }
}

}  // namespace
