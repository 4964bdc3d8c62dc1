/*
** The INF reader of systems without the setup library: a table of small
** INF texts and the line texts of one section each, then the signatures
** that make an INF of the Windows NT style, and the limits of the buffers.
*/
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "inf_text.h"

namespace {

std::string section_texts(const std::string &inf, const char *section, const char *folder = "") {
  static char out[16384];
  InfText text = {inf.data(), inf.size(), folder};
  int n = inf_section_texts(&text, section, out, sizeof out);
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
    {"section name keeps its blanks", "[ S ]\na=1\n[S]\nb=2\n", "S", "2\n"},
    {"sections of one name read as one", "[S]\na=1\n[T]\nb=2\n[S]\nc=3\n", "S", "1\n3\n"},
    {"decorated section is another", "[S]\na=1\n[S.NTamd64]\nb=2\n", "S", "1\n"},
    {"blank lines are no lines", "[S]\n\n   \na=1\n\n", "S", "1\n"},
    {"CR LF line ends", "[S]\r\na=1\r\nb = 2 \r\n", "S", "1\n2\n"},
    {"missing section", "[S]\na=1\n", "T", ""},
    {"empty value", "[S]\nDriverInstall,\n", "S", "DriverInstall,\n"},
    {"a line of one field is its own key", "[S]\nk=%Q%,%R%\n[Strings]\nQ\nR,x\n", "S", "Q,%R%\n"},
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
    {"a CR inside a quote left open", "[Version]\r\nSignature=\"$Windows NT$\r\n", false},
    {"a quote left open, LF only", "[Version]\nSignature=\"$Windows NT$\n", true},
    {"CR CR LF", "[Version]\r\nSignature=$Windows NT$\r\r\n", true},
};

/* Why a file does not open, with the setup library's codes. */
struct OpenCase {
  const char *what;
  std::string bytes;
  unsigned long error;
};

TEST(InfText, FilesFailToOpenWithTheSetupLibrarysCodes) {
  const std::string sig = "Signature=\"$Windows NT$\"\r\n";
  const OpenCase cases[] = {
      {"empty", "", 1006},
      {"text first, no [Strings]", "x\r\n[Version]\r\n" + sig, 0xE0000000},
      {"text first, with [Strings]", "x\r\n[Version]\r\n" + sig + "[Strings]\r\n", 0},
      {"UTF-16 mark in a file of odd size", std::string("\xff\xfe[\0V\0]\0\r\0\n\0x", 13), 0xE0000000},
      {"UTF-8 mark alone", "\xef\xbb\xbf", 0xE0000000},
      {"header without ']'", "[Version]\r\n" + sig + "[S\r\n", 0xE0000001},
      {"name of 255", "[Version]\r\n" + sig + "[" + std::string(255, 'n') + "]\r\n", 0},
      {"name of 256", "[Version]\r\n" + sig + "[" + std::string(256, 'n') + "]\r\n", 0xE0000002},
      {"a Signature line of one field first", "[Version]\r\nSignature\r\n" + sig, 0xE0000100},
      {"a line of two fields is no key", "[Version]\r\n\"$Windows NT$\",Signature\r\n" + sig, 0},
  };
  for (const OpenCase &c : cases) {
    InfText text = {c.bytes.data(), c.bytes.size(), ""};
    EXPECT_EQ(inf_open_error(&text), c.error) << c.what;
  }
}

TEST(InfText, OnlyWindowsNtStyleSignaturesOpen) {
  for (const SignatureCase &c : signature_cases) {
    InfText text = {c.inf, strlen(c.inf), ""};
    EXPECT_EQ(inf_open_error(&text) == 0, c.ok) << c.what;
  }
}

TEST(InfText, TextThatDoesNotFitIsRefusedWithItsSize) {
  const std::string inf = std::string(V) + "[S]\nk=abcdef\n";
  InfText file = {inf.data(), inf.size(), ""};
  long line = inf_first_line(&file, "S");
  ASSERT_GE(line, 0);
  char text[8] = "xxxxxxx";
  size_t needed = 0;
  EXPECT_EQ(inf_line_text(&file, line, text, 6, &needed), -1);
  EXPECT_EQ(needed, 7u);
  EXPECT_STREQ(text, "xxxxxxx");  /* untouched */
  EXPECT_EQ(inf_line_text(&file, line, text, 7, &needed), 0);
  EXPECT_STREQ(text, "abcdef");
}

/* Reads never go past the bytes given: a line cut in the middle (no NUL,
** no line end) renders only what is there. */
TEST(InfText, ReadsStopAtTheGivenSize) {
  const std::string inf = std::string(V) + "[S]\nk=\"abc,def\" more";
  std::string cut = inf.substr(0, inf.size() - 9);  /* ends inside the quotes */
  std::vector<char> exact(cut.begin(), cut.end());  /* no terminating NUL */
  char out[256];
  InfText file = {exact.data(), exact.size(), ""};
  ASSERT_EQ(inf_section_texts(&file, "S", out, sizeof out), 1);
  EXPECT_STREQ(out, "abc,\n");
}

/* Fields are cut to 511 characters (UTF-16 units); a line is as long as
** its fields make it, and a long continued line stays one line. */
TEST(InfText, FieldsAreCutLinesAreNot) {
  std::string many;
  for (int i = 0; i < 2000; i++) many += (i ? "," : "") + std::string("abc");
  const std::string inf = std::string(V) + "[S]\nk=" + std::string(3 * INF_FIELD_SIZE, 'a') + ",b\n" +
                          "m=" + many + "\nc=" + std::string(6000, 'c') + "\\\nd=e\nl=f\n";
  EXPECT_EQ(section_texts(inf, "S"), std::string(INF_FIELD_SIZE, 'a') + ",b\n" + many + "\n" +
                                         std::string(INF_FIELD_SIZE, 'c') + "\nf\n");
  /* a character beyond U+FFFF counts as two units; one cut in half is
  ** U+FFFD */
  std::string smiles;
  for (int i = 0; i < 300; i++) smiles += "\xf0\x9f\x98\x80";
  EXPECT_EQ(section_texts("\xef\xbb\xbf" + std::string(V) + "[S]\nk=" + smiles + "\n", "S"),
            smiles.substr(0, 255 * 4) + "\xef\xbf\xbd\n");
  /* %key% replacements make a field of at most 4,097 units */
  const std::string p = "[Strings]\nP=" + std::string(500, 'v') + "\n";
  EXPECT_EQ(section_texts(std::string(V) + "[S]\nk=a%P%,%P%%P%%P%%P%%P%%P%%P%%P%%P%\n" + p, "S"),
            "a" + std::string(500, 'v') + "," + std::string(4097, 'v') + "\n");
}

/* A NUL reads as a space: the text is never cut short. */
TEST(InfText, NulBytesReadAsSpaces) {
  const std::string inf = std::string(V) + std::string("[S]\nk=a\0b\n", 10);
  EXPECT_EQ(section_texts(inf, "S"), "a b\n");
}

/* The encodings told by their byte order marks; text without one is
** Windows-1252. Texts come out as UTF-8. */
TEST(InfText, EncodingsAreReadIntoUtf8) {
  std::string utf16 = "\xff\xfe";
  for (char c : std::string(V) + "[S]\nk=caf") utf16 += std::string{c, '\0'};
  utf16 += std::string("\xe9\0\x2d\x4e\n\0", 6);  /* U+00E9, U+4E2D */
  EXPECT_EQ(section_texts(utf16, "S"), "caf\xc3\xa9\xe4\xb8\xad\n");
  EXPECT_EQ(section_texts("\xef\xbb\xbf" + std::string(V) + "[S]\nk=caf\xc3\xa9\n", "S"),
            "caf\xc3\xa9\n");
  EXPECT_EQ(section_texts(std::string(V) + "[S]\nk=caf\xe9\x80\x81\n", "S"),
            "caf\xc3\xa9\xe2\x82\xac\xc2\x81\n");
  /* ill-formed UTF-8: one U+FFFD for a lead byte and the continuation
  ** bytes after it, and for a continuation byte it may not have */
  EXPECT_EQ(section_texts("\xef\xbb\xbf" + std::string(V) + "[S]\nk=a\xe0\x80" "b\xe4\xb8;c\xc0\n", "S"),
            "a\xef\xbf\xbd" "b\xef\xbf\xbd\n");
}

/* %01% is the INF's own folder; a '\' after a numbered folder takes the
** place of one ending it, but not after a [Strings] value. */
TEST(InfText, OwnFolderAndBackslashes) {
  const std::string inf = std::string(V) +
                          "[S]\na=%01%\nb=%01%\\x.sys\nc=%D%\\x\nd=%1%\n[Strings]\nD=\"C:\\t\\\"\n";
  EXPECT_EQ(section_texts(inf, "S", "C:\\inf\\"),
            "C:\\inf\\\nC:\\inf\\x.sys\nC:\\t\\\\x\nC:\\inf\\\n");
}

TEST(InfText, SectionTextsThatDoNotFitFail) {
  const std::string inf = std::string(V) + "[S]\na=1\nb=2\n";
  char out[4];
  InfText file = {inf.data(), inf.size(), ""};
  EXPECT_EQ(inf_section_texts(&file, "S", out, sizeof out), -1);
}

}  // namespace
