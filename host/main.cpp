// zrhost: loads the libraries by name, as a host application does, and runs
// the jobs that try them.

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "host.h"

namespace zrhost {

namespace {

struct Job {
  const char *name;
  const char *synopsis;  // the arguments
  const char *about;     // what it does, each line indented
  ArgRules rules;
  int (*run)(const Args &);
  void (*moreHelp)() = nullptr;  // printed after `about`
};

const Job kJobs[] = {
    {"info",
     "[DIR...]",
     "  Loads every module of each DIR (by default the folder of zrhost) by its\n"
     "  upper-case system name and prints its handshake answers.\n",
     {{}, 0, static_cast<size_t>(-1), {}, {}, kEveryOperand},
     Info},
    {"sheet",
     "[FILE] | --load IN --save OUT [--filter NAME] [--ascii [--space] [--noquote]] [--backup] [--replace]",
     "  Fills a worksheet from cell assignments, one a line, in FILE or on\n"
     "  standard input (B3=1.5, A1=\"text\", C7= for an empty cell; texts in the\n"
     "  locale's codeset, stored in Windows-1252, a text with a character it has\n"
     "  no form for a bad line), and prints its used range by the column formats.\n"
     "  With --load, reads IN through the profile's import filters, shows it in\n"
     "  a worksheet window and saves it with Save As as OUT: SYLK for a .slk\n"
     "  name, else delimited ASCII (with --ascii always), commas unless --space,\n"
     "  texts quoted unless --noquote; these are the only formats it writes, so\n"
     "  an OUT whose extension names another (.xlsx, .xls, .ods, .docx, ...) is\n"
     "  refused unless --ascii is given; --backup keeps the file replaced as its\n"
     "  .bak. NAME picks the filter as zrhost cells --filter does. OUT is never\n"
     "  the file IN, nor a read-only file, unless --replace is given. IN and OUT\n"
     "  are Windows-1252 files.\n",
     {{"--load", "--save", "--filter"},
      0,
      1,
      {"--ascii", "--space", "--noquote", "--backup", "--replace"},
      {"--load", "--save"},
      kEveryOperand,
      {"--filter"}},
     Sheet},
    {"grid",
     "[FILE] [--script TEXT] [--png OUT]",
     "  Shows a worksheet filled as zrhost sheet fills it (FILE, or - for standard\n"
     "  input) in a worksheet window, plays the script TEXT through the scripted\n"
     "  user, saves the window as OUT (PNG) and prints the used range (and, for\n"
     "  stats, the six results). The script's words, separated by blanks:\n"
     "    Enter Tab Esc Up Down Left Right PgUp PgDn Home End Del Ins F2 F3 Bksp\n"
     "    Space A..Z   a key; S-, C- and A- before it add Shift, Ctrl and Alt. The\n"
     "                 worksheet's accelerators choose their commands when the\n"
     "                 menu offers them (S-Del and C-X cut, C-C and C-Ins copy,\n"
     "                 C-V and S-Ins paste, C-Z and A-Bksp undo; C-N C-O C-S\n"
     "                 C-A New, Open, Save, Save As, their questions unanswered);\n"
     "                 Del alone clears the marked cells\n"
     "    type:TEXT    types TEXT into the window ('_' for a blank; in the\n"
     "                 locale's codeset, typed as Windows-1252)\n"
     "    click:C3     clicks a cell (S-click:, C-click: with Shift, Ctrl)\n"
     "    hold:B2-D4   presses on B2, holds 200 ms, drags to D4 and releases\n"
     "    past:B2-down5  presses on B2, holds, drags past the window's bottom\n"
     "                 (up, down, left or right) for 5 steps of the clock\n"
     "                 click:, hold: and past: name cells of the view as it\n"
     "                 stands: C3 is the third column and row of what the window\n"
     "                 shows, at the places they take with the default widths, so\n"
     "                 after a scroll or a width change another cell lies there;\n"
     "                 a cell the window does not show is refused\n"
     "    edge:A=12    drags column A's right edge until A is 12 characters wide\n"
     "                 (0 hides it); an edge the window does not show is refused\n"
     "  and the window's commands on its marks or active cell, dialogs answered:\n"
     "    cut copy paste  paste-special:NAME (a format Paste Special lists)\n"
     "    delete insert  (whole rows or columns; a block of cells moves up or\n"
     "                 down) delete:up delete:left insert:down insert:right\n"
     "    width:N hide unhide  format:F2 (G, F, E or $ and the digits; a closing\n"
     "                 ',' adds thousands separators)  align:left|center|right\n"
     "    transform:C=A*2@1-20 (the rows: @... left out, the rows proposed)\n"
     "    sort:B,-C@2-9 (one key or two; '-' descending)  stats  undo\n"
     "    new  open:FILE (a changed document's changes are not saved)\n"
     "  A command given while a cell is typed stores the cell first, as Enter\n"
     "  does, and the menu as it then stands decides. A word that cannot be\n"
     "  played, a command the window's menu grays (nothing marked, nothing to\n"
     "  undo, no cells on the clipboard), a field a dialog refuses and a word\n"
     "  whose work the worksheet refuses (open: of a file that does not open\n"
     "  says why) are reported with the reason, and the exit status is 1; a\n"
     "  warning (a file read cut to the sheet) is printed and fails nothing.\n",
     {{"--script", "--png"}, 0, 1, {}, {"--png"}, kEveryOperand},
     Grid},
    {"cells",
     "FILE [--filter NAME]",
     "  Runs a worksheet import filter on FILE and prints the cells it sends: the\n"
     "  filter [ZR Worksheet Import Filters] of the profile gives FILE's\n"
     "  extension, or NAME (a key of that section or a library).\n",
     {{"--filter"}, 1, 1, {}, {}, kEveryOperand, {"--filter"}},
     Cells},
    {"eval",
     "EQUATION [NAME=VALUE...]",
     "  Compiles EQUATION (such as 'y = a*x + b') over the names given, as a host\n"
     "  does through the worksheet library, evaluates it on their values and\n"
     "  prints the result; a refused equation or a math error is shown with\n"
     "  its message. The name left of '=' need not be given a value. The\n"
     "  equation and names go to the worksheet in Windows-1252.\n",
     {{}, 1, static_cast<size_t>(-1)},
     Eval,
     EvalHelp},
    {"fonts",
     "[FACE TEXT [PICTURE.png [HEIGHT]]]",
     "  Lists the typefaces of the typeface manager; prints the outlines of TEXT\n"
     "  in FACE (a family's regular face, FAMILY:STYLE such as \"DejaVu\n"
     "  Sans:Bold Oblique\", or #INDEX), or draws them HEIGHT pixels to the em\n"
     "  (default 96) into PICTURE.png. FACE and TEXT are in the locale's codeset:\n"
     "  TEXT's characters are the codes of Windows-1252 that the face draws.\n",
     {{}, 0, 4, {}, {}, 1u << 2},
     Fonts,
     FontsHelp},
    {"import",
     "[--options TEXT] [--filter LIBRARY] [--picture OUT.png] [--bitmaps DIR] [--export OUT [--export-options TEXT]] "
     "[--dialog OUT.png [--file-info INFO.png]] FILE",
     "  Runs the graphics import filter that [ZR Graphics Import Filters] of the\n"
     "  profile names for FILE's extension, or LIBRARY, with the options string\n"
     "  TEXT, and prints the drawing records it sends; OUT.png gets them drawn\n"
     "  through the GDI stand-in, fitted to their bounds; DIR gets the bitmap of\n"
     "  each bitmap record as bitmap-N.png (DIR is made, with any folder above\n"
     "  it). --export draws them\n"
     "  through the imaging system into OUT: a .png through a bitmap device\n"
     "  context, else written by the output processor chosen for OUT's\n"
     "  extension (.dxf, .cgm, .wmf, ...) with the processor's options string\n"
     "  from --export-options; what the processor cannot draw (bitmaps in DXF\n"
     "  and CGM, filled shapes without an outline in DXF) is counted in a\n"
     "  warning a kind, and nothing drawn fails the job and writes no file.\n"
     "  --dialog shows the filter's options dialog first (a filter without\n"
     "  one is refused), saves its picture as OUT.png (with --file-info,\n"
     "  after File Info, and the information dialog as INFO.png) and presses\n"
     "  OK.\n",
     {{"--options", "--filter", "--picture", "--bitmaps", "--export", "--export-options", "--dialog", "--file-info"},
      1,
      1,
      {},
      {"--picture", "--bitmaps", "--export", "--dialog", "--file-info"},
      kEveryOperand,
      {"--filter"}},
     Import,
     [] {
       FilterOptionsHelp();
       ProcessorOptionsHelp();
     }},
    {"gdi",
     "OUT",
     "  Draws the test picture through the native output processor into OUT.png\n"
     "  (a bitmap), OUT.wmf (a placeable metafile) and OUT.clp (a clipboard file).\n",
     {{}, 1, 1, {}, {}, kEveryOperand},
     Gdi},
    {"dxf",
     "[--options TEXT] OUT.dxf",
     "  Draws the test picture through the DXF output processor into OUT.dxf, a\n"
     "  page of 4 by 3 inches as a drawing in inches, with the options string TEXT\n"
     "  (FormatASCII=0 for a binary file, AllTextToLines=0 for a TEXT entity).\n",
     {{"--options"}, 1, 1, {}, {}, kEveryOperand},
     Dxf,
     [] { ProcessorOptionsHelp("ZRODXF32.DLL"); }},
    {"cgm",
     "[--options TEXT] FILE.cgm",
     "  Draws a test picture through the CGM output processor into FILE.cgm, a\n"
     "  binary Computer Graphics Metafile, with the options string TEXT.\n",
     {{"--options"}, 1, 1, {}, {}, kEveryOperand},
     Cgm,
     [] { ProcessorOptionsHelp("ZROCGM32.DLL"); }},
    {"draw",
     "SCENE [--export FILE [--options TEXT]] [--kind bitmap|metafile|window|paint|printer|file] [--size WxH]",
     "  Opens the imaging system with the profile and draws SCENE: a built-in\n"
     "  scene (house; lines, the line styles, a user style, line ends, Bezier\n"
     "  paths and clipped polylines; shapes, every closed shape filled and\n"
     "  outlined; lines and shapes each under an identity, a rotated and a y-up\n"
     "  transform, without and with clipping; text, each text path, alignments,\n"
     "  underline, strike-out, rotated and 3D text; markers, a sheet of the 112\n"
     "  marker shapes and a few characters; bitmap, a picture stretched,\n"
     "  mirrored, clipped and rotated), or a script file of imaging\n"
     "  calls, one a line: the slot's\n"
     "  name (with or without Ima) and its arguments after the device context,\n"
     "  numbers, \"texts\" (in the locale's codeset, drawn as Windows-1252) and\n"
     "  [bracketed lists]; # starts a comment. A .png FILE is a bitmap device\n"
     "  context saved as PNG; any other FILE is written by the output processor\n"
     "  that the imaging system chooses for its extension (.wmf\n"
     "  a placeable metafile, .dxf, .cgm, ...) with the options string TEXT;\n"
     "  calls the processor cannot draw are counted in a warning a kind, and a\n"
     "  job that fails leaves no file (an old one stays as it was).\n"
     "  --kind metafile writes a plain metafile, --kind window the picture of a\n"
     "  window's client area, --kind paint the same drawn as the window paints\n"
     "  itself, --kind printer the page of a printer; --size gives the\n"
     "  drawing's size in pixels (default 400x300). A raster file of the bitmap\n"
     "  processor (.tif, .bmp, .jpg, ...) has the screen's size whatever\n"
     "  --size says, the drawing at its top left: --size with one is said in a\n"
     "  warning.\n"
     "  Get... calls say their answers; the matrix words (Identity2D ...\n"
     "  InvertMatrix) work on the script's own 2D and 3D matrices, which\n"
     "  CombineMatrix2D [] and CombineMatrix3D [] combine into the drawing.\n",
     {{"--export", "--kind", "--size", "--options"}, 1, 1, {}, {"--export"}},
     Draw,
     [] {
       ProcessorOptionsHelp();
       DrawCallsHelp();
     }},
    {"export",
     "NAME [--choose PATH] [--selected] [--pick N] [--pictures DIR]",
     "  Runs the imaging system's export dialogs with a scripted user: the type\n"
     "  choice for the file NAME prints the output processor its extension\n"
     "  chooses (when none or several write it, the user picks the Nth of the\n"
     "  list with --pick, else cancels); then the Save-As dialog, where the user\n"
     "  ticks \"Selected objects only\" with --selected and chooses PATH with\n"
     "  --choose, else cancels, and prints its answer (a PATH the dialog does\n"
     "  not take is said, with its words, and the exit status is 1).\n"
     "  --pictures saves each dialog as it stood into DIR (exptypedlg.png,\n"
     "  imaexportdlg.png).\n",
     {{"--choose", "--pick", "--pictures"}, 1, 1, {"--selected"}, {"--choose", "--pictures"}, kEveryOperand},
     Export},
    {"math",
     "[TEXT...] [--file FILE] [--png OUT.png] [--size WxH] [--face FACE] [--height H] [--tab-width N] [--y-up]",
     "  Opens the imaging system and the math text library and draws each markup\n"
     "  TEXT (such as '\\b Bold\\plain  x\\up50 2') and each text of FILE into a\n"
     "  bitmap device context of WxH pixels (default 400x300), saved as OUT.png:\n"
     "  in FACE (default DejaVu Sans; a family's regular face, or with a style\n"
     "  after a colon, such as \"DejaVu Serif:Bold Italic\"; a name that matches\n"
     "  no face is said, with the face drawn instead), H pixels high (default\n"
     "  16), tabs every N average character widths (default 10), framed by\n"
     "  their bounds with their point marked, and prints each text's bounds and\n"
     "  extent (world units about its point) and its frame in pixels. In FILE a\n"
     "  text is a paragraph of lines ending at a blank line, # starts a comment\n"
     "  line, and a line\n"
     "  \"@ X Y [ALIGN]\" places the next text at the pixel (X, Y) with the\n"
     "  alignment word ALIGN (default 0x0101); the others are stacked down the\n"
     "  left side. --y-up draws in a world whose y grows upward from the bottom\n"
     "  left, at the same places on the picture. TEXT, FILE's texts and FACE are\n"
     "  in the locale's codeset and drawn as Windows-1252.\n",
     {{"--file", "--png", "--size", "--face", "--height", "--tab-width"},
      0,
      static_cast<size_t>(-1),
      {"--y-up"},
      {"--file", "--png"}},
     Math},
};

const Job *FindJob(const std::string &name) {
  for (const Job &job : kJobs)
    if (name == job.name) return &job;
  return nullptr;
}

void Usage() {
  printf("usage: zrhost JOB [ARGS]     zrhost JOB --help shows one job\njobs:\n");
  for (const Job &job : kJobs) printf("  %s %s\n", job.name, job.synopsis);
  printf(
      "The profile is zrhost.ini in the Windows directory ($ZRWIN_WINDIR, else\n"
      "~/.config/zarnow/windows); -- ends a job's options. --verbose, anywhere\n"
      "before --, shows the libraries' information reports on standard error;\n"
      "their warnings and errors are always shown there. A warning fails\n"
      "nothing; an error fails the job (exit status 1): draw and import\n"
      "--export then leave no file, the pictures of math and grid are written\n"
      "as far as the library took them. The settings the libraries write as\n"
      "they run (an options string's among them) are seen by that run alone\n"
      "and never written to the file, unless --keep-options (anywhere before\n"
      "--) is given: then the keys the run changed are written when it ends,\n"
      "every other key kept as the file holds it then.\n"
      "Relative paths are taken from the directory zrhost starts in.\n"
      "Texts (cells assigned or typed, script and math texts, TEXT, FACE,\n"
      "EQUATION) are read in the locale's codeset (UTF-8 in the C locale) and\n"
      "given to the libraries in their code page, Windows-1252; what they give\n"
      "back is printed in the locale's codeset. A character Windows-1252 has no\n"
      "form for, or bytes that are no character, are an error. Paths and data\n"
      "files are not converted: the libraries read and write data files as\n"
      "Windows-1252 (iconv -f UTF-8 -t WINDOWS-1252 converts a UTF-8 one).\n");
}

void JobUsage(const Job &job) {
  printf("usage: zrhost %s %s\n%s", job.name, job.synopsis, job.about);
  if (job.moreHelp) job.moreHelp();
}

}  // namespace

}  // namespace zrhost

int zrhost::ArgumentError(const char *job, const std::string &what) {
  fprintf(stderr, "zrhost %s: %s (zrhost %s --help)\n", job, what.c_str(), job);
  return 2;
}

int main(int argc, char **argv) {
  using namespace zrhost;
  CatchExitSignals();
  int first = 1;
  bool keepOptions = false;
  for (; first < argc; ++first) {
    std::string word = argv[first];
    if (word == "--verbose")
      SetVerbose(true);
    else if (word == "--keep-options")
      keepOptions = true;
    else
      break;
  }
  argc -= first - 1;
  argv += first - 1;
  std::string name = argc > 1 ? argv[1] : "";
  if (name == "--help" || name == "-h") {
    Usage();
    return 0;
  }
  if (argc < 2) {
    fputs("zrhost: no job given (zrhost --help lists them)\n", stderr);
    return 2;
  }
  const Job *job = FindJob(name);
  if (job == nullptr) {
    fprintf(stderr, "zrhost: no job %s (zrhost --help lists them)\n", name.c_str());
    return 2;
  }
  std::vector<std::string> words;
  bool optionsEnd = false;
  for (int i = 2; i < argc; ++i) {
    std::string word = argv[i];
    optionsEnd = optionsEnd || word == "--";
    if (!optionsEnd && word == "--verbose")
      SetVerbose(true);
    else if (!optionsEnd && word == "--keep-options")
      keepOptions = true;
    else
      words.push_back(word);
  }
  Args args = ParseArgs(words, job->rules);
  if (args.help) {
    JobUsage(*job);
    return 0;
  }
  if (!args.error.empty()) return ArgumentError(job->name, args.error);
  MakePathsAbsolute(&args, job->rules);
  ProfileHold profile(HostCaller().profilePath);
  int status = FailedOnErrors(job->run(args));
  if (keepOptions && !profile.Commit() && status == 0) status = 1;
  return status;
}
