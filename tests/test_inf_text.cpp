/*
** The INF reader of systems without the setup library: a table of small
** INF texts and the line texts of one section each, then the signatures
** that make an INF of the Windows NT style, and the limits of the buffers.
*/
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "inf_text.h"

namespace {

std::string section_texts(const std::string &inf, const char *section) {
  char out[8192];
  int n = inf_section_texts(inf.data(), inf.size(), section, out, sizeof out);
  if (n < 0) return "(does not fit)";
  return out;
}

const char V[] = "[Version]\nSignature=\"$Windows NT$\"\n";

struct TextCase {
  const char *what;
  const char *inf;  /* after V */
  const char *section;
  const char *texts;  /* each line's text followed by '\n' */
};

const TextCase text_cases[] = {
    {"quotes dropped", "[S]\nk=\"a b\"\n", "S", "a b\n"},
    {"doubled quote inside quotes", "[S]\nk=\"say \"\"hi\"\"\"\n", "S", "say \"hi\"\n"},
    {"comma and equals inside quotes", "[S]\nk=\"a,b=c\",d\n", "S", "a,b=c,d\n"},
    {"strings replaced", "[S]\nk=%NAME%,x\n[Strings]\nNAME=\"Tolvex Board\"\n", "S",
     "Tolvex Board,x\n"},
    {"strings key ignores case", "[S]\nk=%name%\n[strings]\nNAME=v\n", "S", "v\n"},
    {"key of the line replaced too", "[S]\n%DEV%=Install,USB\\ID\n[Strings]\nDEV=d\n", "S",
     "Install,USB\\ID\n"},
    {"unknown key stays", "[S]\nk=%NOKEY%\\usbser.sys\n", "S", "%NOKEY%\\usbser.sys\n"},
    {"numbered folder", "[S]\nk=%12%\\usbser.sys\n", "S", "C:\\windows\\system32\\drivers\\usbser.sys\n"},
    {"double percent", "[S]\nk=50%%\n", "S", "50%\n"},
    {"lone percent", "[S]\nk=a%b\n", "S", "a%b\n"},
    {"comments dropped", "; head\n[S] ; after header\nk=v ; note\n; whole line\nl=w\n", "S",
     "v\nw\n"},
    {"semicolon inside quotes kept", "[S]\nk=\"a;b\"\n", "S", "a;b\n"},
    {"continuation joins lines", "[S]\nk=a,\\\n  b\nl=c\n", "S", "a,b\nc\n"},
    {"blanks around fields dropped", "[S]\nk =  a  ,  b c ,\t d\t\n", "S", "a,b c,d\n"},
    {"blanks inside quotes kept", "[S]\nk=\"  a  \" , b\n", "S", "  a  ,b\n"},
    {"empty fields kept", "[S]\nHKR,,DevLoader,,*ntkern\n", "S", "HKR,,DevLoader,,*ntkern\n"},
    {"line without equals is whole", "[S]\nplain text line\n", "S", "plain text line\n"},
    {"section name in other case", "[DeviceList]\na=1\n", "devicelist", "1\n"},
    {"section name with blanks", "[ S ]\na=1\n", "S", "1\n"},
    {"sections of one name read as one", "[S]\na=1\n[T]\nb=2\n[S]\nc=3\n", "S", "1\n3\n"},
    {"decorated section is another", "[S]\na=1\n[S.NTamd64]\nb=2\n", "S", "1\n"},
    {"blank lines are no lines", "[S]\n\n   \na=1\n\n", "S", "1\n"},
    {"CR LF line ends", "[S]\r\na=1\r\nb = 2 \r\n", "S", "1\n2\n"},
    {"missing section", "[S]\na=1\n", "T", ""},
    {"empty value", "[S]\nDriverInstall,\n", "S", "DriverInstall,\n"},
};

TEST(InfText, LineTextsOfASection) {
  for (const TextCase &c : text_cases) {
    std::string inf = std::string(V) + c.inf;
    EXPECT_EQ(section_texts(inf, c.section), c.texts) << c.what;
  }
}

TEST(InfText, VersionSectionOfThePayloadKindOfInf) {
  const std::string inf =
      "; comment\n[Version]\nSignature=\"$Windows NT$\"\nClass=Ports\n"
      "ClassGuid={4D36E978-E325-11CE-BFC1-08002BE10318}\nProvider=%PROVIDER%\n"
      "DriverVer=01/15/2012,1.0.1.0\n\n[Strings]\nPROVIDER=\"Tolvex\"\n";
  EXPECT_EQ(section_texts(inf, "Version"),
            "$Windows NT$\nPorts\n{4D36E978-E325-11CE-BFC1-08002BE10318}\nTolvex\n"
            "01/15/2012,1.0.1.0\n");
}

struct SignatureCase {
  const char *what;
  const char *inf;
  bool ok;
};

const SignatureCase signature_cases[] = {
    {"NT", "[Version]\nSignature=\"$Windows NT$\"\n", true},
    {"Chicago", "[Version]\nSignature=\"$Chicago$\"\n", true},
    {"95 without quotes", "[Version]\nSignature=$Windows 95$\n", true},
    {"case ignored", "[version]\nsignature=\"$WINDOWS nt$\"\n", true},
    {"not the first line", "[Version]\nClass=Ports\nSignature=\"$Chicago$\"\n", true},
    {"no Version section", "[Strings]\nSignature=\"$Windows NT$\"\n", false},
    {"no Signature line", "[Version]\nClass=Ports\n", false},
    {"other signature", "[Version]\nSignature=\"$Windows 3.1$\"\n", false},
    {"signature in a comment", "[Version]\n;Signature=\"$Windows NT$\"\n", false},
    {"empty file", "", false},
};

TEST(InfText, OnlyWindowsNtStyleSignaturesOpen) {
  for (const SignatureCase &c : signature_cases)
    EXPECT_EQ(inf_signature_ok(c.inf, strlen(c.inf)), c.ok) << c.what;
}

TEST(InfText, TextThatDoesNotFitIsRefusedWithItsSize) {
  const std::string inf = std::string(V) + "[S]\nk=abcdef\n";
  long line = inf_first_line(inf.data(), inf.size(), "S");
  ASSERT_GE(line, 0);
  char text[8] = "xxxxxxx";
  size_t needed = 0;
  EXPECT_EQ(inf_line_text(inf.data(), inf.size(), line, text, 6, &needed), -1);
  EXPECT_EQ(needed, 7u);
  EXPECT_STREQ(text, "xxxxxxx");  /* untouched */
  EXPECT_EQ(inf_line_text(inf.data(), inf.size(), line, text, 7, &needed), 0);
  EXPECT_STREQ(text, "abcdef");
}

/* Reads never go past the bytes given: a line cut in the middle (no NUL,
** no line end) renders only what is there. */
TEST(InfText, ReadsStopAtTheGivenSize) {
  const std::string inf = std::string(V) + "[S]\nk=\"abc,def\" more";
  std::string cut = inf.substr(0, inf.size() - 9);  /* ends inside the quotes */
  std::vector<char> exact(cut.begin(), cut.end());  /* no terminating NUL */
  char out[256];
  ASSERT_EQ(inf_section_texts(exact.data(), exact.size(), "S", out, sizeof out), 1);
  EXPECT_STREQ(out, "abc,\n");
}

TEST(InfText, LinesLongerThanTheLimitAreCut) {
  std::string inf = std::string(V) + "[S]\nk=" + std::string(3 * INF_LINE_SIZE, 'a') + "\nl=b\n";
  static char out[4 * INF_LINE_SIZE];
  ASSERT_EQ(inf_section_texts(inf.data(), inf.size(), "S", out, sizeof out), 2);
  std::string texts = out;
  size_t first = texts.find('\n');
  EXPECT_LT(first, (size_t)INF_LINE_SIZE);
  EXPECT_EQ(texts.substr(first + 1), "b\n");
}

/* A NUL byte in the file would cut a text short of its length. */
TEST(InfText, NulBytesAreDropped) {
  const std::string inf = std::string(V) + std::string("[S]\nk=a\0b\n", 10);
  char out[64];
  ASSERT_EQ(inf_section_texts(inf.data(), inf.size(), "S", out, sizeof out), 1);
  EXPECT_STREQ(out, "ab\n");
}

TEST(InfText, SectionTextsThatDoNotFitFail) {
  const std::string inf = std::string(V) + "[S]\na=1\nb=2\n";
  char out[4];
  EXPECT_EQ(inf_section_texts(inf.data(), inf.size(), "S", out, sizeof out), -1);
}

}  // namespace
