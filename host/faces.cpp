// The face a user names, found in a typeface list and set on a device
// context, and the face a text is drawn in, as the typeface manager
// matches it.

#include "faces.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <sstream>

#include "codepage.h"

namespace zrhost {
namespace {

struct StyleWord {
  const char *text;
  int weight;  // 0: not a weight
  bool italic;
};

// The first word of each weight names it in a face's name.
constexpr StyleWord kStyles[] = {
    {"Thin", ZRT_WEIGHT_THIN, false},
    {"ExtraLight", ZRT_WEIGHT_EXTRALIGHT, false},
    {"Light", ZRT_WEIGHT_LIGHT, false},
    {"Regular", ZRT_WEIGHT_NORMAL, false},
    {"Normal", ZRT_WEIGHT_NORMAL, false},
    {"Book", ZRT_WEIGHT_NORMAL, false},
    {"Medium", ZRT_WEIGHT_MEDIUM, false},
    {"SemiBold", ZRT_WEIGHT_SEMIBOLD, false},
    {"Bold", ZRT_WEIGHT_BOLD, false},
    {"ExtraBold", ZRT_WEIGHT_EXTRABOLD, false},
    {"Heavy", ZRT_WEIGHT_HEAVY, false},
    {"Black", ZRT_WEIGHT_HEAVY, false},
    {"Italic", 0, true},
    {"Oblique", 0, true},
};

constexpr WORD kFaceStyleBits = ZRT_WEIGHTMASK | ZRT_ITALIC | 0x0700;  // weight, italic, character set

std::string Trimmed(const std::string &s) {
  size_t first = s.find_first_not_of(" \t"), last = s.find_last_not_of(" \t");
  return first == std::string::npos ? "" : s.substr(first, last - first + 1);
}

std::string Name(const TypefaceRecord &f) { return std::string(f.name, strnlen(f.name, sizeof f.name)); }

bool Named(const TypefaceRecord &f, const std::string &family) {
  return family.size() < sizeof f.name && strncasecmp(f.name, family.c_str(), sizeof f.name) == 0;
}

int Weight(const TypefaceRecord &f) { return f.style & ZRT_WEIGHTMASK; }
bool Italic(const TypefaceRecord &f) { return (f.style & ZRT_ITALIC) != 0; }

int Distance(const TypefaceRecord &f, const AskedFace &a) {
  return abs(Weight(f) - a.weight) + (Italic(f) != a.italic ? 20 : 0);
}

// The nearest face of the family, or -1.
int Nearest(const std::vector<TypefaceRecord> &faces, const AskedFace &a) {
  int best = -1, bestDistance = 0;
  for (size_t i = 0; i < faces.size(); ++i) {
    if (!Named(faces[i], a.family)) continue;
    const int distance = Distance(faces[i], a);
    if (best < 0 || distance < bestDistance) best = static_cast<int>(i), bestDistance = distance;
  }
  return best;
}

// Whether a face's pitch and family word takes the points of a request's:
// each of its pitch and family parts is not asked for, or the same.
bool PitchFamilyFits(WORD asked, WORD face) {
  return ((asked & 0x03) == 0 || (asked & 0x03) == (face & 0x03)) &&
         ((asked & 0xF0) == 0 || (asked & 0xF0) == (face & 0xF0));
}

// The request a device context holds.
TypefaceRecord RequestOf(const IMA_TABLE &ima, IMA_ZDC zdc) {
  TypefaceRecord request{};
  ima.getFaceName(zdc, request.name);
  request.style = static_cast<WORD>(ima.getTextStyle(zdc));
  request.pitchFamily = static_cast<WORD>(ima.getPitchFamily(zdc));
  return request;
}

}  // namespace

int PickFace(const std::vector<TypefaceRecord> &faces, const std::string &asked) {
  const AskedFace a = AskedOnCommandLine(asked);
  return a.known ? Nearest(faces, a) : -1;
}

std::string StyleName(WORD style) {
  const int weight = style & ZRT_WEIGHTMASK;
  std::string name;
  for (const StyleWord &w : kStyles)
    if (w.weight != 0 && w.weight == weight && name.empty()) name = w.text;
  if (name.empty()) name = "weight " + std::to_string(weight);
  if (!(style & ZRT_ITALIC)) return name;
  return weight == ZRT_WEIGHT_NORMAL ? "Italic" : name + " Italic";
}

std::string FaceName(const TypefaceRecord &face) { return Name(face) + ":" + StyleName(face.style); }

std::vector<TypefaceRecord> ImagingFaces(const IMA_TABLE &ima) {
  std::vector<TypefaceRecord> faces;
  const int count = ima.getFaceCount();
  for (int i = 0; i < count; ++i) {
    TypefaceRecord f{};
    if (ima.getFace(i, &f) != 1) break;
    faces.push_back(f);
  }
  return faces;
}

int MatchedFace(const TypeManager &types, const TypefaceRecord &request) {
  const WORD match = types.t().matchTypeface(types.instance(), &request);
  if (match != ZRT_NOMATCH) return match;
  return types.t().getTypefaces(types.instance(), nullptr) != 0 ? 0 : -1;
}

AskedFace AskedOnCommandLine(const std::string &text) {
  AskedFace a;
  a.text = text;
  a.weight = ZRT_WEIGHT_NORMAL;
  const size_t colon = text.rfind(':');
  a.family = Trimmed(colon == std::string::npos ? text : text.substr(0, colon));
  if (colon == std::string::npos) return a;
  a.style = Trimmed(text.substr(colon + 1));
  std::istringstream words(a.style);
  std::string word;
  while (words >> word) {
    const StyleWord *known = nullptr;
    for (const StyleWord &w : kStyles)
      if (strcasecmp(w.text, word.c_str()) == 0) known = &w;
    if (known == nullptr) {
      a.known = false;
      return a;
    }
    if (known->weight) a.weight = known->weight;
    a.italic = a.italic || known->italic;
  }
  return a;
}

AskedFace AskedOfRequest(const TypefaceRecord &request) {
  AskedFace a;
  a.text = a.family = Name(request);
  a.weight = Weight(request);
  a.italic = Italic(request);
  a.style = StyleName(static_cast<WORD>((a.weight ? a.weight : ZRT_WEIGHT_NORMAL) | (request.style & ZRT_ITALIC)));
  a.pitchFamily = request.pitchFamily;
  return a;
}

std::string NoTypeface(const AskedFace &asked) {
  std::string said = "no typeface " + UserText(asked.text) + " (zrhost fonts lists them";
  // A family's own name is longer than a face name can hold: its face name
  // is not guessed from it, as two such families may share their start.
  if (asked.family.size() >= sizeof(TypefaceRecord{}.name))
    said +=
        "; a face name holds 31 characters, and a longer family is listed under its first 31, or its first 29 "
        "and ~2 where another family begins with the same 31";
  return said + ")";
}

void SayFaceDrawn(const char *job, const AskedFace &asked, const std::vector<TypefaceRecord> &faces,
                  const TypefaceRecord &drawn) {
  // Names are printed in the user's codeset.
  const std::string instead = "drawing " + UserText(FaceName(drawn)) + " instead";
  if (!asked.known || !Named(drawn, asked.family)) {
    const int named = asked.known ? Nearest(faces, asked) : -1;
    if (named < 0) {
      fprintf(stderr, "zrhost %s: %s; %s\n", job, NoTypeface(asked).c_str(), instead.c_str());
    } else if (!PitchFamilyFits(asked.pitchFamily, faces[named].pitchFamily)) {
      // Only a draw script sets a pitch and family of its own.
      fprintf(stderr, "zrhost %s: %s has pitch and family 0x%02X, not 0x%02X: %s (SetPitchFamily %u draws it)\n", job,
              UserText(Name(faces[named])).c_str(), faces[named].pitchFamily, asked.pitchFamily, instead.c_str(),
              faces[named].pitchFamily);
    } else {
      fprintf(stderr, "zrhost %s: no face of %s matches the style asked for (zrhost fonts lists them); %s\n", job,
              UserText(Name(faces[named])).c_str(), instead.c_str());
    }
    return;
  }
  if (asked.style.empty()) return;
  if ((asked.weight != 0 && Weight(drawn) != asked.weight) || Italic(drawn) != asked.italic)
    fprintf(stderr, "zrhost %s: %s has no %s face (zrhost fonts lists them); %s\n", job, UserText(Name(drawn)).c_str(),
            UserText(asked.style).c_str(), instead.c_str());
}

int FaceDrawnFor(const TypeManager &types, const std::vector<TypefaceRecord> &faces, const std::string &asked,
                 const char *job) {
  const AskedFace a = AskedOnCommandLine(asked);
  const int picked = a.known ? Nearest(faces, a) : -1;
  if (picked < 0) return -1;
  const int drawn = MatchedFace(types, faces[picked]);
  if (drawn < 0 || static_cast<size_t>(drawn) >= faces.size()) return -1;
  SayFaceDrawn(job, a, faces, faces[drawn]);
  return drawn;
}

bool UseFace(const IMA_TABLE &ima, IMA_ZDC zdc, const std::string &asked, const std::string &fallback,
             const char *job) {
  const std::vector<TypefaceRecord> faces = ImagingFaces(ima);
  if (faces.empty()) {
    fprintf(stderr, "zrhost %s: the imaging system lists no typefaces\n", job);
    return false;
  }
  int index = PickFace(faces, asked);
  if (index < 0) index = std::max(0, PickFace(faces, fallback));
  const TypefaceRecord &f = faces[index];
  const WORD style = static_cast<WORD>((ima.getTextStyle(zdc) & ~kFaceStyleBits) | (f.style & kFaceStyleBits));
  if (ima.setFaceName(zdc, f.name) != 1 || ima.setPitchFamily(zdc, f.pitchFamily) != 1 ||
      ima.setTextStyle(zdc, style) != 1) {
    fprintf(stderr, "zrhost %s: the face %s is refused\n", job, UserText(f.name, sizeof f.name).c_str());
    return false;
  }
  TypeManager types;
  if (!types.Open()) return false;
  const int drawn = MatchedFace(types, RequestOf(ima, zdc));
  if (drawn >= 0 && static_cast<size_t>(drawn) < faces.size())
    SayFaceDrawn(job, AskedOnCommandLine(asked), faces, faces[drawn]);
  return true;
}

}  // namespace zrhost
