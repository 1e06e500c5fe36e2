// The test font engines ZFETESTA and ZFETESTB: the font-engine frame with
// canned faces, answers that show where they came from, counters of the
// calls a test wants to see, and switches to make them fail.
//
// WIN.INI, section named by the engine (e.g. [ZFETESTA]):
//   Face0..Face7=name,style,pitchfamily   the faces (hex or decimal words);
//                                         without any: "Alpha",0xD104,0x22 and
//                                         "Beta",0x6004,0x22
//   Refuse=1       the information export refuses every version
//   NoSlots=1      the information export binds with slots 0 to 2 only
//   ManyFaces=n    n faces "Many0", "Many1", ... in place of the others
//   NoInstance=1   slot 0 opens no instance
//   FailDestroy=1  slot 1 answers 0
//   FailCode=n     glyphs of code n cannot be made
//   Pairs=n        the metrics reply carries n pair entries (bytes 1, 2, ...)
//
// Its close hook reports "Closing <application name>" (id 0, flags 4).
// Answers: face f has em 1000 + f, advance of code c 10 c + f (code 255:
// 70000 + f), CharMetrics {c, c + 1, -c, 2 c, 3 c}; a glyph bitmap is the
// context's width x height; an outline has one path of 2 + c % 5 points.
#pragma once

// Counters, by what they count.
enum TestEngineCall {
  kCallBuild,       // face list builds
  kCallMetrics,     // font metrics, size queries and copies
  kCallBitmapSize,  // glyph bitmaps asked without a buffer
  kCallBitmapData,  // ... with a buffer
  kCallOutlineSize,
  kCallOutlineData,
  kCallOpen,
  kCallClose,
  kCallCount
};

// Exported by the engines, found with GetProcAddress.
typedef int (*TestEngineCallsProc)(int call);
typedef void (*TestEngineResetProc)(void);
