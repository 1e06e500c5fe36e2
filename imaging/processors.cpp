// Loading and attaching the output processors of an instance's list: one
// load count per list entry, one attach count per instance and entry.

#include <string.h>

#include "imaging.h"

namespace ima {
namespace {

bool GoodIndex(ImaInstance *instance, int index) {
  return instance && instance->magic == kInstanceMagic && index >= 0 && index < instance->processorCount;
}

}  // namespace

int LoadOP(ImaInstance *instance, int index) {
  if (!GoodIndex(instance, index)) {
    IMA_INTERNAL();
    return 0;
  }
  OpEntry &entry = instance->processors[index];
  if (entry.module) {
    ++entry.loadCount;
    return 1;
  }
  ZRO_TABLE table{};
  WORD kind = 0;
  HMODULE module = BindLibrary(entry.descriptor.libraryFile, "ZRO_INFO", ZRO_VERSION, &table, &kind);
  if (module == nullptr) return 0;
  if (index == 0 && !(kind & ZRO_KIND_NATIVE)) {
    FreeLibrary(module);
    IMA_REPORT(ZRMSG_FAILURE, kMsgNotNative);
    return 0;
  }
  entry.table = table;
  entry.module = module;
  entry.capability = kind;
  entry.loadCount = 1;
  return 1;
}

void UnloadOP(ImaInstance *instance, int index) {
  if (!GoodIndex(instance, index)) {
    IMA_INTERNAL();
    return;
  }
  OpEntry &entry = instance->processors[index];
  if (entry.module == nullptr) {
    IMA_REPORT(ZRMSG_STOPWARNING, kMsgInternal);
    return;
  }
  if (--entry.loadCount <= 0) {
    FreeLibrary(entry.module);
    entry.module = nullptr;
    entry.loadCount = 0;
    entry.table = ZRO_TABLE{};
  }
}

void *AttachOP(ImaInstance *instance, int index) {
  if (!GoodIndex(instance, index)) {
    IMA_INTERNAL();
    return nullptr;
  }
  OpEntry &entry = instance->processors[index];
  if (entry.module == nullptr) {
    IMA_REPORT(ZRMSG_FAILURE, kMsgInternal);
    return nullptr;
  }
  OpAttachment &attachment = instance->attachments[index];
  if (attachment.instance) {
    ++attachment.count;
    return attachment.instance;
  }
  CallerInfo caller = CallerOf(instance, ZRO_VERSION);
  void *opInstance = entry.table.createInstance ? entry.table.createInstance(&caller) : nullptr;
  if (opInstance == nullptr) {
    IMA_REPORT(ZRMSG_FAILURE, kMsgNotInitialised, entry.descriptor.libraryFile);
    return nullptr;
  }
  attachment.instance = opInstance;
  attachment.count = 1;
  return opInstance;
}

void DetachOP(ImaInstance *instance, int index) {
  if (!GoodIndex(instance, index)) {
    IMA_INTERNAL();
    return;
  }
  OpEntry &entry = instance->processors[index];
  OpAttachment &attachment = instance->attachments[index];
  if (entry.module == nullptr || attachment.instance == nullptr) {
    IMA_REPORT(ZRMSG_STOPWARNING, kMsgInternal);
    return;
  }
  if (--attachment.count <= 0) {
    if (entry.table.destroyInstance) entry.table.destroyInstance(attachment.instance);
    attachment.instance = nullptr;
    attachment.count = 0;
  }
}

}  // namespace ima
