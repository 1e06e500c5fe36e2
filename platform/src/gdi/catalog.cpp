// The font catalogue: every TrueType face (a quadratic glyf table) that
// fontconfig knows, or that a test's fonts folder holds, described with
// the names and values Windows reports; font enumeration and the mapper.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

#include "gdi/fonts.h"
#include "gdi/textcache.h"
#include "internal.h"
#include "win/test.h"

namespace zrwin::gdi {
namespace {

// A font file of which no face is listed, and why.
struct PassedOver {
  std::string file, why;
};

struct Catalogue {
  FT_Library lib = nullptr;
  bool built = false;
  std::string folder;  // test control; empty: fontconfig
  std::vector<Face> faces;
  std::vector<PassedOver> passedOver;
};

Catalogue &C() {
  static Catalogue *c = new Catalogue;
  return *c;
}

// A name record of the Windows platform, English, as an ANSI caller gets
// it: in the ANSI code page (cp1252), '?' for a character it lacks (one
// for a pair of surrogates).
std::string WindowsName(FT_Face f, FT_UShort id) {
  std::string best;
  FT_UInt n = FT_Get_Sfnt_Name_Count(f);
  for (FT_UInt i = 0; i < n; ++i) {
    FT_SfntName nm;
    if (FT_Get_Sfnt_Name(f, i, &nm) != 0 || nm.name_id != id || nm.platform_id != TT_PLATFORM_MICROSOFT) continue;
    if (nm.language_id != 0x0409 && !best.empty()) continue;
    std::string s;
    for (FT_UInt k = 0; k + 1 < nm.string_len; k += 2) {
      const unsigned u = (nm.string[k] << 8) | nm.string[k + 1];
      const bool pair = u >= 0xD800 && u < 0xDC00 && k + 3 < nm.string_len && (nm.string[k + 2] & 0xFC) == 0xDC;
      if (pair) k += 2;
      const int code = pair ? -1 : AnsiCodeOf(u);
      s += static_cast<char>(code >= 0 ? code : '?');
    }
    best = s;
    if (nm.language_id == 0x0409) break;
  }
  return best;
}

BYTE FamilyNibble(const TT_OS2 *os2, bool fixed) {
  if (fixed) return FF_MODERN;
  if (os2 != nullptr) {
    const FT_Byte *p = os2->panose;
    if (p[0] == 2) {
      if (p[3] == 9) return FF_MODERN;
      if (p[1] >= 11 && p[1] <= 13) return FF_SWISS;
      if (p[1] >= 2 && p[1] <= 10) return FF_ROMAN;
    }
    if (p[0] == 3) return FF_SCRIPT;
    if (p[0] == 4 || p[0] == 5) return FF_DECORATIVE;
    int cls = (os2->sFamilyClass >> 8) & 0xFF;
    if (cls == 8) return FF_SWISS;
    if (cls >= 1 && cls <= 7) return FF_ROMAN;
    if (cls == 10) return FF_SCRIPT;
    if (cls == 12) return FF_DECORATIVE;
  }
  return FF_DONTCARE;
}

// Whether a file starts as a font file does: an sfnt version or a
// collection's tag.
bool StartsAsAFont(const std::string &path) {
  unsigned char head[4] = {};
  FILE *f = fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  const bool read = fread(head, 1, sizeof head, f) == sizeof head;
  fclose(f);
  static const unsigned char kTags[][4] = {
      {0, 1, 0, 0}, {'t', 'r', 'u', 'e'}, {'O', 'T', 'T', 'O'}, {'t', 't', 'c', 'f'}};
  for (const auto &tag : kTags)
    if (read && memcmp(head, tag, 4) == 0) return true;
  return false;
}

// Why a file FreeType does not open holds no face.
std::string WhyNotOpened(const std::string &path, FT_Error error) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size == 0) return "the file is empty";
  if (error == FT_Err_Cannot_Open_Resource) return "the file does not open";
  if (error == FT_Err_Unknown_File_Format && !StartsAsAFont(path)) return "the file is not a font";
  return "the file is truncated or damaged";
}

// Why a face FreeType opened is not one the catalogue lists; "" when it is.
std::string WhyNotListed(FT_Face f, const TT_OS2 *os2, const TT_HoriHeader *hhea, const std::string &family) {
  FT_ULong glyfLen = 0;
  if (!FT_IS_SFNT(f) || FT_Load_Sfnt_Table(f, TTAG_glyf, 0, nullptr, &glyfLen) != 0)
    return "it has no TrueType outlines";
  if (os2 == nullptr || hhea == nullptr) return "it lacks the OS/2 or hhea table";
  if (family.empty()) return "it has no family name";
  return "";
}

// Adds the faces of a font file; with `keep` false only looks at them. A
// file none of whose faces is listed is noted, with why, in the list of
// files passed over.
void AddFile(const std::string &path, bool keep = true) {
  Catalogue &c = C();
  FT_Face probe;
  if (FT_Error error = FT_New_Face(c.lib, path.c_str(), -1, &probe); error != 0) {
    c.passedOver.push_back({path, WhyNotOpened(path, error)});
    return;
  }
  FT_Long count = probe->num_faces;
  FT_Done_Face(probe);
  std::string why = "it holds no face";
  bool listed = false;
  for (FT_Long i = 0; i < count; ++i) {
    FT_Face f;
    if (FT_Error error = FT_New_Face(c.lib, path.c_str(), i, &f); error != 0) {
      why = WhyNotOpened(path, error);
      continue;
    }
    auto *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    auto *hhea = static_cast<TT_HoriHeader *>(FT_Get_Sfnt_Table(f, FT_SFNT_HHEA));
    auto *post = static_cast<TT_Postscript *>(FT_Get_Sfnt_Table(f, FT_SFNT_POST));
    Face face;
    face.family = WindowsName(f, TT_NAME_ID_FONT_FAMILY);
    const std::string notListed = WhyNotListed(f, os2, hhea, face.family);
    if (notListed.empty())
      listed = true;
    else
      why = notListed;
    if (!notListed.empty() || !keep) {
      FT_Done_Face(f);
      continue;
    }
    face.file = path;
    face.index = static_cast<int>(i);
    face.style = WindowsName(f, TT_NAME_ID_FONT_SUBFAMILY);
    face.fullName = WindowsName(f, TT_NAME_ID_FULL_NAME);
    face.weight = os2->usWeightClass;
    face.italic = (os2->fsSelection & 1) != 0;
    bool unicode = false, symbol = false;
    for (FT_Int k = 0; k < f->num_charmaps; ++k) {
      FT_CharMap m = f->charmaps[k];
      if (m->platform_id == TT_PLATFORM_MICROSOFT && m->encoding_id == TT_MS_ID_UNICODE_CS) unicode = true;
      if (m->platform_id == TT_PLATFORM_MICROSOFT && m->encoding_id == TT_MS_ID_SYMBOL_CS) symbol = true;
    }
    face.charSet = (symbol && !unicode) ? SYMBOL_CHARSET : ANSI_CHARSET;
    bool fixed = post != nullptr && post->isFixedPitch != 0;
    face.pitchAndFamily = static_cast<BYTE>((fixed ? FIXED_PITCH : VARIABLE_PITCH) | FamilyNibble(os2, fixed));
    face.upem = f->units_per_EM;
    face.winAscent = os2->usWinAscent;
    face.winDescent = os2->usWinDescent;
    face.avgWidth = os2->xAvgCharWidth;
    face.maxAdvance = hhea->advance_Width_Max;
    face.lineGap = hhea->Line_Gap;
    face.hheaAscender = hhea->Ascender;
    face.hheaDescender = hhea->Descender;
    face.ft = f;
    c.faces.push_back(std::move(face));
  }
  if (!listed) c.passedOver.push_back({path, why});
}

bool FontFileName(const std::filesystem::path &path) {
  std::string ext = Lower(path.extension().string());
  return ext == ".ttf" || ext == ".ttc" || ext == ".otf";
}

// The files in fontconfig's font folders named as font files that
// fontconfig lists none of: those it could not read. `listed` holds every
// file it lists, of any format.
std::vector<std::string> UnlistedFiles(FcConfig *config, const std::vector<std::string> &listed) {
  std::vector<std::string> unlisted;
  FcStrList *dirs = FcConfigGetFontDirs(config);
  if (dirs == nullptr) return unlisted;
  while (FcChar8 *dir = FcStrListNext(dirs)) {
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(reinterpret_cast<const char *>(dir), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
      if (!FontFileName(it->path()) || !it->is_regular_file(ec)) continue;
      std::string file = it->path().string();
      if (!std::binary_search(listed.begin(), listed.end(), file)) unlisted.push_back(file);
    }
  }
  FcStrListDone(dirs);
  return unlisted;
}

// The TrueType files fontconfig lists, and in `unlisted` the font files of
// its folders that it does not.
std::vector<std::string> FontconfigFiles(std::vector<std::string> *unlisted) {
  std::vector<std::string> files, all;
  FcConfig *config = FcInitLoadConfigAndFonts();
  if (config == nullptr) return files;
  FcPattern *pat = FcPatternCreate();
  FcObjectSet *os = FcObjectSetBuild(FC_FILE, FC_FONTFORMAT, nullptr);
  FcFontSet *set = FcFontList(config, pat, os);
  if (set != nullptr) {
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8 *file = nullptr, *format = nullptr;
      if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
      all.emplace_back(reinterpret_cast<const char *>(file));
      if (FcPatternGetString(set->fonts[i], FC_FONTFORMAT, 0, &format) == FcResultMatch &&
          strcmp(reinterpret_cast<const char *>(format), "TrueType") != 0)
        continue;
      files.emplace_back(reinterpret_cast<const char *>(file));
    }
    FcFontSetDestroy(set);
  }
  std::sort(all.begin(), all.end());
  *unlisted = UnlistedFiles(config, all);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  FcConfigDestroy(config);
  return files;
}

std::vector<std::string> FolderFiles(const std::string &folder) {
  std::vector<std::string> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    if (FontFileName(it->path())) files.push_back(it->path().string());
  }
  return files;
}

// Whether `name` is a face name another family holds already.
bool Taken(const std::vector<std::string> &taken, const std::string &name) {
  for (const std::string &t : taken)
    if (EqualNoCase(t, name)) return true;
  return false;
}

// Gives each family the name a LOGFONT holds, 31 characters at most, so
// that enumeration lists each family once and its name reaches it. A family
// whose name fits keeps it. A longer one is known by its first 31
// characters (FaceNameKey); where another family has that name already,
// by its first 29 and "~2" ("~3", ...: a name no other family has), as a
// long file name is known in a short one. Families that fit are named
// first, then the longer ones in the order of their names, so no name
// hangs on the order of the files or on which families a folder holds
// beside the ones sharing the first 31 characters.
void NameFamilies(std::vector<Face> &faces) {
  std::vector<std::string> families;
  for (const Face &f : faces)
    if (std::find(families.begin(), families.end(), f.family) == families.end()) families.push_back(f.family);
  std::stable_sort(families.begin(), families.end(), [](const std::string &a, const std::string &b) {
    const bool fitsA = a.size() < LF_FACESIZE, fitsB = b.size() < LF_FACESIZE;
    return fitsA != fitsB ? fitsA : a < b;
  });
  std::vector<std::string> names;
  for (const std::string &family : families) {
    std::string name = FaceNameKey(family.c_str());
    for (int n = 2; Taken(names, name); ++n) {
      const std::string suffix = "~" + std::to_string(n);
      name = FaceNameKey(family.substr(0, LF_FACESIZE - 1 - suffix.size()).c_str()) + suffix;
    }
    names.push_back(name);
  }
  for (Face &f : faces) f.faceName = names[std::find(families.begin(), families.end(), f.family) - families.begin()];
}

void Build() {
  Catalogue &c = C();
  if (c.built) return;
  c.built = true;
  if (c.lib == nullptr && FT_Init_FreeType(&c.lib) != 0) {
    c.lib = nullptr;
    return;
  }
  std::vector<std::string> unlisted;
  std::vector<std::string> files = c.folder.empty() ? FontconfigFiles(&unlisted) : FolderFiles(c.folder);
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  for (const std::string &f : files) AddFile(f);
  // What fontconfig left out is looked at for why, never listed: it may
  // have been left out on purpose.
  std::sort(unlisted.begin(), unlisted.end());
  unlisted.erase(std::unique(unlisted.begin(), unlisted.end()), unlisted.end());
  for (const std::string &f : unlisted) AddFile(f, false);
  NameFamilies(c.faces);
}

// The mapper's last answer: every drawing and measuring call maps its DC's
// font again, nearly always the font it mapped last.
struct LastMapping {
  bool valid = false;
  char name[LF_FACESIZE];
  LONG weight;
  BYTE italic, pitchAndFamily;
  const Face *face;
};
LastMapping &LastMapped() {
  static LastMapping *last = new LastMapping;
  return *last;
}

void Clear() {
  Catalogue &c = C();
  ForgetLastGlyph();  // they name faces of this catalogue
  ForgetSizedFont();
  ForgetKeptText();
  LastMapped().valid = false;
  for (Face &f : c.faces) FT_Done_Face(f.ft);
  c.faces.clear();
  c.passedOver.clear();
  c.built = false;
}

}  // namespace

std::string FaceNameKey(const char *name) {
  std::string key(name, strnlen(name, LF_FACESIZE - 1));
  key.erase(key.find_last_not_of(' ') + 1);
  return key;
}

FT_Library FtLibrary() {
  Build();
  return C().lib;
}

const std::vector<Face> &Faces() {
  Build();
  return C().faces;
}

const Face *MapFontAfresh(const LOGFONT &lf);

const Face *MapFont(const LOGFONT &lf) {
  LastMapping &last = LastMapped();
  if (last.valid && last.weight == lf.lfWeight && last.italic == lf.lfItalic &&
      last.pitchAndFamily == lf.lfPitchAndFamily && strncmp(last.name, lf.lfFaceName, LF_FACESIZE) == 0)
    return last.face;
  const Face *face = MapFontAfresh(lf);
  if (face == nullptr) return nullptr;  // the catalogue may still be built
  strncpy(last.name, lf.lfFaceName, LF_FACESIZE);
  last.weight = lf.lfWeight;
  last.italic = lf.lfItalic;
  last.pitchAndFamily = lf.lfPitchAndFamily;
  last.face = face;
  last.valid = true;
  return face;
}

const Face *MapFontAfresh(const LOGFONT &lf) {
  const std::vector<Face> &faces = Faces();
  if (faces.empty()) return nullptr;
  const std::string name = FaceNameKey(lf.lfFaceName);
  std::vector<const Face *> cands;
  for (const Face &f : faces)
    if (EqualNoCase(f.faceName, name)) cands.push_back(&f);
  if (cands.empty()) {
    // No such family: the first family of the asked pitch and family, else
    // the first of the same pitch, else the first sans-serif face.
    BYTE pitch = lf.lfPitchAndFamily & 3, fam = lf.lfPitchAndFamily & 0xF0;
    std::string pick;
    for (int pass = 0; pass < 4 && pick.empty(); ++pass)
      for (const Face &f : faces) {
        BYTE fp = f.pitchAndFamily & 3, ff = f.pitchAndFamily & 0xF0;
        bool ok = pass == 0   ? (fam != 0 && ff == fam && (pitch == 0 || fp == pitch))
                  : pass == 1 ? (pitch == FIXED_PITCH && fp == FIXED_PITCH)
                  : pass == 2 ? (ff == FF_SWISS && fp == VARIABLE_PITCH)
                              : true;
        if (ok) {
          pick = f.faceName;
          break;
        }
      }
    for (const Face &f : faces)
      if (f.faceName == pick) cands.push_back(&f);
  }
  int want = lf.lfWeight == 0 ? FW_NORMAL : static_cast<int>(lf.lfWeight);
  bool italic = lf.lfItalic != 0;
  const Face *best = nullptr;
  int bestScore = 1 << 30;
  for (const Face *f : cands) {
    int score = std::abs(f->weight - want) + (f->italic != italic ? 10000 : 0);
    if (score < bestScore) {
      bestScore = score;
      best = f;
    }
  }
  return best;
}

void ResetFonts() {
  Catalogue &c = C();
  if (!c.folder.empty()) {
    c.folder.clear();
    Clear();
  }
}

// The LOGFONT and metrics of a face as enumeration gives them: sizes in
// font units at the em, as a TrueType font is enumerated.
void EnumRecords(const Face &f, ENUMLOGFONT &elf, NEWTEXTMETRIC &ntm) {
  memset(&elf, 0, sizeof elf);
  memset(&ntm, 0, sizeof ntm);
  LOGFONT &lf = elf.elfLogFont;
  lf.lfHeight = f.winAscent + f.winDescent;
  lf.lfWidth = f.avgWidth;
  lf.lfWeight = f.weight;
  lf.lfItalic = f.italic;
  lf.lfCharSet = f.charSet;
  lf.lfOutPrecision = OUT_STROKE_PRECIS;
  lf.lfClipPrecision = CLIP_STROKE_PRECIS;
  lf.lfQuality = DRAFT_QUALITY;
  lf.lfPitchAndFamily = f.pitchAndFamily;
  snprintf(lf.lfFaceName, LF_FACESIZE, "%s", f.faceName.c_str());
  snprintf(reinterpret_cast<char *>(elf.elfFullName), LF_FULLFACESIZE, "%s", f.fullName.c_str());
  snprintf(reinterpret_cast<char *>(elf.elfStyle), LF_FACESIZE, "%s", f.style.c_str());
  ntm.tmHeight = f.winAscent + f.winDescent;
  ntm.tmAscent = f.winAscent;
  ntm.tmDescent = f.winDescent;
  ntm.tmInternalLeading = ntm.tmHeight - f.upem;
  int typoHeight = f.hheaAscender - f.hheaDescender;
  ntm.tmExternalLeading = std::max(0, f.lineGap - (ntm.tmHeight - typoHeight));
  ntm.tmAveCharWidth = f.avgWidth;
  ntm.tmMaxCharWidth = f.maxAdvance;
  ntm.tmWeight = f.weight;
  ntm.tmDigitizedAspectX = ntm.tmDigitizedAspectY = 96;
  ntm.tmFirstChar = 0x1E;
  ntm.tmLastChar = 0xFF;
  ntm.tmDefaultChar = 0x1F;
  ntm.tmBreakChar = 0x20;
  ntm.tmItalic = f.italic;
  ntm.tmPitchAndFamily =
      static_cast<BYTE>((f.pitchAndFamily & 0xF0) | 0x06 | ((f.pitchAndFamily & 3) == FIXED_PITCH ? 0 : 1));
  ntm.tmCharSet = f.charSet;
  ntm.ntmFlags = (f.italic ? NTM_ITALIC : 0) | (f.weight >= FW_BOLD ? NTM_BOLD : 0) |
                 (!f.italic && f.weight < FW_BOLD ? NTM_REGULAR : 0);
  ntm.ntmSizeEM = static_cast<UINT>(f.upem);
  ntm.ntmCellHeight = static_cast<UINT>(f.winAscent + f.winDescent);
  ntm.ntmAvgWidth = static_cast<UINT>(f.avgWidth);
}

}  // namespace zrwin::gdi

using namespace zrwin;
using namespace zrwin::gdi;

extern "C" {

void ZrTestSetFontDirectory(const char *path) {
  Catalogue &c = C();
  std::string p = path != nullptr ? path : "";
  if (p == c.folder && c.built) return;
  c.folder = p;
  Clear();
}

int WINAPI EnumFontFamilies(HDC dc, LPCSTR family, FONTENUMPROC proc, LPARAM data) {
  if (AsDc(dc) == nullptr || proc == nullptr) return 0;
  // A family is asked for by its face name, as the mapper takes a name.
  const std::string asked = family != nullptr ? FaceNameKey(family) : "";
  std::vector<std::string> seen;
  int result = 1;
  for (const Face &f : Faces()) {
    if (family != nullptr) {
      if (!EqualNoCase(f.faceName, asked)) continue;
    } else {
      if (std::find(seen.begin(), seen.end(), f.faceName) != seen.end()) continue;
      seen.push_back(f.faceName);
    }
    ENUMLOGFONT elf;
    NEWTEXTMETRIC ntm;
    EnumRecords(f, elf, ntm);
    result = proc(&elf.elfLogFont, reinterpret_cast<const TEXTMETRIC *>(&ntm), TRUETYPE_FONTTYPE, data);
    if (result == 0) break;
  }
  return result;
}

int WINAPI EnumFonts(HDC dc, LPCSTR face, FONTENUMPROC proc, LPARAM data) {
  return EnumFontFamilies(dc, face, proc, data);
}

BOOL ZrFontFilePassedOver(int index, char *file, int fileSize, char *why, int whySize) {
  Build();
  const std::vector<PassedOver> &passed = C().passedOver;
  if (index < 0 || static_cast<size_t>(index) >= passed.size()) return FALSE;
  if (file != nullptr && fileSize > 0) snprintf(file, static_cast<size_t>(fileSize), "%s", passed[index].file.c_str());
  if (why != nullptr && whySize > 0) snprintf(why, static_cast<size_t>(whySize), "%s", passed[index].why.c_str());
  return TRUE;
}

}  // extern "C"
