// Matching a request against the merged typeface list.

#include "typemgr.h"

using namespace typemgrtest;

namespace {

TypefaceRecord Request(const char *name, WORD style, WORD pitchFamily) {
  TypefaceRecord r;
  memset(&r, 0, sizeof r);
  strncpy(r.name, name, sizeof r.name);
  r.style = style;
  r.pitchFamily = pitchFamily;
  return r;
}

TEST_F(TypeMgr, MatchesByTheScoresOfEachTest) {
  struct Case {
    const char *what;
    std::vector<std::string> facesA, facesB;  // faces of the two engines
    TypefaceRecord request;
    WORD want;
  } cases[] = {
      {"the bitmap bits agree: 1505 against 1500", {"TT,0xD104,0x22"}, {"Sym,0x6004,0x22"}, Request("", 0, 0), 1},
      {"bold asked: 1500 against 1470", {"Times,0xD104,0x12", "Times,0xD107,0x12"}, {}, Request("Times", 0x0107, 0), 1},
      {"a tie goes to the lower index", {"A,0xD104,0x22", "B,0xD104,0x22"}, {}, Request("", 0, 0), 0},
      {"names compare ignoring case", {"Times,0xD104,0x22", "Arial,0xD104,0x22"}, {}, Request("aRIAL", 0, 0), 1},
      {"a character set asked beats faces without one",
       {"A,0xD004,0x22", "B,0xD204,0x22", "C,0xD104,0x22"},
       {},
       Request("", 0x0100, 0),
       2},
      {"pitch and family count 300 each",
       {"A,0xD104,0x11", "B,0xD104,0x22", "C,0xD104,0x21"},
       {},
       Request("", 0, 0x21),
       2},
      {"weights further apart score less", {"A,0xD101,0x22", "B,0xD109,0x22"}, {}, Request("", 0x0008, 0), 1},
      {"italic agrees", {"A,0xD104,0x22", "B,0xD114,0x22"}, {}, Request("", 0x0014, 0), 1},
      {"the outline bits agree: 1510 against 1505", {"A,0x0104,0x22", "B,0x4104,0x22"}, {}, Request("", 0x4004, 0), 1},
      {"a face that agrees in nothing still beats no face: -40", {"A,0x0201,0x22"}, {}, Request("X", 0xC11F, 0x11), 0},
      {"underline, strike-out, device and stroke bits do not count",
       {"A,0xF164,0x22", "B,0xD104,0x22"},
       {},
       Request("", 0x0004, 0),
       0},
  };
  for (const Case &c : cases) {
    Engine("First", "ZFETESTA.DLL", "zfetesta.so");
    if (c.facesB.empty())
      host.SetProfile(kEngines, "Second", nullptr);
    else
      Engine("Second", "ZFETESTB.DLL", "zfetestb.so");
    Faces("ZFETESTA", c.facesA);
    Faces("ZFETESTB", c.facesB);
    Open();
    EXPECT_EQ(t.matchTypeface(inst, &c.request), c.want) << c.what;
    Close();
  }
}

TEST_F(TypeMgr, TheRequestNameIsReadWithinItsField) {
  Engine("First", "ZFETESTA.DLL", "zfetesta.so");
  std::string full(31, 'T');
  Faces("ZFETESTA", {"Other,0xD104,0x22", full + ",0xD104,0x22"});
  Open();
  TypefaceRecord r = Request("", 0, 0);
  memset(r.name, 'T', sizeof r.name);       // 32 letters, no terminator
  EXPECT_EQ(t.matchTypeface(inst, &r), 0);  // no name matches: the first face wins the tie
  memcpy(r.name, full.c_str(), full.size() + 1);
  EXPECT_EQ(t.matchTypeface(inst, &r), 1);
}

TEST_F(TypeMgr, ANullRequestMatchesNothing) {
  Engine("First", "ZFETESTA.DLL", "zfetesta.so");
  Open();
  host.Clear();
  EXPECT_EQ(t.matchTypeface(inst, nullptr), ZRT_NOMATCH);
  EXPECT_EQ(Heard(10614).size(), 1u);
}

}  // namespace
