// Texts beyond ASCII through every way into zrhost and out of it: what the
// user gives in the locale's codeset reaches the libraries as the same
// characters in Windows-1252 (the pictures equal those drawn from the
// Windows-1252 bytes by the libraries' own ways), what the libraries give
// back is printed in the locale's codeset, and a text that does not
// convert is reported where it stands, by each job's rules for bad input.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "ima.h"
#include "zrhost_child.h"
#include "zrtest.h"

namespace {

using zrtest::ReadFile;
using zrtest::TempDir;

struct Outcome {
  int status = -1;
  std::string out, err;
};

using Environment = std::vector<std::pair<std::string, std::string>>;
const Environment kUtf8 = {{"LC_ALL", "C.UTF-8"}};

// Texts that convert, in UTF-8 and in Windows-1252; none holds a blank, a
// comma or a quote, so that each goes into a grid script, a cell
// assignment and a comma-separated file alike.
struct Convertible {
  const char *name;
  std::string utf8, ansi;
};
const Convertible kConvertible[] = {
    {"ASCII", "Hello", "Hello"},
    {"a letter of Latin-1", "\xC3\x84pfel", "\xC4pfel"},
    {"the euro sign", "\xE2\x82\xAC", "\x80"},
    {"letters Latin-1 lacks", "\xC5\xB8\xC5\xA0\xC5\xBD", "\x9F\x8A\x8E"},
    {"every character of 0x80 to 0x9F",
     "\xE2\x82\xAC\xE2\x80\x9A\xC6\x92\xE2\x80\x9E\xE2\x80\xA6\xE2\x80\xA0\xE2\x80\xA1\xCB\x86\xE2\x80\xB0\xC5\xA0"
     "\xE2\x80\xB9\xC5\x92\xC5\xBD\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9C\xE2\x80\x9D\xE2\x80\xA2\xE2\x80\x93\xE2\x80"
     "\x94\xCB\x9C\xE2\x84\xA2\xC5\xA1\xE2\x80\xBA\xC5\x93\xC5\xBE\xC5\xB8",
     "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F"},
    {"the top of Latin-1", "\xC3\xBF\xC2\xA1\xC2\xBF\xC3\x9F", "\xFF\xA1\xBF\xDF"},
};

// Texts that do not: the fault's byte and character within the text,
// and its words.
struct Faulty {
  const char *name;
  std::string text;
  std::string quoted;  // as a message shows it
  size_t byte, character;
  std::string subject, complaint;
};
const std::string kNoForm = "has no form in Windows-1252", kNotUtf8 = "is not UTF-8";
const Faulty kFaulty[] = {
    {"a Greek letter", "\xCE\xA9mega", "\"\xCE\xA9mega\"", 0, 0, "\"\xCE\xA9\" (U+03A9)", kNoForm},
    {"an arrow",
     "a\xE2\x86\x92"
     "b",
     "\"a\xE2\x86\x92"
     "b\"",
     1, 1, "\"\xE2\x86\x92\" (U+2192)", kNoForm},
    {"an emoji after a letter", "\xC3\xA9\xF0\x9F\x98\x80", "\"\xC3\xA9\xF0\x9F\x98\x80\"", 2, 1,
     "\"\xF0\x9F\x98\x80\" (U+1F600)", kNoForm},
    {"a byte UTF-8 never uses", "a\xFF", "\"a\\xFF\"", 1, 1, "the byte 0xFF", kNotUtf8},
    {"Windows-1252 given as it stands", "\xC4pfel", "\"\\xC4pfel\"", 0, 0, "the byte 0xC4", kNotUtf8},
    {"a character cut short", "x\xE2\x82", "\"x\\xE2\\x82\"", 1, 1, "the byte 0xE2", kNotUtf8},
};

// The words of the fault, the text quoted with `more` (ASCII) after it.
std::string Said(const Faulty &f, const std::string &place, const std::string &more = "") {
  return f.quoted.substr(0, f.quoted.size() - 1) + more + "\": " + f.subject + " " + place + " " + f.complaint;
}

class ZrhostTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string said;
    ASSERT_EQ(zrtest::WriteProfile(windir.path(), &said), 0) << said;
  }

  // zrhost with `args` (no shell between), `input` on standard input, in
  // the environment's locale (LC_ALL, LC_CTYPE, LANG and LOCPATH are only
  // those given).
  Outcome Zrhost(const std::vector<std::string> &args, const std::string &input = "",
                 const Environment &environment = kUtf8) {
    for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG", "LOCPATH"}) unsetenv(name);
    for (const auto &[name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    const std::string in = dir.Write("stdin-" + std::to_string(++runs_), input);
    zrtest::ChildStreams streams;
    streams.in = open(in.c_str(), O_RDONLY | O_CLOEXEC);
    streams.outFile = dir / ("stdout-" + std::to_string(runs_));
    streams.errFile = dir / ("stderr-" + std::to_string(runs_));
    const int status = zrtest::WaitForChild(zrtest::StartZrhost(args, windir.path(), streams));
    close(streams.in);
    for (const auto &[name, value] : environment) unsetenv(name.c_str());
    Outcome r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = ReadFile(streams.outFile);
    r.err = ReadFile(streams.errFile);
    return r;
  }

  TempDir windir, dir;

 private:
  int runs_ = 0;
};

// Whether two pictures of a worksheet window are the same below its
// caption, which names the document; when not, the first row that differs.
::testing::AssertionResult SameBelowTheCaption(const std::string &picture, const std::string &reference) {
  const zrtest::GmPicture a = zrtest::ReadByGm(picture), b = zrtest::ReadByGm(reference);
  if (a.width == 0 || b.width == 0) return ::testing::AssertionFailure() << "a picture does not read";
  if (a.width != b.width || a.height != b.height) return ::testing::AssertionFailure() << "the sizes differ";
  const size_t row = size_t(a.width) * 3;
  auto captionBlue = [&](int y) {
    return b.bytes.compare(y * row + a.width / 2 * 3, 3, std::string("\0\0\x80", 3)) == 0;
  };
  int y = 0;
  while (y < b.height && !captionBlue(y)) ++y;
  while (y < b.height && captionBlue(y)) ++y;
  if (y == b.height) return ::testing::AssertionFailure() << "the reference has no caption";
  for (; y < a.height; ++y)
    if (a.bytes.compare(y * row, row, b.bytes, y * row, row) != 0)
      return ::testing::AssertionFailure() << "row " << y << " differs";
  return ::testing::AssertionSuccess();
}

// The math markup that makes the math text library put in each byte of
// `ansi` itself: ASCII as it stands, every other byte by its code (\aN).
std::string ByCode(const std::string &ansi) {
  std::string markup;
  for (char ch : ansi) {
    const auto byte = static_cast<unsigned char>(ch);
    markup += byte < 0x80 ? std::string(1, ch) : "\\a" + std::to_string(byte) + " ";
  }
  return markup;
}

// What zrhost draw's TextOut [10 50] "..." makes of a 400 by 300 bitmap,
// drawn here through the imaging system from the Windows-1252 bytes, as
// zrhost draws into a bitmap device context; false when it cannot.
bool DrawnFromTheBytes(const std::string &ansi, const std::string &png) {
  zrtest::RecordingHost host;
  std::string said;
  if (zrtest::WriteProfile(host.windowsDirectory(), &said) != 0) return false;
  HMODULE module = LoadLibrary("ZRIMAG32.DLL");
  auto getInfo = reinterpret_cast<int(WINAPI *)(ModuleInfo *)>(GetProcAddress(module, "ImaGetInfo"));
  auto init = reinterpret_cast<int(WINAPI *)(const CallerInfo *, void *)>(GetProcAddress(module, "ImaInit"));
  ModuleInfo info{};
  info.versionAsked = IMA_VERSION;
  IMA_TABLE ima{};
  CallerInfo caller = host.Caller("ZrHost");
  const std::string profile = host.Path("zrhost.ini");
  caller.profilePath = profile.c_str();
  bool saved = false;
  if (getInfo && init && getInfo(&info) == 1 && init(&caller, &ima) == 1) {
    IMA_ZDC screen = ima.createWindowZDC(nullptr, 0, 0);
    IMA_ZDC zdc = screen ? ima.createBitmapZDC(screen, 0, 0) : nullptr;
    HBITMAP bitmap = zdc ? CreateCompatibleBitmap(ima.getDeviceHandle(screen), 400, 300) : nullptr;
    if (bitmap) {
      HDC dc = ima.getDeviceHandle(zdc);
      HGDIOBJ old = SelectObject(dc, bitmap);
      PatBlt(dc, 0, 0, 400, 300, WHITENESS);
      const float at[2] = {10, 50};
      const bool drawn = ima.textOut(zdc, at, ansi.c_str()) != 0;
      SelectObject(dc, old);
      saved = drawn && ZrSaveBitmapPng(bitmap, png.c_str());
      DeleteObject(bitmap);
    }
    if (zdc) ima.destroyZDC(zdc);
    if (screen) ima.destroyZDC(screen);
    ima.term();
  }
  if (module) FreeLibrary(module);
  return saved;
}

// The codes zrhost fonts prints the outlines of, in their order.
std::string PrintedCodes(const std::string &out) {
  std::string codes;
  for (size_t at = out.find("' ("); at != std::string::npos; at = out.find("' (", at + 1))
    codes += static_cast<char>(atoi(out.c_str() + at + 3));
  return codes;
}

TEST_F(ZrhostTexts, EachIntakeGivesTheLibrariesTheTextInWindows1252) {
  for (const Convertible &c : kConvertible) {
    SCOPED_TRACE(c.name);
    const std::string listing = "A1:A1\n\tA\n1\t" + c.utf8 + "\n";
    // The reference: the text as a data file holds it, read by the
    // worksheet's import filter, which takes Windows-1252 as it stands.
    TempDir folder;
    const std::string data = folder.Write("t.csv", c.ansi + "\n");
    Outcome r = Zrhost({"grid", "--script", "open:" + data, "--png", folder / "reference.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, listing);

    // Cell assignments, from a file and from standard input, in sheet and grid.
    const std::string cells = "A1=\"" + c.utf8 + "\"\n";
    const std::string file = folder.Write("cells.txt", cells);
    for (const char *job : {"sheet", "grid"}) {
      for (bool piped : {false, true}) {
        SCOPED_TRACE(std::string(job) + (piped ? " piped" : " from a file"));
        const std::string png = folder / (std::string(job) + (piped ? "-piped.png" : "-file.png"));
        std::vector<std::string> args = {job, piped ? "-" : file};
        if (job == std::string("grid")) args.insert(args.end(), {"--png", png});
        r = Zrhost(args, piped ? cells : "");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, listing);
        if (job == std::string("grid")) {
          EXPECT_TRUE(SameBelowTheCaption(png, folder / "reference.png"));
        }
      }
    }
    // Typed into the grid.
    r = Zrhost({"grid", "--script", "type:" + c.utf8 + " Enter Up", "--png", folder / "typed.png"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, listing);
    EXPECT_TRUE(SameBelowTheCaption(folder / "typed.png", folder / "reference.png"));

    // The outlines of zrhost fonts are those of the codes of Windows-1252.
    r = Zrhost({"fonts", "DejaVu Sans", c.utf8});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(PrintedCodes(r.out), c.ansi);

    // Math texts, given and in a file, as the library puts in the codes.
    r = Zrhost({"math", ByCode(c.ansi), "--png", folder / "math-reference.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string placed = r.out.substr(0, r.out.find('\n'));
    const std::string texts = folder.Write("texts.txt", std::string("# ") + c.name + "\n" + c.utf8 + "\n");
    for (const std::vector<std::string> &given : {std::vector<std::string>{c.utf8}, {"--file", texts}}) {
      std::vector<std::string> args = {"math"};
      args.insert(args.end(), given.begin(), given.end());
      args.insert(args.end(), {"--png", folder / "math.png"});
      r = Zrhost(args);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out.substr(0, r.out.find('\n')), placed);
      EXPECT_EQ(ReadFile(folder / "math.png"), ReadFile(folder / "math-reference.png")) << given[0];
    }

    // A draw script's TextOut, against the library drawing the bytes.
    const std::string script =
        folder.Write("text.zrd", std::string("# ") + c.name + "\nTextOut [10 50] \"" + c.utf8 + "\"\n");
    r = Zrhost({"draw", script, "--export", folder / "drawn.png"});
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(DrawnFromTheBytes(c.ansi, folder / "drawn-reference.png"));
    EXPECT_EQ(ReadFile(folder / "drawn.png"), ReadFile(folder / "drawn-reference.png"));

    // What the worksheet says of an equation quotes it as it was given (its
    // compiler writes ASCII letters in lower case).
    r = Zrhost({"eval", "y = x + " + c.utf8, "x=1"});
    EXPECT_EQ(r.status, 1);
    std::string quoted = c.utf8;
    for (char &ch : quoted) ch = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
    EXPECT_NE(r.err.find(quoted), std::string::npos) << r.err;
  }
}

// A text with a character that Windows-1252 has no form for, or with bytes
// that are no UTF-8, is reported with the text and where the fault stands:
// a bad line of an assignment file, a script word that cannot be played and
// a faulty line of a script or math file as such (exit status 1, the rest
// done), a text of the command line as a usage error (exit status 2).
TEST_F(ZrhostTexts, ATextThatDoesNotConvertIsReportedWhereItStands) {
  for (const Faulty &f : kFaulty) {
    SCOPED_TRACE(f.name);
    const std::string character = "at character " + std::to_string(f.character + 1);
    const std::string cells = "A1=\"ok\"\n  A2 = \"" + f.text + "\"\nA3=3\n";
    const std::string file = dir.Write("cells.txt", cells);
    const std::string line = "2: " + Said(f, "in column " + std::to_string(f.byte + 9)) + "\n";
    for (const char *job : {"sheet", "grid"}) {
      for (bool piped : {false, true}) {
        SCOPED_TRACE(std::string(job) + (piped ? " piped" : " from a file"));
        Outcome r = Zrhost({job, piped ? "-" : file}, piped ? cells : "");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "A1:A3\n\tA\n1\tok\n3\t3\n");
        EXPECT_EQ(r.err, "zrhost " + std::string(job) + ": " + (piped ? "<stdin>" : file) + ":" + line);
      }
    }
    Outcome r = Zrhost({"grid", "--script", "type:ok Enter Down type:" + f.text + " type:3 Enter"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "A1:A2\n\tA\n1\tok\n2\t3\n");
    EXPECT_EQ(r.err, "zrhost grid: cannot play \"type:" + f.text + "\": " + Said(f, character) + "\n");
    r = Zrhost({"grid", "--script", "paste-special:" + f.text});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "zrhost grid: cannot play \"paste-special:" + f.text + "\": " + Said(f, character) + "\n");
    r = Zrhost({"grid", "--script", "transform:B=A+" + f.text + "@1-1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot play \"transform:B=A+" + f.text + "@1-1\": \"B=A+"), std::string::npos) << r.err;

    const struct {
      std::vector<std::string> args;
      std::string said;
    } usages[] = {
        {{"fonts", "DejaVu Sans", f.text}, "zrhost fonts: TEXT " + Said(f, character) + " (zrhost fonts --help)\n"},
        {{"fonts", f.text, "Hi"}, "zrhost fonts: FACE " + Said(f, character) + " (zrhost fonts --help)\n"},
        {{"math", "ok", f.text}, "zrhost math: the text " + Said(f, character) + " (zrhost math --help)\n"},
        {{"math", "ok", "--face", f.text}, "zrhost math: --face " + Said(f, character) + " (zrhost math --help)\n"},
        {{"eval", f.text + " = 1"},
         "zrhost eval: the equation " + Said(f, character, " = 1") + " (zrhost eval --help)\n"},
        {{"eval", "y = 1", f.text + "=1"}, "zrhost eval: the name " + Said(f, character) + " (zrhost eval --help)\n"},
    };
    for (const auto &u : usages) {
      r = Zrhost(u.args);
      EXPECT_EQ(r.status, 2) << u.args[0];
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, u.said);
    }

    // Files of texts: the faulty line and its column; comments may hold
    // any character.
    const std::string texts = dir.Write("texts.txt", "# \xE2\x86\x92 \xCE\xA9\nok\n\n@ 10 10\n" + f.text + "\n");
    r = Zrhost({"math", "--file", texts});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "zrhost math: " + texts + ":5: " + Said(f, "in column " + std::to_string(f.byte + 1)) + "\n");
    const std::string script =
        dir.Write("text.zrd", "# \xE2\x86\x92 \xCE\xA9\nTextOut [10 50] \"ok\"\nTextOut [10 80] \"" + f.text + "\"\n");
    r = Zrhost({"draw", script, "--export", dir / "drawn.png"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "zrhost draw: " + script + ":3: " + Said(f, "in column " + std::to_string(f.byte + 18)) + "\n");
    EXPECT_NE(access((dir / "drawn.png").c_str(), F_OK), 0);
  }
}

// What the libraries give back is printed in the locale's codeset: cells
// read from a data file (Windows-1252, as the libraries read it), a
// filter's text records, the worksheet's words on a formula it refuses,
// face names. The five bytes Windows-1252 leaves undefined print as the
// control characters of their numbers in listings, and as escapes in the
// quoted texts of zrhost cells.
TEST_F(ZrhostTexts, WhatTheLibrariesGiveIsPrintedInTheLocalesCodeset) {
  const std::string data = dir.Write("fruit.csv", "\xC4pfel,\x80\x8A\x9F,\x81\x8D\x8F\x90\x9D,caf\xE9\n");
  Outcome r = Zrhost({"cells", data});
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char *line : {"text 0 0 \"\xC3\x84pfel\"\n", "text 0 1 \"\xE2\x82\xAC\xC5\xA0\xC5\xB8\"\n",
                           "text 0 2 \"\\x81\\x8D\\x8F\\x90\\x9D\"\n", "text 0 3 \"caf\xC3\xA9\"\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  r = Zrhost({"grid", "--script", "open:" + data});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(
      r.out,
      "A1:D1\n\tA\tB\tC\tD\n1\t\xC3\x84pfel\t\xE2\x82\xAC\xC5\xA0\xC5\xB8\t\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"
      "\tcaf\xC3\xA9\n");

  // A graphics import filter's text record.
  const std::string plan = dir.Write("plan.zrt", "ZRTEXT 1\ntext 1 2 3 \xC4pfel \x80 5\n");
  r = Zrhost({"import", "--filter", ZRTEST_TESTBIN_DIR "/ZRITXT32.DLL", plan});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(" \"\xC3\x84pfel \xE2\x82\xAC 5\"\n"), std::string::npos) << r.out;

  // The worksheet's words on a formula it refuses quote it.
  r = Zrhost({"grid", "-", "--script", "transform:B=A+\xC3\x84pfel@1-1"}, "A1=1\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("\nb=a+ ? \xC3\x84pfel\n"), std::string::npos) << r.err;

  // A face name set by a script, read back and said missing.
  const std::string script =
      dir.Write("face.zrd", "SetFaceName \"D\xC3\xA9j\xC3\xA0Vu\"\nGetFaceName\nTextOut [1 20] \"x\"\n");
  r = Zrhost({"draw", script, "--export", dir / "face.png"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("GetFaceName: D\xC3\xA9j\xC3\xA0Vu\n"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("no typeface D\xC3\xA9j\xC3\xA0Vu (zrhost fonts"), std::string::npos) << r.err;
}

// A report that names a file names it in the file system's bytes, as the
// path was given, beside the texts it quotes.
TEST_F(ZrhostTexts, AReportNamesAFileAsItsPathIs) {
  TempDir fonts;
  const std::string folder = fonts / "Schrift\xC3\xA4rten";
  const std::string broken = fonts.Write("Schrift\xC3\xA4rten/kaputt.ttf", "no font\n");
  const std::string config =
      fonts.Write("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + folder + "</dir><cachedir>" +
                                    fonts.path() + "/cache</cachedir></fontconfig>\n");
  Outcome r = Zrhost({"fonts"}, "", {{"LC_ALL", "C.UTF-8"}, {"FONTCONFIG_FILE", config}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Font file passed over: " + broken + ": the file is not a font\n"), std::string::npos) << r.err;
}

// The locale decides the user's codeset: C and POSIX, no locale at all,
// and a locale that is not installed count as UTF-8; a locale of another
// codeset (made here) takes and gives its own bytes.
TEST_F(ZrhostTexts, TheLocaleNamesTheUsersCodeset) {
  const Environment utf8s[] = {
      {{"LC_ALL", "C"}},         {{"LC_ALL", "POSIX"}},           {}, {{"LANG", "C.UTF-8"}}, {{"LC_CTYPE", "C.UTF-8"}},
      {{"LANG", "de_AT.UTF-8"}}, {{"LC_ALL", "xx_YY.ISO-8859-1"}}};
  for (const Environment &e : utf8s) {
    SCOPED_TRACE(e.empty() ? "no locale" : e[0].first + "=" + e[0].second);
    Outcome r = Zrhost({"fonts", "DejaVu Sans", "\xC3\x84\xE2\x82\xAC"}, "", e);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(PrintedCodes(r.out), "\xC4\x80");
    EXPECT_EQ(r.out.rfind("'\xC3\x84' (196)", 0), 0u) << r.out;
  }

  TempDir locales;
  std::string said;
  ASSERT_EQ(zrtest::RunCommand("timeout 60 localedef -i de_DE -f ISO-8859-15 " + locales.path() + "/de_DE.ISO-8859-15",
                               &said),
            0)
      << said;
  const Environment latin9 = {{"LOCPATH", locales.path()}, {"LC_ALL", "de_DE.ISO-8859-15"}};
  // The euro sign, S with caron and A with diaeresis of ISO-8859-15.
  Outcome r = Zrhost({"fonts", "DejaVu Sans", "\xA4\xA6\xC4"}, "", latin9);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(PrintedCodes(r.out), "\x80\x8A\xC4");
  r = Zrhost({"sheet"}, "A1=\"\xA4\xA6\xC4\"\n", latin9);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "A1:A1\n\tA\n1\t\xA4\xA6\xC4\n");
  // A character ISO-8859-15 has no form for prints as '?'; UTF-8 given
  // there is read as ISO-8859-15, whose C1 controls Windows-1252 lacks.
  const std::string data = dir.Write("quote.csv", "\x82x\x84\n");
  r = Zrhost({"grid", "--script", "open:" + data}, "", latin9);
  EXPECT_EQ(r.out, "A1:A1\n\tA\n1\t?x?\n");
  r = Zrhost({"fonts", "DejaVu Sans", "\xC3\x84"}, "", latin9);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "zrhost fonts: TEXT \"\xC3\x84\": \"\x84\" (U+0084) at character 2 has no form in Windows-1252 "
            "(zrhost fonts --help)\n");
}

// Data files are the libraries' own: read and written as Windows-1252. A
// UTF-8 file's bytes come in as their Windows-1252 readings and go out
// again as they were; converted with iconv, it reads as its characters.
TEST_F(ZrhostTexts, DataFilesAreWindows1252) {
  const std::string utf8 = dir.Write("utf8.csv", "\xC3\x84pfel,\xE2\x82\xAC\n");
  Outcome r = Zrhost({"cells", utf8});
  EXPECT_EQ(r.status, 0) << r.err;
  // The bytes C3 84 are A with tilde and the low double quote of Windows-1252.
  EXPECT_NE(r.out.find("text 0 0 \"\xC3\x83\xE2\x80\x9Epfel\"\n"), std::string::npos) << r.out;
  r = Zrhost({"sheet", "--load", utf8, "--save", dir / "out.csv", "--ascii", "--noquote"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir / "out.csv").substr(0, 6), "\xC3\x84pfel");
  std::string said;
  ASSERT_EQ(zrtest::RunCommand("iconv -f UTF-8 -t WINDOWS-1252 '" + utf8 + "' > '" + dir / "in-1252.csv" + "'", &said),
            0)
      << said;
  r = Zrhost({"cells", dir / "in-1252.csv"});
  EXPECT_NE(r.out.find("text 0 0 \"\xC3\x84pfel\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("text 0 1 \"\xE2\x82\xAC\"\n"), std::string::npos) << r.out;
}

// Face names beyond ASCII, which the typeface list holds in Windows-1252:
// listed in the locale's codeset, padded by characters, and found by the
// names the user types.
TEST_F(ZrhostTexts, FaceNamesAreListedAndFoundInTheLocalesCodeset) {
  TempDir fonts;
  std::string said;
  ASSERT_EQ(zrtest::MakeFonts("platform/tests/fixtures/make_named_faces.py", fonts.path(), &said), 0) << said;
  const std::string config =
      fonts.Write("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + fonts.path() + "</dir><cachedir>" +
                                    fonts.path() + "/cache</cachedir></fontconfig>\n");
  const Environment environment = {{"LC_ALL", "C.UTF-8"}, {"FONTCONFIG_FILE", config}};
  Outcome r = Zrhost({"fonts"}, "", environment);
  ASSERT_EQ(r.status, 0) << r.err;
  // Each name fills 31 characters before the words of its style.
  const struct {
    const char *name;
    size_t characters;
  } listed[] = {
      {"Zr \xC3\x84pfel Sans", 13}, {"Zr \xC5\xA0um \xC5\x92uvre", 12}, {"Zr ?mega Sans", 13}, {"Zr ? Sans", 9}};
  for (const auto &l : listed)
    EXPECT_NE(r.out.find("  " + std::string(l.name) + std::string(31 - l.characters, ' ') + "  Regular "),
              std::string::npos)
        << l.name << "\n"
        << r.out;
  for (const char *name : {"Zr \xC3\x84pfel Sans", "zr \xC5\xA0um \xC5\x92uvre"}) {
    SCOPED_TRACE(name);
    r = Zrhost({"fonts", name, "A"}, "", environment);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("'A' (65): advance 1000, 1 contour\n", 0), 0u) << r.out;
    r = Zrhost({"math", "A", "--face", name}, "", environment);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
