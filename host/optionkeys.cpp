// The keys of the options strings that the output processors and the
// graphics import filters read, for the jobs' help where --options and
// --export-options are described. The tests hold these lists to the keys
// each library's string table names.

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "host.h"

namespace zrhost {
namespace {

struct Key {
  const char *key;
  const char *what;
};

struct Keys {
  const char *library;  // the module, as the profile names it
  const char *who;      // its name and what it writes or reads
  std::initializer_list<Key> keys;
};

// Keys every library that keeps settings reads. A description runs on in
// the lines after its key.
constexpr Key kDefaults = {"Defaults=1", "start from the built-in settings, not the profile"};
constexpr Key kForget = {"ForgetOptions=1",
                         "write no setting back to the profile (zrhost\nwrites them only with --keep-options)"};

const Keys kProcessors[] = {
    {"ZRODXF32.DLL",
     "AutoCAD DXF (.dxf)",
     {
         {"FormatASCII=0", "a binary file (1, the default: ASCII)"},
         {"AllTextToLines=0", "TEXT entities (1, the default: text as lines)"},
         {"AllStylesSame=0", "each line's type in its entity (1, the default:\nnone)"},
         {"AllColorsSame=1", "no colour in line entities (0, the default)"},
         {"AllWidthsSame=1", "no widths in line entities (0, the default)"},
         {"ScalingSourceApp=0", "map the rectangles of the profile, not the\ndrawing's (1, the default)"},
         {"SaveScalingInfo=1", "write the eight values below to the profile"},
         {"APPLowerLeftX=X", "the page rectangle that is mapped, in page"},
         {"APPLowerLeftY=Y", "units (inches here): the drawing's page unless"},
         {"APPUpperRightX=X", "given, or with ScalingSourceApp=0 the"},
         {"APPUpperRightY=Y", "profile's (by default 0, 0 to 10, 10)"},
         {"DXFLowerLeftX=X", "the rectangle it is mapped onto, in drawing"},
         {"DXFLowerLeftY=Y", "units: the page in inches unless given, or"},
         {"DXFUpperRightX=X", "with ScalingSourceApp=0 the profile's (by"},
         {"DXFUpperRightY=Y", "default 0, 0 to 10, 10)"},
         kDefaults,
         kForget,
     }},
    {"ZROCGM32.DLL",
     "Computer Graphics Metafile (.cgm)",
     {
         {"AllTextToPolygons=1", "text drawn as filled polygons (0, the default:\nTEXT elements)"},
         {"Defaults=1", "start from the built-in AllTextToPolygons=1"},
         kForget,
     }},
};

const Keys kFilters[] = {
    {"ZRIBIT32.DLL",
     "the bitmap filter (.tif, .bmp, .pcx, .dcx, .gif, .jpg, .png, ...)",
     {
         {"TIFImageNum=N", "the image of a TIFF file of several, from 1"},
         {"DCXImageNum=N", "the page of a DCX file, from 1"},
         {"Defaults=1", "image 1 unless the string names another"},
         kForget,
     }},
    {"ZRIVCT32.DLL",
     "the Vectrine filter (.vct)",
     {
         {"PenN=R;G;B;STYLE;WIDTH;COUNT;DASH...", ""},
         {"",
          "pen N, Pen1 to Pen16: its colour (0 to 255\neach), line style (-1 for dashes), width in\ninches "
          "(0 to 0.5) and COUNT dash lengths"},
         {"Defaults=1", "the built-in pens, but those the string names"},
         kForget,
     }},
};

void PrintKeys(const Keys &k) {
  printf("  %s:\n", k.who);
  for (const Key &key : k.keys) {
    if (*key.what == '\0') {
      printf("    %s\n", key.key);
      continue;
    }
    const char *line = key.what;
    for (const char *first = key.key; *line; first = "") {
      const char *end = strchr(line, '\n');
      int n = end ? static_cast<int>(end - line) : static_cast<int>(strlen(line));
      printf("    %-21s %.*s\n", first, n, line);
      line += n + (end ? 1 : 0);
    }
  }
}

}  // namespace

void ProcessorOptionsHelp(const char *library) {
  printf(
      "The options strings of the output processors: KEY=VALUE items separated\n"
      "by commas; a key not given takes the value of the processor's section of\n"
      "the profile, else its default.\n");
  for (const Keys &k : kProcessors)
    if (library == nullptr || strcasecmp(library, k.library) == 0) PrintKeys(k);
  if (library == nullptr)
    printf(
        "  The native processor (.wmf) and the raster bitmap processor (.tif,\n"
        "  .bmp, .jpg, ...) read no options string.\n");
}

void FilterOptionsHelp() {
  printf(
      "The options strings of the import filters (--options), as those of the\n"
      "processors (the metafile filter reads none):\n");
  for (const Keys &k : kFilters) PrintKeys(k);
}

}  // namespace zrhost
