// zrhost import: runs the graphics import filter that the host's profile
// names for a file's extension, as a host application would, and prints
// every drawing record it receives, one line each.
//
// The filters are listed in section "ZR Graphics Import Filters" of the
// host's profile (zrhost.ini in the Windows directory): each key names a
// filter, its value holds the library file and the extension it reads,
// separated by ';' ("Drawing Text=ZRITXT32.DLL;ZRT"); --filter names the
// library in place of the list.

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "codepage.h"
#include "host.h"
#include "output.h"
#include "picture.h"
#include "recordexport.h"
#include "win/test.h"
#include "zri.h"

namespace zrhost {
namespace {

const char kSection[] = "ZR Graphics Import Filters";
constexpr int kPictureSize = 800;  // pixels of the picture's longer side

struct Filter {
  std::string name;
  std::string library;
};

// The first filter of the profile's list that reads the extension; else
// false, with the extensions the list's filters read in `taken`.
bool FindFilter(const std::string &extension, Filter *out, std::string *taken) {
  const char *profile = HostCaller().profilePath;
  std::string keys(8192, '\0');
  DWORD n = GetPrivateProfileString(kSection, nullptr, "", keys.data(), static_cast<DWORD>(keys.size()), profile);
  for (const char *key = keys.data(); key < keys.data() + n && *key; key += strlen(key) + 1) {
    char value[300];
    GetPrivateProfileString(kSection, key, "", value, sizeof value, profile);
    const char *semicolon = strchr(value, ';');
    if (semicolon == nullptr) continue;
    std::string library(value, static_cast<size_t>(semicolon - value));
    if (!library.empty() && strcasecmp(semicolon + 1, extension.c_str()) == 0) {
      *out = Filter{key, library};
      return true;
    }
    if (!library.empty() && semicolon[1]) *taken += (taken->empty() ? "." : ", .") + std::string(semicolon + 1);
  }
  return false;
}

void PrintLine(const LineAttr &l) {
  printf(" line=%u,%u,%u style=%d width=%g", l.color.red, l.color.green, l.color.blue, static_cast<int>(l.style),
         l.width);
  int n = LineAttrDashCount(&l);
  for (int i = 0; i < n; ++i) printf("%s%g", i ? "," : " dashes=", static_cast<double>(l.dashes[i]));
}

void PrintFill(const FillAttr &f) {
  printf(" fill=%u,%u,%u kind=%u", f.fill.red, f.fill.green, f.fill.blue, static_cast<unsigned>(f.kind));
}

void PrintPoints(const double *points, DWORD count) {
  for (DWORD i = 0; points && i < count; ++i) printf(" (%g,%g)", points[2 * i], points[2 * i + 1]);
}

const char *TypeName(DWORD type) {
  switch (type) {
    case ZRI_BEGIN:
      return "begin";
    case ZRI_POLYLINE:
      return "polyline";
    case ZRI_POLYGONSET:
      return "polygons";
    case ZRI_TEXT:
      return "text";
    case ZRI_ELLIPSE:
      return "ellipse";
    case ZRI_ARC:
      return "arc";
    case ZRI_BITMAP:
      return "bitmap";
    case ZRI_PIE:
      return "pie";
    case ZRI_CHORD:
      return "chord";
    case ZRI_RECTANGLE:
      return "rectangle";
    case ZRI_ROUNDRECT:
      return "roundrect";
    case ZRI_END:
      return "end";
    default:
      return nullptr;
  }
}

// The picture the records go into as well, with --picture.
RecordPicture *gPicture = nullptr;

// With --bitmaps, the folder that gets each bitmap record's DIB as PNG
// (bitmap-1.png, bitmap-2.png, ...), what its files may not be, and how
// many were written or failed.
const std::string *gBitmapFolder = nullptr;
OutputRules gBitmapRules;
int gBitmapsWritten = 0;
int gBitmapsFailed = 0;

// The DIB of a record as a PNG file. The record's header was checked by
// the filter against its block; the table and the bits follow it. False
// with why in `cause` when no bitmap is made of it (a failed write says
// why through the platform).
bool SaveDibPng(const BYTE *dib, const std::string &path, std::string *cause) {
  BITMAPINFOHEADER h;
  memcpy(&h, dib, sizeof h);
  if (h.biSize < sizeof h || h.biWidth <= 0 || h.biHeight == 0 || h.biBitCount == 0) {
    *cause = "the record's bitmap has no picture";
    return false;
  }
  DWORD colours = h.biClrUsed ? h.biClrUsed : h.biBitCount <= 8 ? 1u << h.biBitCount : 0;
  DWORD masks = h.biCompression == BI_BITFIELDS && h.biSize == sizeof h ? 12 : 0;
  const BYTE *bits = dib + h.biSize + masks + colours * 4;
  HBITMAP bitmap =
      CreateDIBitmap(nullptr, &h, CBM_INIT, bits, reinterpret_cast<const BITMAPINFO *>(dib), DIB_RGB_COLORS);
  if (bitmap == nullptr) {
    const int64_t rows = h.biHeight < 0 ? -int64_t{h.biHeight} : h.biHeight, most = int64_t{1} << 26;
    *cause = "no bitmap of " + std::to_string(h.biWidth) + " x " + std::to_string(rows) + " pixels can be made" +
             (h.biWidth * rows > most ? ": a bitmap holds " + std::to_string(most) + " pixels at most" : "");
    return false;
  }
  bool ok = ZrSaveBitmapPng(bitmap, path.c_str());
  DeleteObject(bitmap);
  return ok;
}

// One line a record: its type, its source position and its fields.
int WINAPI PrintRecord(const ZRI_RECORD *record, ULONG_PTR) {
  const ZRI_RECORD &r = *record;
  if (gPicture) gPicture->Add(r);
  if (gBitmapFolder && r.head.type == ZRI_BITMAP && r.bitmap.bitmap) {
    std::string file = *gBitmapFolder + "/bitmap-" + std::to_string(gBitmapsWritten + gBitmapsFailed + 1) + ".png";
    // Each file is looked at before it is written, and a failed one is
    // named with its cause at once, while the platform still holds it.
    std::string cause;
    if (!Writable("import", file, gBitmapRules)) {
      ++gBitmapsFailed;
    } else if (SaveDibPng(r.bitmap.bitmap, file, &cause)) {
      ++gBitmapsWritten;
    } else {
      CannotWrite("import", file, cause.empty() ? WriteFailure(file) : cause);
      ++gBitmapsFailed;
    }
  }
  const char *name = TypeName(r.head.type);
  if (name)
    printf("%s @%u", name, r.head.position);
  else
    printf("type%u @%u", r.head.type, r.head.position);
  switch (r.head.type) {
    case ZRI_BEGIN:
      printf(" component=%u", r.begin.component);
      if (r.begin.hasExtents)
        printf(" extents=%g,%g,%g,%g", r.begin.extents.left, r.begin.extents.top, r.begin.extents.right,
               r.begin.extents.bottom);
      break;
    case ZRI_POLYLINE:
      PrintLine(r.polyline.line);
      PrintPoints(r.polyline.points, r.polyline.pointCount);
      break;
    case ZRI_POLYGONSET: {
      PrintLine(r.polygonSet.line);
      PrintFill(r.polygonSet.fill);
      const double *points = r.polygonSet.points;
      for (DWORD i = 0; r.polygonSet.ringPoints && points && i < r.polygonSet.ringCount; ++i) {
        LONG n = r.polygonSet.ringPoints[i] > 0 ? r.polygonSet.ringPoints[i] : 0;
        printf(" ring");
        PrintPoints(points, static_cast<DWORD>(n));
        points += 2 * n;
      }
      break;
    }
    case ZRI_TEXT:
      // The filter's texts are in the libraries' code page.
      printf(" at=(%g,%g) height=%g angle=%g face=\"%s\" style=0x%04X align=0x%04X", r.text.x, r.text.y, r.text.height,
             r.text.angle, UserText(r.text.faceName, 80).c_str(), r.text.style, r.text.alignment);
      PrintFill(r.text.fill);
      printf(" \"%s\"", UserText(r.text.text ? r.text.text : "").c_str());
      break;
    case ZRI_ELLIPSE:
    case ZRI_ARC:
    case ZRI_PIE:
    case ZRI_CHORD:
      PrintLine(r.elliptic.line);
      if (r.head.mask & ZRI_FILLVALID) PrintFill(r.elliptic.fill);
      printf(" box=%g,%g,%g,%g", r.elliptic.left, r.elliptic.top, r.elliptic.right, r.elliptic.bottom);
      if (r.head.type != ZRI_ELLIPSE)
        printf(" from=(%g,%g) to=(%g,%g)", r.elliptic.startX, r.elliptic.startY, r.elliptic.endX, r.elliptic.endY);
      break;
    case ZRI_BITMAP: {
      LONG w = 0, h = 0;
      if (r.bitmap.bitmap) {
        memcpy(&w, r.bitmap.bitmap + 4, 4);
        memcpy(&h, r.bitmap.bitmap + 8, 4);
      }
      printf(" size=%dx%d corners=(%g,%g),(%g,%g)", static_cast<int>(w), static_cast<int>(h), r.bitmap.x1, r.bitmap.y1,
             r.bitmap.x2, r.bitmap.y2);
      break;
    }
    case ZRI_RECTANGLE:
    case ZRI_ROUNDRECT:
      PrintLine(r.rectangle.line);
      PrintFill(r.rectangle.fill);
      printf(" box=%g,%g,%g,%g", r.rectangle.left, r.rectangle.top, r.rectangle.right, r.rectangle.bottom);
      if (r.head.type == ZRI_ROUNDRECT) printf(" radius=%g,%g", r.rectangle.radiusX, r.rectangle.radiusY);
      break;
  }
  printf("\n");
  fflush(stdout);
  return 1;
}

}  // namespace

std::string ExtensionOf(const std::string &path) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return path.substr(dot + 1);
}

int Import(const Args &args) {
  const std::string &path = args.operands[0];
  const std::string *options = args.Option("--options");
  const std::string *library = args.Option("--filter");
  const std::string *picturePath = args.Option("--picture");
  const std::string *exportPath = args.Option("--export");
  const std::string *bitmaps = args.Option("--bitmaps");
  const std::string *dialog = args.Option("--dialog");
  if (args.Has("--file-info") && !dialog) return ArgumentError("import", "--file-info goes with --dialog");
  if (args.Has("--export-options") && !exportPath) return ArgumentError("import", "--export-options goes with --export");
  if (exportPath && args.Has("--export-options") && exportPath->size() >= 4 &&
      strcasecmp(exportPath->c_str() + exportPath->size() - 4, ".png") == 0)
    return ArgumentError("import", "--export-options goes to an output processor; a .png is a bitmap");
  // No output is the file imported or the filter's library.
  OutputRules rules{{path}};
  if (library && library->find('/') != std::string::npos) rules.reads.push_back(*library);
  for (const std::string *out : {picturePath, exportPath, dialog, args.Option("--file-info")})
    if (out && !Writable("import", *out, rules)) return 1;
  MadeFolders made;  // taken away again when the job fails
  if (bitmaps && !made.Make("import", *bitmaps)) return 1;
  Filter filter;
  std::string extension = ExtensionOf(path);
  if (library) {
    filter = Filter{*library, *library};
  } else if (std::string taken; !FindFilter(extension, &filter, &taken)) {
    // Said as the worksheet jobs say it (NoFilterText).
    fprintf(stderr, "zrhost import: no filter of [%s] in %s reads %s (%s); name one with --filter\n", kSection,
            HostCaller().profilePath,
            extension.empty() ? "files without an extension" : ("." + extension + " files").c_str(),
            taken.empty() ? "it lists no filter" : ("its filters take " + taken).c_str());
    return 1;
  }
  HMODULE module = LoadLibrary(filter.library.c_str());
  if (module == nullptr) {
    // A library named by its path that does not open is said as any file is.
    if (filter.library.find('/') != std::string::npos && !OpenProblem(filter.library).empty())
      fprintf(stderr, "zrhost import: %s\n", CannotBeOpened(filter.library).c_str());
    else
      fprintf(stderr, "zrhost import: %s does not load (error %u)\n", filter.library.c_str(), GetLastError());
    return 1;
  }
  auto info = reinterpret_cast<InfoExportProc>(GetProcAddress(module, "ZRI_INFO"));
  ModuleInfo mi{};
  mi.versionAsked = ZRI_VERSION;
  ZRI_TABLE table{};
  if (info == nullptr || info(&mi, &table) != 1 || mi.tableSize != sizeof table) {
    fprintf(stderr, "zrhost import: %s is not a graphics import filter of version %u\n", filter.library.c_str(),
            ZRI_VERSION);
    FreeLibrary(module);
    return 1;
  }
  table.recordSink = PrintRecord;
  CallerInfo caller = HostCaller();
  void *instance = table.createInstance(&caller);
  if (instance == nullptr) {
    fprintf(stderr, "zrhost import: %s opens no instance\n", filter.library.c_str());
    FreeLibrary(module);
    return 1;
  }
  ZRI_REQUEST request{};
  request.flags = ZRIF_IMPORT;
  request.path = path.c_str();
  request.table = &table;
  request.options = options ? options->c_str() : nullptr;
  RecordPicture picture;
  if (picturePath || exportPath) gPicture = &picture;
  gBitmapFolder = bitmaps;
  gBitmapRules = rules;
  gBitmapsWritten = gBitmapsFailed = 0;
  if (dialog) {
    request.flags |= ZRIF_OPTIONS;
    ScriptOptionsDialog(table, *dialog, args.Option("--file-info"));
  }
  int result = table.importFile(instance, &request);
  gPicture = nullptr;
  gBitmapFolder = nullptr;
  printf("result %d\n", result);
  fflush(stdout);  // before the words on standard error
  if (result != ZRIR_DONE)
    fprintf(stderr, "zrhost import: %s (result %d)\n", ImportResultText(module, result, path).c_str(), result);
  table.destroyInstance(instance);
  FreeLibrary(module);
  if (dialog && !OptionsDialogShown())
    return ArgumentError("import", "--dialog: " + filter.library + " shows no options dialog");
  if (dialog && !OptionsDialogSaved()) return 1;
  if (result != ZRIR_DONE) return 1;
  if (bitmaps) {
    printf("%s: %d bitmaps written as PNG\n", bitmaps->c_str(), gBitmapsWritten);
    if (gBitmapsFailed) return 1;  // each named as it failed
  }
  if (picturePath) {
    // Drawn only when the import ran to its end.
    std::string error;
    if (!picture.Save(*picturePath, kPictureSize, &error)) {
      fprintf(stderr, "zrhost import: no picture: %s\n", error.c_str());
      return 1;
    }
    printf("%s: %zu records drawn\n", picturePath->c_str(), picture.count());
  }
  // The filter is gone: the imaging system draws from the kept copies.
  int status = exportPath ? ExportRecords(picture, *exportPath, args.Option("--export-options")) : 0;
  if (status == 0) made.Keep();
  return status;
}

}  // namespace zrhost
