// zrhost fonts, as a user runs it: on a fresh machine after the setup's
// profile step, and from a folder where the glyph cache library is missing.
// Each test has its own Windows directory, linked to this tree's symbol
// files, whatever the user's environment names.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "../../truetype/tests/hostile.h"
#include "zrtest.h"

using namespace zrtest;

namespace {

const std::string kBin = ZRTEST_BIN_DIR;

// Runs zrhost of `folder` with only the Windows directory `windir` set.
int Zrhost(const std::string &folder, const std::string &windir, const std::string &args, std::string *out) {
  return RunCommand("env -u ZRWIN_PATH ZRWIN_WINDIR='" + windir + "' '" + folder + "/zrhost' fonts " + args, out);
}

class FreshMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string out;
    ASSERT_EQ(WriteProfile(windir.path(), &out), 0) << out;
    EXPECT_EQ(out.find("too long"), std::string::npos) << out;
  }
  TempDir windir;
};

TEST_F(FreshMachine, ListsTheSymbolFaces) {
  std::string out;
  ASSERT_EQ(Zrhost(kBin, windir.path(), "", &out), 0) << out;
  for (const char *face : {"Hershey Sans", "Hershey Roman Triplex", "Hershey Gothic Italian", "Hershey Music"})
    EXPECT_NE(out.find(face), std::string::npos) << face << "\n" << out;
  EXPECT_NE(out.find("  Bold Italic        style 0x6117  pitch-family 0x12  strokes"), std::string::npos) << out;
  EXPECT_EQ(out.find("[warning"), std::string::npos) << out;
  EXPECT_EQ(out.find("[error"), std::string::npos) << out;

  // The profile step adds nothing a second time.
  std::string again;
  ASSERT_EQ(WriteProfile(windir.path(), &again), 0);
  EXPECT_EQ(again, "");
}

TEST(ProfileStep, LinksTheSymbolsOfTheTreeItIsGiven) {
  TempDir windir, other;
  std::string out;
  ASSERT_EQ(RunCommand("ZRWIN_WINDIR='" + windir.path() + "' bash " ZRTEST_SOURCE_DIR "/scripts/profile.sh '" +
                           other.path() + "'",
                       &out),
            0)
      << out;
  EXPECT_EQ(std::filesystem::read_symlink(windir / "symbols"), other / "symbols");
  // Given this tree, the link follows it and says so; a folder the user
  // made stays as it is.
  ASSERT_EQ(WriteProfile(windir.path(), &out), 0) << out;
  EXPECT_EQ(std::filesystem::read_symlink(windir / "symbols"), ZRTEST_BUILD_DIR "/symbols");
  EXPECT_NE(out.find("now links to " ZRTEST_BUILD_DIR "/symbols"), std::string::npos) << out;
  TempDir mine;
  std::filesystem::create_directory(mine / "symbols");
  ASSERT_EQ(RunCommand("ZRWIN_WINDIR='" + mine.path() + "' bash " ZRTEST_SOURCE_DIR "/scripts/profile.sh", &out), 0);
  EXPECT_FALSE(std::filesystem::is_symlink(mine / "symbols"));
}

TEST_F(FreshMachine, PrintsTheStrokesOfAText) {
  std::string out;
  ASSERT_EQ(Zrhost(kBin, windir.path(), "'hershey sans' H", &out), 0) << out;
  // The advance starts at x = 0: the stems stand 4 units inside its 22.
  EXPECT_NE(out.find("'H' (72): advance 22, 3 strokes\n"
                     "   (4,21) (4,0)\n"
                     "   (18,21) (18,0)\n"
                     "   (4,11) (18,11)\n"),
            std::string::npos)
      << out;
  EXPECT_NE(Zrhost(kBin, windir.path(), "'No Such Face' H", &out), 0);
  EXPECT_NE(out.find("no typeface No Such Face"), std::string::npos) << out;
}

// A family's regular face unless a style follows a colon, whatever order
// the machine lists the family's faces in: each name prints the outlines
// of the face the list shows with that weight and slant.
TEST_F(FreshMachine, AFamilyNameTakesItsRegularFace) {
  std::string list;
  ASSERT_EQ(Zrhost(kBin, windir.path(), "", &list), 0) << list;
  // "#index" of the DejaVu Sans face whose line names `style`.
  auto index = [&](const std::string &style) {
    std::istringstream lines(list);
    std::string line;
    while (std::getline(lines, line))
      if (line.find(" DejaVu Sans  ") != std::string::npos && line.find("  " + style + "  ") != std::string::npos)
        return "'#" + std::to_string(std::stoi(line)) + "'";
    ADD_FAILURE() << style << "\n" << list;
    return std::string("'#0'");
  };
  struct Case {
    const char *name, *style;
  } cases[] = {
      {"'DejaVu Sans'", "Regular"},        {"'dejavu sans:Regular'", "Regular"},         {"'DejaVu Sans:Bold'", "Bold"},
      {"'DejaVu Sans:Oblique'", "Italic"}, {"'DejaVu Sans:Bold Italic'", "Bold Italic"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string named, indexed;
    ASSERT_EQ(Zrhost(kBin, windir.path(), std::string(c.name) + " Hg", &named), 0) << named;
    ASSERT_EQ(Zrhost(kBin, windir.path(), index(c.style) + " Hg", &indexed), 0) << indexed;
    EXPECT_EQ(named, indexed);
  }
  std::string out;
  EXPECT_NE(Zrhost(kBin, windir.path(), "'DejaVu Sans:Wide' H", &out), 0);
  EXPECT_NE(out.find("no typeface DejaVu Sans:Wide"), std::string::npos) << out;

  // A style the family has no face of: its nearest face, said first.
  struct Lacking {
    const char *name, *said, *style;  // `style`: the DejaVu Sans face drawn, as the list shows it
  } lacking[] = {
      {"'DejaVu Sans:Light'", "DejaVu Sans has no Light face (zrhost fonts lists them); drawing DejaVu Sans:Regular",
       "Regular"},
      {"'DejaVu Sans:Heavy Oblique'",
       "DejaVu Sans has no Heavy Oblique face (zrhost fonts lists them); drawing DejaVu Sans:Bold Italic",
       "Bold Italic"},
      {"'DejaVu Serif:Thin'", "DejaVu Serif has no Thin face (zrhost fonts lists them); drawing DejaVu Serif:Regular",
       nullptr},
  };
  for (const Lacking &c : lacking) {
    SCOPED_TRACE(c.name);
    std::string named, indexed;
    ASSERT_EQ(Zrhost(kBin, windir.path(), std::string(c.name) + " Hg", &named), 0) << named;
    const std::string said = std::string("zrhost fonts: ") + c.said + " instead\n";
    ASSERT_EQ(named.substr(0, said.size()), said) << named;
    if (c.style == nullptr) continue;
    ASSERT_EQ(Zrhost(kBin, windir.path(), index(c.style) + " Hg", &indexed), 0) << indexed;
    EXPECT_EQ(named.substr(said.size()), indexed);
  }
}

TEST_F(FreshMachine, DrawsATextAsAPicture) {
  std::string png = windir / "hi.png", out;
  ASSERT_EQ(Zrhost(kBin, windir.path(), "'Hershey Sans' Hi '" + png + "' 42", &out), 0) << out;
  // Read back by an independent reader: the size of the layout, ink on white.
  ASSERT_EQ(RunCommand("gm identify -format '%w %h %k' '" + png + "'", &out), 0) << out;
  int width = 0, height = 0, colours = 0;
  ASSERT_EQ(sscanf(out.c_str(), "%d %d %d", &width, &height, &colours), 3) << out;
  EXPECT_EQ(height, 42 + 2 * 5);
  EXPECT_GT(width, 2 * 5);
  EXPECT_GE(colours, 2);
}

// The default profile names the TrueType engine ahead of the symbol
// engine: the system's TrueType faces come first, the stroke faces after.
TEST_F(FreshMachine, ListsTheTrueTypeFacesBeforeTheSymbolFaces) {
  std::string out;
  ASSERT_EQ(Zrhost(kBin, windir.path(), "", &out), 0) << out;
  size_t dejavu = out.find("DejaVu Sans "), hershey = out.find("Hershey Sans");
  ASSERT_NE(dejavu, std::string::npos) << out;
  ASSERT_NE(hershey, std::string::npos) << out;
  EXPECT_LT(dejavu, hershey);
  EXPECT_NE(out.find("  Regular            style 0xD104  pitch-family 0x22  outlines bitmaps device"),
            std::string::npos)
      << out;
}

// Glyph bitmaps above, filled outlines below, each row ink on white. The
// outline of "u" holds a contour of one point beside its ring: the ring is
// drawn all the same.
TEST_F(FreshMachine, DrawsATrueTypeTextAsBitmapsAndOutlines) {
  for (const char *text : {"Hello", "u", "Hamburgefonts"}) {
    SCOPED_TRACE(text);
    std::string png = windir / "text.png", out;
    ASSERT_EQ(Zrhost(kBin, windir.path(), std::string("'DejaVu Sans' ") + text + " '" + png + "' 48", &out), 0) << out;
    ASSERT_EQ(RunCommand("gm identify -format '%w %h' '" + png + "'", &out), 0) << out;
    int width = 0, height = 0;
    ASSERT_EQ(sscanf(out.c_str(), "%d %d", &width, &height), 2) << out;
    const int margin = 6;
    EXPECT_EQ(height, (48 + margin) + 48 + 2 * margin);
    // The dark pixels of each row, read back as grey bytes by GraphicsMagick.
    auto dark = [&](int top) {
      std::string grey;
      char geometry[64];
      snprintf(geometry, sizeof geometry, "%dx%d+0+%d", width, 48 + margin, top);
      EXPECT_EQ(RunCommand("gm convert '" + png + "' -crop " + geometry + " -depth 8 gray:-", &grey), 0);
      int n = 0;
      for (char c : grey) n += static_cast<unsigned char>(c) < 128;
      return n;
    };
    int bitmaps = dark(0), outlines = dark(48 + margin);
    EXPECT_GT(bitmaps, 150);
    // The same text at the same size: about as much ink in both rows (the
    // outlines' pen adds a little).
    EXPECT_NEAR(static_cast<double>(outlines) / bitmaps, 1.0, 0.3);
  }
}

// The fonts of a folder fontconfig is given (make_hostile.py's): the files
// that hold no font are each named on standard error with why, and the
// faces whose metrics are unsound are passed over with their names; the
// sound face is listed.
TEST_F(FreshMachine, SaysWhichFontFilesItPassesOver) {
  TempDir fonts;
  std::string out;
  ASSERT_EQ(hostile::MakeFonts(fonts.path(), &out), 0) << out;
  const std::string config =
      fonts.Write("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + fonts.path() + "</dir><cachedir>" +
                                    fonts.path() + "/cache</cachedir></fontconfig>\n");
  const std::string errors = windir / "stderr.txt";
  ASSERT_EQ(RunCommand("(FONTCONFIG_FILE='" + config + "' env -u ZRWIN_PATH ZRWIN_WINDIR='" + windir.path() + "' '" +
                           kBin + "/zrhost' fonts 2>'" + errors + "')",
                       &out),
            0)
      << out;
  const std::string said = ReadFile(errors);
  for (const hostile::PassedOver &p : hostile::kPassedOver)
    EXPECT_NE(said.find("Font file passed over: " + fonts / p.file + ": " + p.why + "\n"), std::string::npos)
        << p.file << "\n"
        << said;
  for (const char *face : {"ZrNegative Sans", "ZrTiny Sans"}) {
    EXPECT_NE(said.find(std::string("TrueType metrics are bad for typeface: ") + face + " Regular\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(out.find(face), std::string::npos) << out;
  }
  EXPECT_NE(out.find(" ZrGood Sans "), std::string::npos) << out;
}

TEST(ZrhostFonts, WithoutTheCacheLibraryNoInstanceOpens) {
  TempDir folder, windir;
  for (const char *file : {"zrhost", "libzrwin.so", "zrtype32.so"})
    std::filesystem::copy_file(kBin + "/" + file, folder / file);
  std::string out;
  EXPECT_NE(Zrhost(folder.path(), windir.path(), "", &out), 0);
  EXPECT_NE(out.find("[error 16503 "), std::string::npos) << out;
  EXPECT_NE(out.find("Can't locate Caching DLL"), std::string::npos) << out;
}

}  // namespace
