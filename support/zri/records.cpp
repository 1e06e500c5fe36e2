// Delivery of drawing records to the host's record sink.

#include <string.h>

#include "zri/zriframe.h"

int SendRecord(ZriImportContext &c, ZRI_RECORD &record) {
  record.head.position = c.source.position;
  ZRIRecordSinkProc sink = c.table ? c.table->recordSink : nullptr;
  if (sink && sink(&record, c.userValue) == 0) return ZRIR_SINKSTOP;
  if (!InstanceAlive(c)) return ZRIR_BADINSTANCE;
  return c.cancel ? ZRIR_USERCANCEL : ZRIR_DONE;
}

int SendBeginRecord(ZriImportContext &c, const ImportExtents *extents) {
  ZRI_RECORD record;
  memset(&record, 0, sizeof record);
  record.head.type = ZRI_BEGIN;
  record.begin.component = kFrameLibrary.component;
  record.begin.context = &c;
  if (extents) {
    record.begin.hasExtents = 1;
    record.begin.extents = *extents;
  }
  return SendRecord(c, record);
}

int SendEndRecord(ZriImportContext &c) {
  ZRI_RECORD record;
  memset(&record, 0, sizeof record);
  record.head.type = ZRI_END;
  return SendRecord(c, record);
}
