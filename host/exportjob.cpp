// zrhost export: the imaging system's two export dialogs as a host shows
// them, answered by a scripted user. The type choice for a file name picks
// its output processor (the user choosing with --pick when no processor or
// several write its extension), then the Save-As dialog runs: the user
// ticks "Selected objects only" with --selected and chooses the file
// --choose names, or cancels. --pictures saves each dialog as it stood.

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "host.h"
#include "output.h"
#include "imagingsys.h"
#include "win/test.h"

namespace zrhost {
namespace {

struct Pictures {
  std::string folder;
  std::string name;  // the file a dialog's picture goes into
  bool ok = true;
  bool taken = false;
};

void TakePicture(HWND dialog, void *data) {
  auto *p = static_cast<Pictures *>(data);
  p->taken = true;
  std::string path = p->folder + "/" + p->name;
  if (!Writable("export", path)) {
    p->ok = false;
  } else if (!SaveWindowPicture(dialog, path)) {
    CannotWrite("export", path, WriteFailure(path));
    p->ok = false;
  }
}

}  // namespace

int Export(const Args &args) {
  const std::string &name = args.operands[0];
  const std::string *choose = args.Option("--choose");
  const std::string *pick = args.Option("--pick");
  const std::string *folder = args.Option("--pictures");
  const bool selected = args.Option("--selected") != nullptr;
  long pickIndex = -1;
  if (pick) {
    char *end = nullptr;
    pickIndex = strtol(pick->c_str(), &end, 10);
    if (pick->empty() || *end != '\0' || pickIndex < 0 || pickIndex > 1000)
      return ArgumentError("export", "--pick takes a processor's place in the list, from 0: " + *pick);
  }
  MadeFolders made;  // taken away again when the job fails
  if (folder && !made.Make("export", *folder)) return 1;
  ImagingSystem imaging("export");
  if (!imaging.Open()) return 1;
  const IMA_TABLE &ima = imaging.ima;

  // The type choice: shown only when the extension names no processor or several.
  Pictures type{folder ? *folder : "", "exptypedlg.png"};
  ZrTestScriptDialog("EXPTYPEDLG");
  if (pick) {
    ZrTestScriptSelect(100, static_cast<int>(pickIndex));
    if (folder) ZrTestScriptCall(TakePicture, &type);
    ZrTestScriptClick(IDOK);
  } else {
    if (folder) ZrTestScriptCall(TakePicture, &type);
    ZrTestScriptClick(IDCANCEL);
  }
  int index = -1;
  const int dialogs = ZrTestDialogCount();
  int typeResult = ima.exportTypeDialog(name.c_str(), &index);
  const bool asked = ZrTestDialogCount() > dialogs;
  ZrTestScriptClear();
  OpDescriptor descriptor{};
  if (typeResult == 1 && imaging.Descriptor(index, &descriptor))
    printf("processor %d: %s (.%s)%s\n", index, descriptor.displayName, descriptor.formatKey,
           asked ? ", chosen by the user" : "");
  else
    printf("processor: none chosen (result %d)\n", typeResult);

  // The Save-As dialog.
  Pictures save{folder ? *folder : "", "imaexportdlg.png"};
  ZrTestScriptDialog("IMAEXPORTDLG");
  if (selected) ZrTestScriptCheck(1049, BST_CHECKED);
  if (folder) ZrTestScriptCall(TakePicture, &save);
  if (choose)
    ZrTestScriptChooseFile(choose->c_str());
  else
    ZrTestScriptClick(IDCANCEL);
  ExportFileChoice choice{};
  const int boxes = ZrTestMessageBoxCount();
  int result = ima.exportDialog(nullptr, &choice);
  ZrTestScriptClear();
  printf("export dialog: result %d path \"%s\" selected-only %u\n", result, choice.path,
         static_cast<unsigned>(choice.selectedOnly));
  bool taken = choose == nullptr || result == 1;
  if (!taken) {
    // The dialog kept the user's choice back: what it said, on one line.
    std::string said;
    if (ZrTestMessageBoxCount() > boxes) said = ZrTestMessageBox(ZrTestMessageBoxCount() - 1)->text;
    for (char &c : said)
      if (c == '\n' || c == '\r') c = ' ';
    fflush(stdout);
    fprintf(stderr, "zrhost export: the Save-As dialog did not take %s%s%s\n", choose->c_str(),
            said.empty() ? "" : ": ", said.c_str());
  }
  if (folder) {
    if (type.taken) printf("%s/%s\n", folder->c_str(), type.name.c_str());
    if (save.taken) printf("%s/%s\n", folder->c_str(), save.name.c_str());
  }
  if (!(type.ok && save.ok && taken)) return 1;
  made.Keep();
  return 0;
}

}  // namespace zrhost
