// The face a user names, found in a typeface list and set on a device context.

#include "faces.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <sstream>

namespace zrhost {
namespace {

struct StyleWord {
  const char *text;
  int weight;  // 0: not a weight
  bool italic;
};

constexpr StyleWord kStyleWords[] = {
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

// What a name asks for: a family and the weight and slant of one of its
// faces.
struct Asked {
  std::string family;
  std::string style;  // the words after a colon, or ""
  int weight = ZRT_WEIGHT_NORMAL;
  bool italic = false;
};

// The name read into `out`; false when a style word is not one.
bool ReadAsked(const std::string &asked, Asked *out) {
  size_t colon = asked.rfind(':');
  out->family = Trimmed(colon == std::string::npos ? asked : asked.substr(0, colon));
  if (colon == std::string::npos) return true;
  out->style = Trimmed(asked.substr(colon + 1));
  std::istringstream words(asked.substr(colon + 1));
  std::string word;
  while (words >> word) {
    const StyleWord *known = nullptr;
    for (const StyleWord &w : kStyleWords)
      if (strcasecmp(w.text, word.c_str()) == 0) known = &w;
    if (known == nullptr) return false;
    if (known->weight) out->weight = known->weight;
    out->italic = out->italic || known->italic;
  }
  return true;
}

int Distance(const TypefaceRecord &f, const Asked &a) {
  return abs((f.style & ZRT_WEIGHTMASK) - a.weight) + (((f.style & ZRT_ITALIC) != 0) != a.italic ? 20 : 0);
}

// The nearest face of the family, or -1.
int Nearest(const std::vector<TypefaceRecord> &faces, const Asked &a) {
  int best = -1, bestDistance = 0;
  for (size_t i = 0; i < faces.size(); ++i) {
    const TypefaceRecord &f = faces[i];
    if (a.family.size() >= sizeof f.name || strncasecmp(f.name, a.family.c_str(), sizeof f.name) != 0) continue;
    const int distance = Distance(f, a);
    if (best < 0 || distance < bestDistance) best = static_cast<int>(i), bestDistance = distance;
  }
  return best;
}

}  // namespace

int PickFace(const std::vector<TypefaceRecord> &faces, const std::string &asked) {
  Asked a;
  return ReadAsked(asked, &a) ? Nearest(faces, a) : -1;
}

int PickFaceSaying(const std::vector<TypefaceRecord> &faces, const std::string &asked, const char *job) {
  Asked a;
  if (!ReadAsked(asked, &a)) return -1;
  const int index = Nearest(faces, a);
  if (index >= 0 && !a.style.empty() && Distance(faces[index], a) != 0)
    fprintf(stderr, "zrhost %s: %s has no %s face (zrhost fonts lists them); drawing %s instead\n", job,
            faces[index].name, a.style.c_str(), FaceName(faces[index]).c_str());
  return index;
}

std::string FaceName(const TypefaceRecord &face) {
  const int weight = face.style & ZRT_WEIGHTMASK;
  std::string style;
  for (const StyleWord &w : kStyleWords)
    if (weight != ZRT_WEIGHT_NORMAL && w.weight == weight && style.empty()) style = w.text;
  if (face.style & ZRT_ITALIC) style += style.empty() ? "Italic" : " Italic";
  if (style.empty()) style = "Regular";
  return std::string(face.name, strnlen(face.name, sizeof face.name)) + ":" + style;
}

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

bool UseFace(const IMA_TABLE &ima, IMA_ZDC zdc, const std::string &asked, const std::string &fallback,
             const char *job) {
  const std::vector<TypefaceRecord> faces = ImagingFaces(ima);
  if (faces.empty()) {
    fprintf(stderr, "zrhost %s: the imaging system lists no typefaces\n", job);
    return false;
  }
  int index = PickFaceSaying(faces, asked, job);
  if (index < 0) {
    index = std::max(0, PickFace(faces, fallback));
    fprintf(stderr, "zrhost %s: no typeface %s (zrhost fonts lists them); drawing %s instead\n", job, asked.c_str(),
            faces[index].name);
  }
  const TypefaceRecord &f = faces[index];
  const WORD style = static_cast<WORD>((ima.getTextStyle(zdc) & ~kFaceStyleBits) | (f.style & kFaceStyleBits));
  if (ima.setFaceName(zdc, f.name) != 1 || ima.setPitchFamily(zdc, f.pitchFamily) != 1 ||
      ima.setTextStyle(zdc, style) != 1) {
    fprintf(stderr, "zrhost %s: the face %s is refused\n", job, f.name);
    return false;
  }
  return true;
}

}  // namespace zrhost
