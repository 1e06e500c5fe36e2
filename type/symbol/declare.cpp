// Parsing the symbol engine's face declarations.

#include "declare.h"

#include <string.h>

#include <string>
#include <string_view>

#include "zrtype.h"

namespace {

struct Word {
  const char *text;
  WORD value;
};

// In the order they are looked for: "SemiBold" and "ExtraBold" before
// "Bold", "ExtraLight" before "Light".
constexpr Word kWeights[] = {
    {"Heavy", ZRT_WEIGHT_HEAVY},
    {"ExtraBold", ZRT_WEIGHT_EXTRABOLD},
    {"SemiBold", ZRT_WEIGHT_SEMIBOLD},
    {"Bold", ZRT_WEIGHT_BOLD},
    {"Medium", ZRT_WEIGHT_MEDIUM},
    {"Normal", ZRT_WEIGHT_NORMAL},
    {"ExtraLight", ZRT_WEIGHT_EXTRALIGHT},
    {"Light", ZRT_WEIGHT_LIGHT},
    {"Thin", ZRT_WEIGHT_THIN},
};
constexpr Word kStyleBits[] = {{"Italic", ZRT_ITALIC}, {"Underline", ZRT_UNDERLINE}, {"StrikeOut", ZRT_STRIKEOUT}};
constexpr Word kFamilies[] = {
    {"X", ZRT_FAMILY_ANY},    {"R", ZRT_FAMILY_ROMAN},  {"S", ZRT_FAMILY_SWISS},
    {"M", ZRT_FAMILY_MODERN}, {"C", ZRT_FAMILY_SCRIPT}, {"D", ZRT_FAMILY_DECORATIVE},
};
constexpr Word kPitches[] = {{"X", ZRT_PITCH_DEFAULT}, {"F", ZRT_PITCH_FIXED}, {"V", ZRT_PITCH_VARIABLE}};
constexpr Word kCharsets[] = {
    {"X", 0}, {"A", ZRT_CHARSET_ANSI}, {"S", ZRT_CHARSET_SYMBOL}, {"J", ZRT_CHARSET_SHIFTJIS}, {"O", ZRT_CHARSET_OEM},
};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

WORD StyleOf(std::string_view words) {
  WORD weight = ZRT_WEIGHT_NORMAL;
  for (const Word &w : kWeights) {
    if (words.find(w.text) != std::string_view::npos) {
      weight = w.value;
      break;
    }
  }
  WORD bits = 0;
  for (const Word &w : kStyleBits)
    if (words.find(w.text) != std::string_view::npos) bits |= w.value;
  return static_cast<WORD>(weight | bits);
}

// The pitch and character-set fields name one value each; any other text
// gives the first.
WORD Exact(std::string_view field, const Word *words, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (field == words[i].text) return words[i].value;
  return words[0].value;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

const char *FileNamePartOf(const char *path) {
  const char *part = path;
  for (const char *p = path; *p; ++p)
    if (IsSeparator(*p) || *p == ':') part = p + 1;
  return part;
}

bool ParseTypefaceLine(const char *key, const char *value, const char *symbolPath, const char *extension,
                       FaceDeclaration *face) {
  if (key == nullptr || value == nullptr) return false;
  std::string_view k = key;
  size_t colon = k.find(':');
  std::string_view name = k.substr(0, colon);
  if (name.empty() || name.size() >= kFaceNameSize) return false;
  std::string_view words;
  if (colon != std::string_view::npos) {
    words = k.substr(colon + 1);
    words = words.substr(0, words.find(':'));
  }

  std::string_view rest = value;
  size_t semi = rest.find(';');
  std::string_view file = Trim(rest.substr(0, semi));
  if (file.empty() || file.size() >= kFacePathSize) return false;
  std::string path(file);
  if (strchr(FileNamePartOf(path.c_str()), '.') == nullptr) path += std::string(".") + (extension ? extension : "");
  bool hasFolder = false;
  for (char c : file) hasFolder = hasFolder || IsSeparator(c);
  if (!hasFolder && symbolPath) path = symbolPath + path;
  if (path.size() >= kFacePathSize) return false;

  WORD pitchFamily = ZRT_FAMILY_SWISS | ZRT_PITCH_VARIABLE;
  WORD charset = ZRT_CHARSET_ANSI;
  if (semi != std::string_view::npos) {
    rest = rest.substr(semi + 1);
    size_t end = rest.find(';');
    std::string_view family = Trim(rest.substr(0, end));
    pitchFamily = ZRT_FAMILY_ANY | ZRT_PITCH_VARIABLE;
    for (const Word &w : kFamilies) {
      if (family.find(w.text) != std::string_view::npos) {
        pitchFamily = static_cast<WORD>(w.value | ZRT_PITCH_VARIABLE);
        break;
      }
    }
    if (end != std::string_view::npos) {
      rest = rest.substr(end + 1);
      end = rest.find(';');
      WORD pitch = Exact(Trim(rest.substr(0, end)), kPitches, 3);
      pitchFamily = static_cast<WORD>((pitchFamily & ZRT_FAMILYMASK) | pitch);
      if (end != std::string_view::npos) {
        rest = rest.substr(end + 1);
        charset = Exact(Trim(rest.substr(0, rest.find(';'))), kCharsets, 5);
      }
    }
  }

  memset(face, 0, sizeof *face);
  memcpy(face->name, name.data(), name.size());
  memcpy(face->path, path.c_str(), path.size());
  face->style = static_cast<WORD>(StyleOf(words) | charset | ZRT_OUTLINES | ZRT_STROKED);
  face->pitchFamily = pitchFamily;
  return true;
}
