// Math text drawn into real pixels by zrhost math, through the imaging
// system, the native processor and the TrueType engine: the sheet of
// samples in DejaVu faces, its ink read with Pillow against each text's
// bounds, the same sheet in a y-up world, and texts from the command line
// with their errors.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "zrtest.h"

using namespace zrtest;

namespace {

constexpr const char *kSheet = ZRTEST_SOURCE_DIR "/mathtext/tests/fixtures/sheet.txt";

class MathHost : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string out;
    ASSERT_EQ(WriteProfile(windir.path(), &out), 0) << out;
  }
  // zrhost math with `args`: its status, standard output into `out` and
  // standard error into `err`.
  int Math(const std::string &args, std::string *out, std::string *err) {
    const std::string errors = work / "stderr.txt";
    int status = RunCommand("(env -u ZRWIN_PATH ZRWIN_WINDIR='" + windir.path() + "' " ZRTEST_BIN_DIR "/zrhost math " +
                                args + " 2>'" + errors + "')",
                            out);
    *err = ReadFile(errors);
    return status;
  }
  // ink_check.py's answers by key ("text 3 ink" is "text3").
  std::map<std::string, long> Ink(const std::string &png, const std::string &listing, const std::string &other = "") {
    const std::string file = work.Write("listing.txt", listing);
    std::string out;
    EXPECT_EQ(RunCommand("/usr/bin/python3 " ZRTEST_SOURCE_DIR "/mathtext/tests/ink_check.py '" + png + "' '" + file +
                             "' " + (other.empty() ? "" : "'" + other + "'"),
                         &out),
              0)
        << out;
    std::map<std::string, long> values;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string key, second, third;
      long value = 0;
      if (line.rfind("text ", 0) == 0) {
        words >> key >> second >> third >> value;
        values["text" + second] = value;
      } else if (words >> key >> value) {
        values[key] = value;
      }
    }
    return values;
  }
  // The listing's lines without the picture's name at its end.
  static std::vector<std::string> Texts(const std::string &listing) {
    std::vector<std::string> lines;
    std::istringstream in(listing);
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("text ", 0) == 0) lines.push_back(line);
    return lines;
  }
  TempDir windir;
  TempDir work;
};

TEST_F(MathHost, EachSampleOfTheSheetInksInsideItsBoundsAndYUpDrawsTheSamePicture) {
  // The picture is kept in the build tree for a person to look at.
  std::string out, err;
  ASSERT_EQ(RunCommand("mkdir -p " ZRTEST_BUILD_DIR "/pictures", &out), 0);
  const std::string down = ZRTEST_BUILD_DIR "/pictures/mathtext-sheet.png", up = work / "sheet-up.png";
  ASSERT_EQ(Math(std::string("--file ") + kSheet + " --size 640x520 --png " + down, &out, &err), 0) << err;
  EXPECT_EQ(err, "");
  const std::vector<std::string> texts = Texts(out);
  ASSERT_EQ(texts.size(), 13u) << out;
  auto ink = Ink(down, out);
  for (size_t k = 1; k <= texts.size(); ++k) EXPECT_GT(ink["text" + std::to_string(k)], 100) << texts[k - 1];
  EXPECT_EQ(ink["outside"], 0);
  EXPECT_EQ(ink["overlaps"], 0);
  EXPECT_EQ(ink.count("outside"), 1u);

  std::string upOut;
  ASSERT_EQ(Math(std::string("--y-up --file ") + kSheet + " --size 640x520 --png " + up, &upOut, &err), 0) << err;
  EXPECT_EQ(err, "");
  // The same places, and the same frames on the picture; the bounds in the
  // y-up world are the reflection of the y-down ones.
  const std::vector<std::string> upTexts = Texts(upOut);
  ASSERT_EQ(upTexts.size(), texts.size());
  for (size_t k = 0; k < texts.size(); ++k) {
    auto cut = [](const std::string &s, const char *word) { return s.substr(s.find(word)); };
    EXPECT_EQ(texts[k].substr(0, texts[k].find(':')), upTexts[k].substr(0, upTexts[k].find(':')));
    EXPECT_EQ(cut(texts[k], "extent"), cut(upTexts[k], "extent"));
    std::istringstream a(cut(texts[k], "bounds")), b(cut(upTexts[k], "bounds"));
    std::string word;
    float d[4], u[4];
    a >> word >> d[0] >> d[1] >> d[2] >> d[3];
    b >> word >> u[0] >> u[1] >> u[2] >> u[3];
    EXPECT_EQ(u[0], d[0]) << upTexts[k];
    EXPECT_EQ(u[1], -d[3]) << upTexts[k];
    EXPECT_EQ(u[2], d[2]) << upTexts[k];
    EXPECT_EQ(u[3], -d[1]) << upTexts[k];
  }
  auto upInk = Ink(up, upOut, down);
  EXPECT_EQ(upInk["outside"], 0);
  EXPECT_EQ(upInk["unmatched"], 0);
  EXPECT_EQ(upInk.count("unmatched"), 1u);
}

// Texts from the command line and a file: plain and markup text inked
// inside their frames, plain text at four alignments, and a faulty text
// drawn as the error text after one report, which fails the job.
TEST_F(MathHost, CommandLineTextsAndTheirErrors) {
  // Plain text, passed through to the imaging system, at four alignments.
  const std::string plain = work.Write("plain.txt",
                                       "@ 100 50 0x0101\nPlain top\n\n@ 300 50 0x0303\nPlain right bottom\n\n"
                                       "@ 100 150 0x0204\nPlain centre\n\n@ 300 150 0x0102\nPlain baseline\n");
  struct Case {
    std::string args;  // before the texts' picture
    int status;
    const char *says;  // in standard error, or "" for nothing there
  } cases[] = {
      {"'Plain text' '\\b Bold\\plain  x\\up50 2' 'two\n{\\i lines}'", 0, ""},
      {"--file " + plain, 0, ""},
      {"'\\q unknown'", 1, "[error 11209 ZRMATH/mtxparse"},
      {"'{open'", 1, "[error 11208 ZRMATH/"},
      {"'\\rgbr256 red'", 1, "[error 11211 ZRMATH/mtxparse"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    std::string out, err;
    const std::string png = work / "texts.png";
    ASSERT_EQ(Math(c.args + " --png " + png, &out, &err), c.status);
    if (*c.says == '\0')
      EXPECT_EQ(err, "");
    else
      EXPECT_NE(err.find(c.says), std::string::npos) << err;
    // One report for the faulty text.
    EXPECT_EQ(err.find("[error", err.find("[error") + 1), std::string::npos) << err;
    ASSERT_FALSE(Texts(out).empty()) << out;
    auto ink = Ink(png, out);
    EXPECT_EQ(ink["outside"], 0);
    for (size_t k = 1; k <= Texts(out).size(); ++k) EXPECT_GT(ink["text" + std::to_string(k)], 20) << out;
  }
}

TEST_F(MathHost, RefusedArgumentsAndFiles) {
  const std::string bad = work.Write("bad.txt", "@ 10 x\ntext\n");
  struct Case {
    std::string args;
    int status;
    std::string says;
  } cases[] = {
      {"", 2, "zrhost math: give a text or --file FILE (zrhost math --help)\n"},
      {"x --size 0x10", 2, "zrhost math: --size takes WxH, each 1 to 16384: 0x10 (zrhost math --help)\n"},
      {"x --height -3", 2, "zrhost math: --height is a positive number of pixels: -3 (zrhost math --help)\n"},
      {"x --tab-width 0", 2,
       "zrhost math: --tab-width is a positive number of average widths: 0 (zrhost math --help)\n"},
      {"x --png out.bmp", 2, "zrhost math: --png names a .png file: out.bmp (zrhost math --help)\n"},
      {"--file " + bad, 1, "zrhost math: " + bad + ":1: a place is \"@ X Y [ALIGN]\": @ 10 x\n"},
      {"--file " + bad + ".missing", 1, "zrhost math: " + bad + ".missing cannot be opened: No such file or directory\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    std::string out, err;
    EXPECT_EQ(Math(c.args, &out, &err), c.status);
    EXPECT_EQ(err, c.says);
    EXPECT_EQ(out, "");
  }
}

// The face named is the face drawn: a family's regular face, a style after
// a colon, and a name no face has said, with the face drawn instead. The
// widths of "iiii" and "WWWW" tell the faces apart: equal in the mono face
// only, wider in the bold one.
TEST_F(MathHost, TheFaceNamedIsTheFaceDrawn) {
  auto widths = [&](const std::string &face, std::string *err) {
    std::string out;
    EXPECT_EQ(Math("--face '" + face + "' iiii WWWW", &out, err), 0) << *err;
    std::vector<double> found;
    for (const std::string &text : Texts(out)) {
      std::istringstream words(text.substr(text.find("extent ") + 7));
      double width = 0;
      words >> width;
      found.push_back(width);
    }
    EXPECT_EQ(found.size(), 2u) << out;
    found.resize(2);
    return found;
  };
  std::string err;
  const std::vector<double> sans = widths("DejaVu Sans", &err);
  EXPECT_EQ(err, "");
  EXPECT_LT(sans[0] * 2, sans[1]);
  const std::vector<double> mono = widths("DejaVu Sans Mono", &err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(mono[0], mono[1]);
  for (const char *face : {"DejaVu Serif", "dejavu serif:regular", "DejaVu Sans:Bold", "DejaVu Sans:Bold Oblique"}) {
    SCOPED_TRACE(face);
    const std::vector<double> other = widths(face, &err);
    EXPECT_EQ(err, "");
    EXPECT_NE(other, sans);
    EXPECT_NE(other[0], other[1]);
  }
  EXPECT_EQ(widths("dejavu serif:regular", &err), widths("DejaVu Serif", &err));
  EXPECT_GT(widths("DejaVu Sans:Bold", &err)[1], sans[1]);
  for (const char *face : {"No Such Face", "DejaVu Sans:Wide"}) {
    SCOPED_TRACE(face);
    EXPECT_EQ(widths(face, &err), sans);
    EXPECT_EQ(err, "zrhost math: no typeface " + std::string(face) +
                       " (zrhost fonts lists them); drawing DejaVu Sans:Regular instead\n");
  }
  // A style the family has no face of: the nearest face, said.
  const struct {
    const char *face, *drawn, *said;
  } lacking[] = {
      {"DejaVu Sans:Light", "DejaVu Sans",
       "DejaVu Sans has no Light face (zrhost fonts lists them); drawing DejaVu Sans:Regular instead"},
      {"DejaVu Serif:Thin Italic", "DejaVu Serif:Italic",
       "DejaVu Serif has no Thin Italic face (zrhost fonts lists them); drawing DejaVu Serif:Italic instead"},
  };
  for (const auto &c : lacking) {
    SCOPED_TRACE(c.face);
    const std::vector<double> drawn = widths(c.drawn, &err);
    EXPECT_EQ(widths(c.face, &err), drawn);
    EXPECT_EQ(err, "zrhost math: " + std::string(c.said) + "\n");
  }
}

}  // namespace
