// zriwmf32, the metafile import filter: the pre-check and the import on
// the graphics-import frame, the reader (wmf.h) put over the import's byte
// source and the host's record sink.

#include "wmf.h"
#include "zri/zriframe.h"

namespace {

ZriImportContext &Of(void *user) { return *static_cast<ZriImportContext *>(user); }

LONG Read(void *user, void *buffer, DWORD count) { return ReadSourceChunked(Of(user).source, buffer, count); }
int Seek(void *user, DWORD position) { return SeekSource(Of(user).source, position); }
DWORD Position(void *user) { return Of(user).source.position; }
DWORD Size(void *user) { return Of(user).source.size; }
int Send(void *user, ZRI_RECORD &record) { return SendRecord(Of(user), record); }
// Every failure is tied to the file: its message, then the file's path.
void Report(void *user, int line, UINT id, WORD flags) { ZriReportFileError(Of(user), line, id, 0, flags); }
int Pump(void *user) { return PumpMessages(Of(user)); }
void Progress(void *user) { UpdateProgress(Of(user)); }

wmf::WmfIo IoOf(ZriImportContext &c) {
  return wmf::WmfIo{&c, Read, Seek, Position, Size, Send, Report, Pump, Progress};
}

// Opens the metafile and tests its header, without a report: the answer
// is the result 5 of the pre-check.
int Precheck(ZriImportContext &c) {
  if (!OpenSource(c.source, OF_READ)) return 0;
  wmf::WmfIo io = IoOf(c);
  wmf::Layout layout;
  UINT error;
  int ok = wmf::OpenMetafile(io, &layout, &error);
  CloseSource(c.source);
  return ok;
}

int Import(ZriImportContext &c) {
  if (!OpenSource(c.source, OF_READ)) {
    ZriReportFileError(c, __LINE__, ZRIE_OPEN, 0, ZRMSG_FAILURE);
    return ZRIE_OPEN;
  }
  int result = SendBeginRecord(c, nullptr);
  if (result == ZRIR_DONE) result = wmf::ImportRecords(IoOf(c));
  if (result == ZRIR_DONE) result = SendEndRecord(c);
  CloseSource(c.source);
  return result;
}

}  // namespace

const ZriFilter kZriFilter = {
    .fieldsSize = 0,
    .importFile = nullptr,
    .importMemory = nullptr,
    .settings = nullptr,  // no settings, and no options dialog
    .precheck = Precheck,
    .import = Import,
};

const FrameLibrary kFrameLibrary = {
    .component = 121,
    .componentClass = ZR_CLASS_GRAPHIMPORT,
    .kindWord = 0x07FF,  // record types 1 to 11
    .versionText = "1.12",
    .table = &kZriTable,
    .attach = nullptr,
    .fillModuleInfo = nullptr,
    .initInstance = nullptr,
    .closeInstance = nullptr,
    .lastInstance = nullptr,
    .detach = nullptr,
};
