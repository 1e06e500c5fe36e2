// The face a user names on zrhost's command line: a family and, after a
// colon, its style ("DejaVu Sans", "DejaVu Serif:Bold Italic"), found in a
// typeface list. The typeface manager's matching lets the pitch and family
// of a request outscore its name, so a job that draws the face it was
// given sets all three from the face's own record.
#pragma once

#include <string>
#include <vector>

#include "ima.h"
#include "zrtype.h"

namespace zrhost {

// The index in `faces` of the face `asked` names: its family ignoring
// letter case; of a family's faces the regular one (weight 4, upright)
// unless a style is named, else the one nearest that style. -1 when no face
// has the name, or the style has a word that is not a style.
int PickFace(const std::vector<TypefaceRecord> &faces, const std::string &asked);

// The face PickFace picks for `asked`, or -1; when `asked` names a style
// that no face of the family has, one line on standard error says so and
// names the face taken instead (the family's nearest).
int PickFaceSaying(const std::vector<TypefaceRecord> &faces, const std::string &asked, const char *job);

// A face's name as PickFace takes it: the family, a colon and its style
// words ("DejaVu Sans:Bold Italic", "DejaVu Sans:Regular").
std::string FaceName(const TypefaceRecord &face);

// The imaging system's typeface list (slots 73 and 74).
std::vector<TypefaceRecord> ImagingFaces(const IMA_TABLE &ima);

// Makes the face `asked` the one a device context's text is drawn in: its
// name, pitch and family, and its weight, italic and character-set bits in
// the text style (the other style bits stay). A name that matches no face
// is said on standard error with the face drawn instead, `fallback` (or the
// list's first face), as is a style the family lacks, with the face drawn.
// False when the list is empty or a slot refuses.
bool UseFace(const IMA_TABLE &ima, IMA_ZDC zdc, const std::string &asked, const std::string &fallback, const char *job);

}  // namespace zrhost
