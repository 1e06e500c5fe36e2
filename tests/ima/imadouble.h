// A recording stand-in for the imaging system's entry table, for libraries
// that draw through IMA_TABLE. The text slots (16 to 18, 75 to 77, 79 to
// 81, 83 to 88, 91, 92) are live on device contexts of its own; every
// other slot fails the running test when called.
//
// Device contexts hold a text state, a push stack of whole states and a
// matrix the test sets. The font model uses dyadic numbers so every result
// is exact: em 2048 units, descent 512, default height 16 (s = 1/128), so
// a box runs from y -12 to 4 (in a y-up world -4 to 12); each character
// advances 1024 units (8 at height 16), 'i' and 'l' 512, 'm' and 'w' 1536;
// 'j' has a left bearing of -2 and 'k' an overhang of +2 (at height 16);
// the average width is half the height.
//
// Process-global: one double at a time.
#pragma once

#include <string>
#include <vector>

#include "zrmath.h"

namespace zrtest {

struct ImaTextState {
  std::string face = "Arial";
  WORD style = 0x0004;
  WORD pitchFamily = 0;
  float height = 16;
  DWORD color = 0;
  WORD align = 0x0101;
  bool operator==(const ImaTextState &) const = default;
};

struct ImaCall {
  std::string slot;  // "TextOut", "GetTextBox", "GetTextSize", "SetTextColor", ...
  std::string text;
  float x = 0, y = 0;  // TextOut's point
  ImaTextState state;  // at the call
  int depth = 0;       // pushes open at the call
  int result = 1;
};

class ImaDouble {
 public:
  ImaDouble();
  ~ImaDouble();
  ImaDouble(const ImaDouble &) = delete;
  ImaDouble &operator=(const ImaDouble &) = delete;

  const IMA_TABLE *table() const { return &table_; }
  // Device context i (0 and up), made on first use.
  void *Zdc(int i = 0);
  ImaTextState &State(int i = 0);
  int Depth(int i = 0);
  // y-up (m[5] = -1) or y-down (identity).
  void SetYUp(bool up, int i = 0);

  // The k-th call (1 and up, counted from now) fails; 0 never.
  int failPushAt = 0;
  int failMeasureAt = 0;  // GetTextBox and GetTextSize
  int failDrawAt = 0;     // TextOut

  std::vector<ImaCall> calls;
  std::vector<ImaCall> TextOuts() const;
  void Clear() { calls.clear(); }

  // Font model.
  static float Advance(const std::string &text, float height);
  static void Box(const std::string &text, float height, bool yUp, float box[4]);

  struct Context;

 private:
  IMA_TABLE table_{};
};

}  // namespace zrtest
