// The passes over a markup text: checking, bounds, extent and the line
// layout of text out. Lines are laid out in a y-down frame at the call's
// point; in a y-up world the frame is reflected about the point.

#include <math.h>
#include <string.h>

#include "mtx.h"

namespace mtx {
namespace {

// After a line: 1 at a line feed (stepped over), 0 at the end of the text,
// -1 at anything else (a closing brace with no opening one).
int AfterLine(MtxContext &c) {
  if (*c.pos == '\0') return 0;
  if (*c.pos == Lib().markup.lf) {
    ++c.pos;
    return 1;
  }
  ReportMarkup(c, "mtxinter", 310, kMsgBraces);
  return -1;
}

int RunLine(MtxContext &c, WORD modes) {
  ResetLine(c);
  c.modes = modes;
  return ParseRuns(c);
}

}  // namespace

void ResetLine(MtxContext &c) {
  c.originX = c.originY = 0;
  c.penX = c.penY = 0;
  c.minX = c.minY = c.maxX = c.maxY = 0;
  c.largestX = 0;
  memset(c.saved, 0, sizeof c.saved);
  float m[16];
  for (float &v : m) v = 0;
  m[0] = m[5] = 1;
  c.mirror = c.ima.getMatrix(c.zdc, m) && m[0] * m[5] - m[1] * m[4] < 0;
}

void SetTabStep(MtxContext &c) {
  // Only a tab character of the text moves the pen to a tab stop ("\a9 "
  // puts a tab into a run as a character), so a text without one needs no
  // font metrics.
  if (strchr(c.start, Lib().markup.tab) == nullptr) {
    c.tabStep = 0;
    return;
  }
  ImaFontMetrics metrics;
  memset(&metrics, 0, sizeof metrics);
  c.tabStep = c.ima.getFontMetrics(c.zdc, &metrics) ? c.tabWidth * metrics.averageWidth : 0.0f;
}

int CheckText(MtxContext &c, WORD modes) {
  c.pos = c.start;
  for (;;) {
    int code = RunLine(c, modes);
    if (code != kCodeDone) return code;
    int next = AfterLine(c);
    if (next < 0) return kCodeBraces;
    if (next == 0) return kCodeDone;
  }
}

int ComputeBounds(MtxContext &c, bool report, float box[4]) {
  c.pos = c.start;
  const WORD modes = static_cast<WORD>(kBoxes | kAdvance | kTrackX | (report ? kReport : 0));
  float total = 0, smallestL = 0, largestT = 0, halfL = 0, halfT = 0, wholeL = 0, wholeT = 0;
  float firstY = 0, firstW = 0;
  for (bool first = true;; first = false) {
    int code = RunLine(c, modes);
    if (code != kCodeDone) return code;
    float h = c.maxY - c.minY;
    if (h == 0) h = c.ima.getHeight(c.zdc);
    total += h;
    const float wr = c.largestX - c.originX, l = c.minX, t = c.maxX - wr;
    smallestL = fminf(smallestL, l);
    largestT = fmaxf(largestT, t);
    halfL = fmaxf(halfL, wr * 0.5f - l);
    halfT = fmaxf(halfT, wr * 0.5f + t);
    wholeL = fmaxf(wholeL, wr - l);
    wholeT = fmaxf(wholeT, wr + t);
    if (first) {
      firstY = c.minY;
      firstW = wr;
    }
    int next = AfterLine(c);
    if (next < 0) return kCodeBraces;
    if (next == 0) break;
  }
  // Any horizontal alignment but centre and right is left.
  switch (c.ima.getAlign(c.zdc) >> 8) {
    case 2:
      box[0] = -(halfL - firstW * 0.5f);
      box[2] = firstW * 0.5f + halfT;
      break;
    case 3:
      box[0] = -(wholeL - firstW);
      box[2] = firstW + largestT;
      break;
    default:
      box[0] = smallestL;
      box[2] = wholeT;
      break;
  }
  box[1] = firstY;
  box[3] = firstY + total;
  return kCodeDone;
}

int LayOut(MtxContext &c, const float *givenBox) {
  float bounds[4];
  if (givenBox) {
    int code = CheckText(c, 0);
    if (code != kCodeDone) return code;
    memcpy(bounds, givenBox, sizeof bounds);
  } else {
    int code = ComputeBounds(c, true, bounds);
    if (code != kCodeDone) return code;
  }
  const WORD align = c.ima.getAlign(c.zdc);
  float x = 0, y = 0;
  switch (align & 0xFF) {
    case 2:
      y += bounds[1];
      break;
    case 3:
      y -= bounds[3] - bounds[1];
      break;
    case 4:
      y -= (bounds[3] - bounds[1]) * 0.5f;
      break;
    default:
      break;
  }
  c.ima.setAlign(c.zdc, 0x0102);
  c.pos = c.start;
  int code = kCodeDone;
  for (;;) {
    const char *line = c.pos;
    code = RunLine(c, kBoxes | kAdvance | kTrackX);
    if (code != kCodeDone) break;
    float w = c.largestX - c.originX, h = c.maxY - c.minY;
    if (h == 0) w = h = c.ima.getHeight(c.zdc);
    const float top = c.minY;
    ResetLine(c);
    c.originX = x;
    c.originY = y - top;
    switch (align >> 8) {
      case 2:
        c.originX = x - w * 0.5f;
        break;
      case 3:
        c.originX = x - w;
        break;
      default:
        break;
    }
    c.penX = c.originX;
    c.penY = c.originY;
    c.modes = kDraw | kAdvance;
    c.pos = line;
    code = ParseRuns(c);
    if (code != kCodeDone) break;
    y += h;
    int next = AfterLine(c);
    if (next < 0) {
      code = kCodeBraces;
      break;
    }
    if (next == 0) break;
  }
  c.ima.setAlign(c.zdc, align);
  return code;
}

int FirstLineExtent(MtxContext &c, float size[2]) {
  int code = CheckText(c, kReport);
  if (code != kCodeDone) return code;
  c.pos = c.start;
  code = RunLine(c, kBoxes | kAdvance | kTrackX);
  if (code != kCodeDone) return code;
  size[0] = c.largestX - c.originX;
  size[1] = c.maxY - c.minY;
  if (AfterLine(c) < 0) return kCodeBraces;
  if (size[1] == 0) size[1] = c.ima.getHeight(c.zdc);
  return kCodeDone;
}

}  // namespace mtx
