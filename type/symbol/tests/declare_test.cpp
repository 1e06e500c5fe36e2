// The grammar of the symbol engine's face declarations.

#include <gtest/gtest.h>

#include <string>

#include "declare.h"

namespace {

TEST(FaceDeclarations, OneTableOfLines) {
  const std::string name31(31, 'n'), name32(32, 'n'), file63(63, 'f'), file64(64, 'f');
  struct Case {
    std::string key, value;
    bool accepted;
    WORD style, pitchFamily;
    std::string path;
  } cases[] = {
      {"Script:Bold Italic", "script;S;V;A", true, 0x6117, 0x22, "/sym/script.SYM"},
      {"Plain", "plain", true, 0x6104, 0x22, "/sym/plain.SYM"},
      {"W:SemiBold", "w", true, 0x6106, 0x22, "/sym/w.SYM"},
      {"W:ExtraBold", "w", true, 0x6108, 0x22, "/sym/w.SYM"},
      {"W:ExtraLight", "w", true, 0x6102, 0x22, "/sym/w.SYM"},
      {"W:Heavy Thin", "w", true, 0x6109, 0x22, "/sym/w.SYM"},
      {"W:Light", "w", true, 0x6103, 0x22, "/sym/w.SYM"},
      {"W:Medium", "w", true, 0x6105, 0x22, "/sym/w.SYM"},
      {"W:Thin", "w", true, 0x6101, 0x22, "/sym/w.SYM"},
      {"W:bold", "w", true, 0x6104, 0x22, "/sym/w.SYM"},  // words are case-sensitive
      {"W:", "w", true, 0x6104, 0x22, "/sym/w.SYM"},
      {"W:Underline StrikeOut", "w", true, 0x6164, 0x22, "/sym/w.SYM"},
      // Only the text up to the second ':' has style words.
      {"W:Bold:Italic", "w", true, 0x6107, 0x22, "/sym/w.SYM"},
      // Families, each with variable pitch.
      {"F", "f;X", true, 0x6104, 0x02, "/sym/f.SYM"},
      {"F", "f;R", true, 0x6104, 0x12, "/sym/f.SYM"},
      {"F", "f;S", true, 0x6104, 0x22, "/sym/f.SYM"},
      {"F", "f;M", true, 0x6104, 0x32, "/sym/f.SYM"},
      {"F", "f;C", true, 0x6104, 0x42, "/sym/f.SYM"},
      {"F", "f;D", true, 0x6104, 0x52, "/sym/f.SYM"},
      {"F", "f;Q", true, 0x6104, 0x02, "/sym/f.SYM"},
      {"F", "f;DR", true, 0x6104, 0x12, "/sym/f.SYM"},  // found in the order X R S M C D
      // Pitches.
      {"P", "p;R;X", true, 0x6104, 0x10, "/sym/p.SYM"},
      {"P", "p;R;F", true, 0x6104, 0x11, "/sym/p.SYM"},
      {"P", "p;R;V", true, 0x6104, 0x12, "/sym/p.SYM"},
      {"P", "p;R;Q", true, 0x6104, 0x10, "/sym/p.SYM"},
      // Character sets.
      {"C", "c;S;V;X", true, 0x6004, 0x22, "/sym/c.SYM"},
      {"C", "c;S;V;A", true, 0x6104, 0x22, "/sym/c.SYM"},
      {"C", "c;S;V;S", true, 0x6204, 0x22, "/sym/c.SYM"},
      {"C", "c;S;V;J", true, 0x6304, 0x22, "/sym/c.SYM"},
      {"C", "c;S;V;O", true, 0x6404, 0x22, "/sym/c.SYM"},
      {"C", "c;S;V;Q", true, 0x6004, 0x22, "/sym/c.SYM"},
      {"C", "c ; R ; F ; S", true, 0x6204, 0x11, "/sym/c.SYM"},
      // Files: an extension of their own, a folder of their own.
      {"E", "e.dat", true, 0x6104, 0x22, "/sym/e.dat"},
      {"E", "/abs/e", true, 0x6104, 0x22, "/abs/e.SYM"},
      {"E", "rel/e", true, 0x6104, 0x22, "rel/e.SYM"},
      {"E", "C:\\SYM\\e", true, 0x6104, 0x22, "C:\\SYM\\e.SYM"},
      {"E", "dir.d/e", true, 0x6104, 0x22, "dir.d/e.SYM"},
      // Refused: names and files empty or too long, paths that do not fit.
      {name31, "a", true, 0x6104, 0x22, "/sym/a.SYM"},
      {"", "a", false, 0, 0, ""},
      {":Bold", "a", false, 0, 0, ""},
      {name32, "a", false, 0, 0, ""},
      {"N", "", false, 0, 0, ""},
      {"N", ";S", false, 0, 0, ""},
      {"N", file64, false, 0, 0, ""},
      {"N", "/" + std::string(58, 'f'), true, 0x6104, 0x22, "/" + std::string(58, 'f') + ".SYM"},
      {"N", "/" + std::string(59, 'f'), false, 0, 0, ""},
      {"N", file63, false, 0, 0, ""},  // the prefix makes it too long
  };
  for (const Case &c : cases) {
    FaceDeclaration face;
    memset(&face, 0x55, sizeof face);
    bool ok = ParseTypefaceLine(c.key.c_str(), c.value.c_str(), "/sym/", "SYM", &face);
    ASSERT_EQ(ok, c.accepted) << c.key << "=" << c.value;
    if (!ok) continue;
    EXPECT_EQ(face.style, c.style) << c.key << "=" << c.value;
    EXPECT_EQ(face.pitchFamily, c.pitchFamily) << c.key << "=" << c.value;
    EXPECT_STREQ(face.path, c.path.c_str()) << c.key << "=" << c.value;
    std::string name = c.key.substr(0, c.key.find(':'));
    EXPECT_STREQ(face.name, name.c_str());
  }
}

TEST(FaceDeclarations, ThePrefixStandsAsWritten) {
  FaceDeclaration face;
  ASSERT_TRUE(ParseTypefaceLine("N", "n", "/no/separator", "SYM", &face));
  EXPECT_STREQ(face.path, "/no/separatorn.SYM");
  ASSERT_TRUE(ParseTypefaceLine("N", "n", "", "SYM", &face));
  EXPECT_STREQ(face.path, "n.SYM");
}

TEST(FaceDeclarations, TheNamePartFollowsTheLastSeparator) {
  EXPECT_STREQ(FileNamePartOf("/a/b/script.sym"), "script.sym");
  EXPECT_STREQ(FileNamePartOf("C:\\SYM\\script.sym"), "script.sym");
  EXPECT_STREQ(FileNamePartOf("C:script.sym"), "script.sym");
  EXPECT_STREQ(FileNamePartOf("script.sym"), "script.sym");
}

}  // namespace
