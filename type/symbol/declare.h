// Face declarations of the symbol engine, one a profile line:
//
//   Name[:style words]=file[;family[;pitch[;character set]]]
//
// The name is 1 to 31 characters. Between the first ':' and the next ':'
// (or the end) the style words are looked for as case-sensitive
// substrings: the first weight found of Heavy, ExtraBold, SemiBold, Bold,
// Medium, Normal, ExtraLight, Light, Thin (else Normal), and Italic,
// Underline, StrikeOut. The file is 1 to 63 characters; a file whose name
// part has no '.' gets "." and the default extension, and a file without
// a folder gets the symbol path in front of it as it stands. The whole
// path must fit 63 characters.
//
// Family: the first of the letters X R S M C D found in the field (any,
// roman, swiss, modern, script, decorative), with variable pitch; pitch:
// X default, F fixed, V variable; character set: X none, A ANSI, S symbol,
// J Shift-JIS, O OEM. Without a family the face is swiss and variable,
// without a character set ANSI. Fields are taken without their blanks.
#pragma once

#include "win/types.h"

constexpr size_t kFaceNameSize = 32;
constexpr size_t kFacePathSize = 64;

struct FaceDeclaration {
  char name[kFaceNameSize];
  char path[kFacePathSize];
  WORD style;  // weight, style bits, character set, outline and stroke bits
  WORD pitchFamily;
};

// False for a line that does not declare a face (a name or a file empty or
// too long, a path that does not fit).
bool ParseTypefaceLine(const char *key, const char *value, const char *symbolPath, const char *extension,
                       FaceDeclaration *face);

// The part of a path after its last '/', '\' or ':'.
const char *FileNamePartOf(const char *path);
