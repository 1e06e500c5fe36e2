// The faces zrhost's text jobs draw in, as a user runs them: over fonts
// made by the tests with fontTools (faces of hostile metrics, families
// whose names do not fit a face name) and over the machine's own. Each
// test has its own Windows directory with the setup's profile.

#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "zrtest.h"

namespace {

using zrtest::TempDir;

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

class Faces : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string out;
    ASSERT_EQ(zrtest::WriteProfile(windir.path(), &out), 0) << out;
  }
  // zrhost with `args`; with `fonts`, fontconfig lists that folder alone.
  Outcome Zrhost(const std::string &args, const std::string &fonts = "") {
    Outcome r;
    const std::string errors = work / "stderr.txt";
    std::string env = "env -u ZRWIN_PATH ZRWIN_WINDIR='" + windir.path() + "'";
    if (!fonts.empty()) env += " FONTCONFIG_FILE='" + FontConfig(fonts) + "'";
    r.status = zrtest::RunCommand("(" + env + " " ZRTEST_BIN_DIR "/zrhost " + args + " 2>'" + errors + "')", &r.out);
    r.err = zrtest::ReadFile(errors);
    return r;
  }
  std::string FontConfig(const std::string &fonts) {
    return work.Write("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + fonts + "</dir><cachedir>" +
                                        work.path() + "/cache</cachedir></fontconfig>\n");
  }
  // The pixels of a picture darker than mid-grey, read by GraphicsMagick.
  int Ink(const std::string &png) {
    std::string grey;
    EXPECT_EQ(zrtest::RunCommand("gm convert '" + png + "' -depth 8 gray:-", &grey), 0) << grey;
    int n = 0;
    for (char c : grey) n += static_cast<unsigned char>(c) < 128;
    return n;
  }
  std::string Script(const std::string &lines) { return work.Write("script.txt", lines); }
  TempDir windir, work;
};

// Writes the fonts of a generator of fixtures/ into a folder.
void MakeFonts(const char *script, const std::string &folder) {
  std::string out;
  ASSERT_EQ(zrtest::MakeFonts(script, folder, &out), 0) << out;
}

bool Has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// Each face of hostile metrics (make_metrics.py) is either drawn by every
// text job, or passed over with a warning that names it, and a job that
// asks for it says which face it draws instead: no job ends well with an
// empty picture and nothing said. The draw script draws on each text path:
// device text into a bitmap, glyph bitmaps and glyph outlines into a window.
TEST_F(Faces, AFaceOfHostileMetricsIsDrawnOrPassedOverWithAWord) {
  TempDir fonts;
  MakeFonts("type/truetype/tests/fixtures/make_metrics.py", fonts.path());
  struct Case {
    const char *name;
    bool listed;
  } cases[] = {
      {"Sound", true},         {"Cell Zero", false}, {"Ascent Zero", false},     {"Descent Zero", true},
      {"Negative Hhea", true}, {"Huge Em", true},    {"Huge Em Average", false}, {"Average One", false},
      {"Wide Average", false}, {"Tall Cell", false}, {"Short Cell", false},
  };
  const std::string png = work / "text.png";
  for (const Case &c : cases) {
    const std::string face = std::string("ZrMetrics ") + c.name;
    SCOPED_TRACE(face);
    const std::string passedOver = "TrueType metrics are bad for typeface: " + face + " Regular\n";
    const std::string instead = "no typeface " + face + " (zrhost fonts lists them); drawing ";
    struct Run {
      const char *what;
      std::string args;
    } runs[] = {
        {"math", "math --face '" + face + "' AHA --png '" + png + "'"},
        {"device text", "draw '" + Script("SetFaceName \"" + face + "\"\nSetTextHeight 40\nTextOut [10 50] \"AHA\"\n") +
                            "' --size 200x100 --export '" + png + "'"},
        {"glyph bitmaps",
         "draw '" +
             Script("SetFaceName \"" + face + "\"\nSetTextMode 49279\nSetTextHeight 40\nTextOut [10 50] \"AHA\"\n") +
             "' --kind window --size 200x100 --export '" + png + "'"},
        {"glyph outlines",
         "draw '" +
             Script("SetFaceName \"" + face + "\"\nSetTextMode 49152\nSetTextHeight 40\nTextOut [10 50] \"AHA\"\n") +
             "' --kind window --size 200x100 --export '" + png + "'"},
    };
    for (const Run &run : runs) {
      SCOPED_TRACE(run.what);
      const Outcome r = Zrhost(run.args, fonts.path());
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      EXPECT_GT(Ink(png), 100) << r.err;
      EXPECT_EQ(Has(r.err, passedOver), !c.listed) << r.err;
      EXPECT_EQ(Has(r.err, instead), !c.listed) << r.err;
    }
    const Outcome listing = Zrhost("fonts", fonts.path());
    EXPECT_EQ(Has(listing.out, "  " + face + "  "), c.listed) << listing.out;
    const Outcome drawn = Zrhost("fonts '" + face + "' AHA '" + png + "' 48", fonts.path());
    if (c.listed) {
      ASSERT_EQ(drawn.status, 0) << drawn.err;
      EXPECT_GT(Ink(png), 100);
    } else {
      EXPECT_EQ(drawn.status, 1);
      EXPECT_TRUE(Has(drawn.err, "zrhost fonts: no typeface " + face + " (zrhost fonts lists them)\n")) << drawn.err;
    }
  }
}

}  // namespace

// The columns of a line of zrhost fonts' list, split where two blanks or
// more stand: index, family, style, style word, pitch and family, kinds.
std::vector<std::string> Columns(const std::string &line) {
  std::vector<std::string> columns;
  size_t at = line.find_first_not_of(' ');
  while (at != std::string::npos) {
    size_t end = line.find("  ", at);
    columns.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? end : line.find_first_not_of(' ', end);
  }
  return columns;
}

// Families whose names do not fit a face name (make_families.py) are each
// listed once, under the name the system enumerates them by, and each name
// draws its own face in zrhost fonts and zrhost math.
TEST_F(Faces, EachFamilyOfALongNameIsListedOnceAndDrawn) {
  TempDir fonts;
  MakeFonts("platform/tests/fixtures/make_families.py", fonts.path());
  struct Case {
    const char *name;
    int advance;  // of "A"
  } cases[] = {
      {"ZrSerif Nyiakeng Puachue Hmong", 800},
      {"ZrShared Family Name Of 31 Char", 600},
      {"ZrShared Family Name Of 31 Ch~2", 700},
      {"ZrShared Short", 900},
  };
  const Outcome listing = Zrhost("fonts", fonts.path());
  ASSERT_EQ(listing.status, 0) << listing.err;
  std::vector<std::string> listed;
  std::istringstream lines(listing.out);
  for (std::string line; std::getline(lines, line);)
    if (Columns(line).size() > 2 && Columns(line)[1].rfind("Zr", 0) == 0) listed.push_back(Columns(line)[1]);
  std::vector<std::string> expected;
  for (const Case &c : cases) expected.push_back(c.name);
  EXPECT_EQ(listed, expected) << listing.out;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outline = Zrhost(std::string("fonts '") + c.name + "' A", fonts.path());
    ASSERT_EQ(outline.status, 0) << outline.err;
    EXPECT_TRUE(Has(outline.out, "'A' (65): advance " + std::to_string(c.advance) + ",")) << outline.out;
    const Outcome math = Zrhost(std::string("math --face '") + c.name + "' A", fonts.path());
    EXPECT_EQ(math.status, 0);
    EXPECT_FALSE(Has(math.err, "no typeface")) << math.err;
    // The text's extent is the advance at 16 pixels to the em.
    char extent[32];
    snprintf(extent, sizeof extent, "extent %g ", c.advance * 16 / 1000.0);
    EXPECT_TRUE(Has(math.out, extent)) << math.out;
  }
  // A family's whole name is longer than a face name holds: it reaches no
  // face, as two families may share its first 31 characters, and the
  // refusal says under which name the family is listed.
  const std::string why = "; a face name holds 31 characters, and a longer family is listed under its first 31";
  for (const char *whole : {"ZrSerif Nyiakeng Puachue Hmong XY", "ZrShared Family Name Of 31 Chars Beta"}) {
    SCOPED_TRACE(whole);
    const Outcome outline = Zrhost(std::string("fonts '") + whole + "' A", fonts.path());
    EXPECT_EQ(outline.status, 1);
    EXPECT_TRUE(Has(outline.err, std::string("zrhost fonts: no typeface ") + whole + " (zrhost fonts lists them" + why))
        << outline.err;
    const Outcome math = Zrhost(std::string("math --face '") + whole + "' A", fonts.path());
    EXPECT_EQ(math.status, 0);
    EXPECT_TRUE(Has(math.err, std::string("zrhost math: no typeface ") + whole + " (zrhost fonts lists them" + why))
        << math.err;
  }
}

// zrhost draw asks the typeface manager which face a text is drawn in, and
// names it when it is not the one asked for: a pitch and family that only
// weighs against the name's own face does not make another face drawn, a
// name no face has draws the face named, and each text job says a style
// the family lacks in the same words.
TEST_F(Faces, DrawNamesTheFaceTheTextIsDrawnIn) {
  auto draw = [&](const std::string &lines, const std::string &png) {
    return Zrhost("draw '" + Script(lines + "SetTextHeight 30\nTextOut [10 40] \"Hamburg\"\n") +
                  "' --size 200x60 --export '" + png + "'");
  };
  const std::string plain = work / "plain.png", asked = work / "asked.png";
  Outcome r = draw("SetFaceName \"DejaVu Sans\"\n", plain);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // DejaVu Sans with the pitch and family of DejaVu Serif: still DejaVu
  // Sans, its picture byte for byte, and nothing said.
  r = draw("SetFaceName \"DejaVu Sans\"\nSetPitchFamily 18\n", asked);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(zrtest::ReadFile(asked), zrtest::ReadFile(plain));

  // A name no face has: the face drawn is named, and naming it draws the
  // same picture.
  r = draw("SetFaceName \"No Such Face\"\n", asked);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string said = "zrhost draw: no typeface No Such Face (zrhost fonts lists them); drawing ";
  ASSERT_EQ(r.err.rfind(said, 0), 0u) << r.err;
  const std::string drawn = r.err.substr(said.size(), r.err.find(" instead\n") - said.size());
  ASSERT_NE(drawn.find(':'), std::string::npos) << r.err;
  const Outcome named = draw("SetFaceName \"" + drawn.substr(0, drawn.find(':')) + "\"\n", plain);
  EXPECT_EQ(named.err, "");
  EXPECT_EQ(zrtest::ReadFile(asked), zrtest::ReadFile(plain)) << drawn;

  // A style the family lacks, in each text job.
  const std::string lacking =
      "DejaVu Serif has no Thin face (zrhost fonts lists them); drawing DejaVu Serif:Regular "
      "instead\n";
  r = draw("SetFaceName \"DejaVu Serif\"\nSetPitchFamily 18\nSetTextStyle 53505\n", asked);
  EXPECT_EQ(r.err, "zrhost draw: " + lacking);
  r = Zrhost("math --face 'DejaVu Serif:Thin' Hamburg");
  EXPECT_EQ(r.err, "zrhost math: " + lacking);
  r = Zrhost("fonts 'DejaVu Serif:Thin' H");
  EXPECT_EQ(r.err, "zrhost fonts: " + lacking);
}

// The list names each face's style in the words FAMILY:STYLE takes, which
// --help gives: each name of the list draws the face the list gives it.
TEST_F(Faces, TheListNamesEachFaceAsFamilyAndStyleTakeIt) {
  const Outcome help = Zrhost("fonts --help");
  ASSERT_EQ(help.status, 0);
  const Outcome listing = Zrhost("fonts");
  ASSERT_EQ(listing.status, 0) << listing.err;
  std::vector<std::pair<std::string, std::string>> named;  // FAMILY:STYLE, #INDEX
  std::vector<std::string> names;
  std::istringstream lines(listing.out);
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> c = Columns(line);
    ASSERT_GE(c.size(), 5u) << line;
    names.push_back(c[1] + ":" + c[2]);
    std::istringstream words(c[2]);
    for (std::string word; words >> word;) {
      // Each word of a style is a word --help gives.
      const bool given = Has(help.out, " " + word + ",") || Has(help.out, " " + word + " ") ||
                         Has(help.out, " " + word + "\n") || Has(help.out, "(" + word + ")");
      EXPECT_TRUE(given) << word << "\n" << help.out;
    }
    if (c[1].rfind("DejaVu Sans", 0) == 0 || c[1] == "Hershey Times") named.push_back({names.back(), "#" + c[0]});
  }
  ASSERT_GT(named.size(), 8u) << listing.out;
  for (const auto &[name, index] : named) {
    SCOPED_TRACE(name);
    if (std::count(names.begin(), names.end(), name) != 1) continue;  // a face installed twice
    const Outcome byName = Zrhost("fonts '" + name + "' Hg");
    const Outcome byIndex = Zrhost("fonts '" + index + "' Hg");
    ASSERT_EQ(byName.status, 0) << byName.err;
    EXPECT_EQ(byName.err, "");
    EXPECT_EQ(byName.out, byIndex.out);
  }
}

// zrhost fonts takes heights to 2048 pixels and shows glyph bitmaps up to
// the height at which a glyph as wide as its cell is high still fits the
// 65,535 bytes of a glyph bitmap; above it, the outlines alone, said with
// the limit --help gives.
TEST_F(Faces, GlyphBitmapsAreShownUpToTheHeightTheyFit) {
  const Outcome help = Zrhost("fonts --help");
  EXPECT_TRUE(Has(help.out, "HEIGHT is 4 to 2048 pixels")) << help.out;
  EXPECT_TRUE(Has(help.out, "up to a HEIGHT of 711 ")) << help.out;
  const std::string png = work / "big.png";
  struct Case {
    int height;
    bool bitmaps;
  } cases[] = {{711, true}, {712, false}, {2048, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.height);
    // "W" of DejaVu Sans is as wide as the em, a little less than its cell.
    const Outcome r = Zrhost("fonts 'DejaVu Sans' W '" + png + "' " + std::to_string(c.height));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, c.bitmaps ? ""
                               : "zrhost fonts: glyph bitmaps are drawn up to a HEIGHT of 711 pixels (a glyph bitmap "
                                 "holds at most 65,535 bytes); drawing the outlines alone\n");
    std::string size;
    ASSERT_EQ(zrtest::RunCommand("gm identify -format '%h' '" + png + "'", &size), 0) << size;
    const int margin = c.height / 8;
    EXPECT_EQ(std::stoi(size), (c.bitmaps ? c.height + margin : 0) + c.height + 2 * margin);
  }
  const Outcome refused = Zrhost("fonts 'DejaVu Sans' W '" + png + "' 2049");
  EXPECT_EQ(refused.status, 2);
  EXPECT_TRUE(Has(refused.err, "a HEIGHT of 4 to 2048 pixels, not 2049")) << refused.err;
}
