// The imaging system as the trying host opens it (imagingsys.h).

#include "imagingsys.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "host.h"
#include "output.h"
#include "win/test.h"
#include "zro.h"

namespace zrhost {

ImagingSystem::~ImagingSystem() {
  if (open_) ima.term();
  if (module_) FreeLibrary(module_);
}

bool ImagingSystem::Open() {
  module_ = LoadLibrary("ZRIMAG32.DLL");
  if (module_ == nullptr) {
    fprintf(stderr, "zrhost %s: ZRIMAG32.DLL does not load (error %u)\n", job_, GetLastError());
    return false;
  }
  auto getInfo = reinterpret_cast<int(WINAPI *)(ModuleInfo *)>(GetProcAddress(module_, "ImaGetInfo"));
  auto init = reinterpret_cast<int(WINAPI *)(const CallerInfo *, void *)>(GetProcAddress(module_, "ImaInit"));
  ModuleInfo info{};
  info.versionAsked = IMA_VERSION;
  if (getInfo == nullptr || init == nullptr || getInfo(&info) != 1) {
    fprintf(stderr, "zrhost %s: ZRIMAG32.DLL does not bind\n", job_);
    return false;
  }
  CallerInfo caller = HostCaller();
  open_ = init(&caller, &ima) == 1;
  if (!open_)
    fprintf(stderr, "zrhost %s: the imaging system does not open with the profile %s\n", job_, caller.profilePath);
  return open_;
}

bool ImagingSystem::Descriptor(int index, OpDescriptor *out) {
  OpInfo info{};
  info.module.versionAsked = ZRO_VERSION;
  if (ima.getOPInfo(index, &info) == 0) return false;
  *out = info.descriptor;
  return true;
}

bool PictureSize(const std::string &text, int *width, int *height) {
  int w = 0, h = 0;
  char x = 0, rest = 0;
  if (sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X') || w < 1 || h < 1 ||
      w > 16384 || h > 16384)
    return false;
  *width = w;
  *height = h;
  return true;
}

BitmapPicture::BitmapPicture(ImagingSystem &imaging, int width, int height) : imaging_(imaging) {
  const IMA_TABLE &ima = imaging.ima;
  screen_ = ima.createWindowZDC(nullptr, 0, 0);
  zdc_ = screen_ ? ima.createBitmapZDC(screen_, 0, 0) : nullptr;
  HDC dc = zdc_ ? ima.getDeviceHandle(zdc_) : nullptr;
  bitmap_ = dc ? CreateCompatibleBitmap(ima.getDeviceHandle(screen_), width, height) : nullptr;
  if (bitmap_ == nullptr) {
    fprintf(stderr, "zrhost %s: no bitmap device context of %dx%d\n", imaging.job(), width, height);
    return;
  }
  old_ = SelectObject(dc, bitmap_);
  PatBlt(dc, 0, 0, width, height, WHITENESS);
}

BitmapPicture::~BitmapPicture() {
  const IMA_TABLE &ima = imaging_.ima;
  if (old_) SelectObject(ima.getDeviceHandle(zdc_), old_);
  if (bitmap_) DeleteObject(bitmap_);
  if (zdc_) ima.destroyZDC(zdc_);
  if (screen_) ima.destroyZDC(screen_);
}

bool BitmapPicture::Save(const std::string &png) {
  // The bitmap leaves the device context while it is read.
  HDC dc = imaging_.ima.getDeviceHandle(zdc_);
  SelectObject(dc, old_);
  const bool saved = ZrSaveBitmapPng(bitmap_, png.c_str());
  SelectObject(dc, bitmap_);
  if (!saved) CannotWrite(imaging_.job(), png, WriteFailure(png));
  return saved;
}

namespace {

// The entry table processor `descriptor` names, bound as the imaging system
// binds it; false when it does not bind.
bool OwnTable(const OpDescriptor &descriptor, ZRO_TABLE *table) {
  HMODULE module = LoadLibrary(descriptor.libraryFile);
  auto info = module ? reinterpret_cast<InfoExportProc>(GetProcAddress(module, "ZRO_INFO")) : nullptr;
  ModuleInfo mi{};
  mi.versionAsked = ZRO_VERSION;
  const bool bound = info && info(&mi, nullptr) == 1 && mi.tableSize <= sizeof *table && info(&mi, table) == 1;
  if (module) FreeLibrary(module);
  return bound;
}

}  // namespace

ProcessorGaps GapsOf(ImagingSystem &imaging, int index, IMA_ZDC zdc) {
  ProcessorGaps gaps;
  OpDescriptor descriptor{};
  if (!imaging.Descriptor(index, &descriptor)) return gaps;
  gaps.name = descriptor.displayName;
  ZRO_TABLE table{};
  if (OwnTable(descriptor, &table)) {
    if (table.getOutputCaps != nullptr) {
      // The processor draws through its own table: what it lacks is not drawn.
      gaps.bitmaps = table.stretchDIB == nullptr;
    } else {
      // A processor whose table draws nothing itself hands the device
      // context another's at creation (the raster processor the native
      // one's, drawing into a bitmap); the device context's capabilities
      // are that table's answer.
      gaps.bitmaps = (imaging.ima.getDeviceCaps(zdc, RASTERCAPS) & RC_STRETCHDIB) == 0;
    }
  }
  // The DXF writer keeps the brush but writes outlines only; its table
  // cannot say so.
  const char *file = strrchr(descriptor.libraryFile, '/');
  gaps.fills = strcasecmp(file ? file + 1 : descriptor.libraryFile, "ZRODXF32.DLL") == 0;
  // The raster processor saves a bitmap of the screen's size (its options
  // dialog alone changes it); the page is drawn at its top left.
  gaps.screenSize = strcasecmp(file ? file + 1 : descriptor.libraryFile, "ZROBIT32.DLL") == 0;
  return gaps;
}

size_t DropCount::total() const {
  size_t n = 0;
  for (size_t c : counts_) n += c;
  return n;
}

void DropCount::Warn(const char *job) const {
  const char *name = gaps_.name.empty() ? "the output" : gaps_.name.c_str();
  static const char *const kWhat[kKinds] = {"filled shape(s) without an outline", "bitmap(s)", "text(s)", "shape(s)"};
  for (int k = 0; k < kKinds; ++k) {
    if (counts_[k] == 0) continue;
    std::string why = k == kFillWithoutOutline        ? std::string(name) + " draws outlines only"
                      : k == kBitmap && gaps_.bitmaps ? std::string(name) + " cannot draw bitmaps"
                                                      : std::string(name) + " could not draw them";
    fprintf(stderr, "zrhost %s: warning: %zu %s not drawn: %s\n", job, counts_[k], kWhat[k], why.c_str());
  }
}

namespace {

// Why the type choice chose no processor for `file`: none writes its
// extension (and those that the processors write), or several do.
std::string NoProcessorText(ImagingSystem &imaging, const std::string &file) {
  const std::string extension = ExtensionOf(file);
  std::string written, writers;
  for (int i = 0; i < imaging.ima.getOPCount(); ++i) {
    OpDescriptor d{};
    if (!imaging.Descriptor(i, &d) || d.formatKey[0] == '\0') continue;
    if (!extension.empty() && strcasecmp(d.formatKey, extension.c_str()) == 0)
      writers += (writers.empty() ? "" : ", ") + std::string(d.displayName);
    written += (written.empty() ? "." : ", .") + std::string(d.formatKey);
  }
  std::string text = "no output processor of [Output Processors] in " + std::string(HostCaller().profilePath);
  if (!writers.empty()) return text + " was chosen for it: more than one writes ." + extension + " files (" + writers + ")";
  text += " writes " + (extension.empty() ? std::string("files without an extension") : "." + extension + " files");
  // A .png is no processor's: the jobs draw it through a bitmap device context.
  return text + (written.empty() ? " (it lists none" : " (its processors write " + written) +
         "; a .png is drawn through a bitmap device context)";
}

}  // namespace

int ExportProcessor(ImagingSystem &imaging, const std::string &file) {
  int index = -1;
  if (imaging.ima.exportTypeDialog(file.c_str(), &index) != 1 || index < 0 || index >= imaging.ima.getOPCount()) {
    fprintf(stderr, "zrhost %s: %s: %s\n", imaging.job(), file.c_str(), NoProcessorText(imaging, file).c_str());
    return -1;
  }
  return index;
}

IMA_ZDC CreateExportZDC(ImagingSystem &imaging, const std::string &file, int index, const ExportPage &page,
                        const std::string *options, ExportParams *request) {
  *request = ExportParams{};
  if (!imaging.Descriptor(index, &request->descriptor)) {
    fprintf(stderr, "zrhost %s: output processor %d does not bind\n", imaging.job(), index);
    return nullptr;
  }
  constexpr int kResolution = 96;
  request->resolution = kResolution;
  request->bounds = request->page = RECT{0, 0, page.width, page.height};
  request->options = options ? options->c_str() : nullptr;
  if (index == 0) {
    // The native processor's metafile: its extent is the bounds, in inches by the scale.
    request->scale = 1.0f / kResolution;
  } else {
    // Page units are inches, the page's origin at the bottom left.
    request->scale = 1;
    request->originY = static_cast<float>(page.height);
    request->target =
        ZroRectF{0, static_cast<float>(page.height) / kResolution, static_cast<float>(page.width) / kResolution, 0};
  }
  IMA_ZDC zdc = imaging.ima.createFileZDC(file.c_str(), request, index, 0);
  if (zdc == nullptr)
    fprintf(stderr, "zrhost %s: %s: %s opens no export device context\n", imaging.job(), file.c_str(),
            request->descriptor.displayName);
  return zdc;
}

}  // namespace zrhost
