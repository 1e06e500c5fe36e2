// The face a user names on zrhost's command line: a family and, after a
// colon, its style ("DejaVu Sans", "DejaVu Serif:Bold Italic"), found in a
// typeface list; and the face a job's text is drawn in, found as a host
// can: by asking the typeface manager which face it matches for the
// request (the name, style word and pitch and family), as the imaging
// system asks it. The typeface manager's matching lets the pitch and
// family of a request outscore its name, so a job that draws the face it
// was given sets all three from the face's own record. Names are in the
// libraries' code page, as the records hold them (codepage.h).
#pragma once

#include <string>
#include <vector>

#include "ima.h"
#include "typemanager.h"
#include "zrtype.h"

namespace zrhost {

// The index in `faces` of the face `asked` names: its family ignoring
// letter case; of a family's faces the regular one (weight 4, upright)
// unless a style is named, else the one nearest that style. -1 when no face
// has the name, or the style has a word that is not a style.
int PickFace(const std::vector<TypefaceRecord> &faces, const std::string &asked);

// A face's style in the words FAMILY:STYLE takes ("Bold Italic",
// "Regular"), or "weight N" (and " Italic") for a weight no word names.
std::string StyleName(WORD style);

// A face's name as PickFace takes it: the family, a colon and its style
// words ("DejaVu Sans:Bold Italic", "DejaVu Sans:Regular").
std::string FaceName(const TypefaceRecord &face);

// The imaging system's typeface list (slots 73 and 74).
std::vector<TypefaceRecord> ImagingFaces(const IMA_TABLE &ima);

// The index of the face the imaging system draws `request` in: the
// typeface manager's match for its name, style word and pitch and family,
// or its first face when none matches, as the imaging system takes it; -1
// when it lists no faces.
int MatchedFace(const TypeManager &types, const TypefaceRecord &request);

// What a job was asked to draw its text in.
struct AskedFace {
  std::string text;    // as the user wrote it
  std::string family;  // the name asked for
  std::string style;   // the style words asked for, "" for the family's regular face
  int weight = 0;      // 0: any
  bool italic = false;
  WORD pitchFamily = 0;  // 0: any
  bool known = true;     // false: a style word that is not one
};

// A FACE of the command line: a family, and its style after a colon.
AskedFace AskedOnCommandLine(const std::string &text);
// A device context's request: its name, weight, slant and pitch and family.
AskedFace AskedOfRequest(const TypefaceRecord &request);

// "no typeface FACE (zrhost fonts lists them)", with what becomes of a
// family whose name is longer than a face name holds.
std::string NoTypeface(const AskedFace &asked);

// One line on standard error when `drawn`, the face the typeface manager
// matched, is not the one asked for: no face of the name (or a style word
// that is not one), a family whose pitch and family the request does not
// have, or a style the family has no face of; each line names the face
// drawn instead.
void SayFaceDrawn(const char *job, const AskedFace &asked, const std::vector<TypefaceRecord> &faces,
                  const TypefaceRecord &drawn);

// The index in `faces` of the face a FACE of the command line is drawn in:
// the request of the face PickFace picks, as the typeface manager matches
// it, said when it is not the one asked for. -1 when no face has the name
// or a style word is not one (nothing said).
int FaceDrawnFor(const TypeManager &types, const std::vector<TypefaceRecord> &faces, const std::string &asked,
                 const char *job);

// Makes the face `asked` the one a device context's text is drawn in: its
// name, pitch and family, and its weight, italic and character-set bits in
// the text style (the other style bits stay). A name that matches no face
// is said on standard error with the face drawn instead, `fallback`'s (or
// the list's first face), as is a style the family lacks, with the face
// drawn: the one the typeface manager matches for the request set. False
// when the list is empty or a slot refuses.
bool UseFace(const IMA_TABLE &ima, IMA_ZDC zdc, const std::string &asked, const std::string &fallback, const char *job);

}  // namespace zrhost
