// The transform pipeline: each device context's world-to-logical matrix
// and its stack of ten, and the processor's logical-to-device mapping,
// which the library only forwards. Every change of either makes the text
// state stale: the device height, width and escapement depend on both.

#include <string.h>

#include "imaging.h"

using namespace ima;

namespace {

int Combine(IMA_ZDC handle, const float *matrix, int how, bool twoD, int line) {
  Zdc *zdc = CheckZdc(handle, line);
  if (zdc == nullptr) return 0;
  if (matrix == nullptr || how < 1 || how > 3) {
    ReportAt(__FILE_NAME__, line, ZRMSG_INTERNALERROR, kMsgInternal);
    return 0;
  }
  zdc->text.stale = 1;
  if (how == 3) {
    if (twoD) {
      const float m[16] = {matrix[0], matrix[1], 0, 0, matrix[2], matrix[3], 0, 0,
                           0,         0,         0, 0, matrix[4], matrix[5], 0, 1};
      memcpy(zdc->matrix, m, sizeof m);
    } else {
      memcpy(zdc->matrix, matrix, sizeof zdc->matrix);
    }
    return 1;
  }
  const int post = how == 2;
  return twoD ? ImaMultiply3D2D(zdc->matrix, matrix, post) : ImaMultiply3D(zdc->matrix, matrix, post);
}

// Logical-to-device conversions have no meaning for metafile and file outputs.
Zdc *DeviceZdc(IMA_ZDC handle, int line) {
  Zdc *zdc = CheckZdc(handle, line);
  if (zdc && (zdc->kind == kZdcMetafile || zdc->kind == kZdcFile)) {
    ReportAt(__FILE_NAME__, line, ZRMSG_INTERNALERROR, kMsgInternal);
    return nullptr;
  }
  return zdc;
}

}  // namespace

extern "C" {

int WINAPI ImaGetMatrix(IMA_ZDC handle, float matrix[16]) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  if (zdc == nullptr || matrix == nullptr) return 0;
  memcpy(matrix, zdc->matrix, sizeof zdc->matrix);
  return 1;
}

int WINAPI ImaCombineMatrix2D(IMA_ZDC zdc, const float matrix[6], int how) {
  return Combine(zdc, matrix, how, true, __LINE__);
}

int WINAPI ImaCombineMatrix3D(IMA_ZDC zdc, const float matrix[16], int how) {
  return Combine(zdc, matrix, how, false, __LINE__);
}

int WINAPI ImaPushMatrix(IMA_ZDC handle) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  if (zdc == nullptr) return 0;
  if (zdc->depth >= kMatrixStackDepth) {
    IMA_INTERNAL();
    return 0;
  }
  memcpy(zdc->stack[zdc->depth++], zdc->matrix, sizeof zdc->matrix);
  return 1;
}

int WINAPI ImaPopMatrix(IMA_ZDC handle) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  if (zdc == nullptr) return 0;
  if (zdc->depth <= 0) {
    IMA_INTERNAL();
    return 0;
  }
  memcpy(zdc->matrix, zdc->stack[--zdc->depth], sizeof zdc->matrix);
  zdc->text.stale = 1;
  return 1;
}

int WINAPI ImaTransformPoints(IMA_ZDC handle, const void *source, void *destination, int count, int mode) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  if (zdc == nullptr) return 0;
  return ImaMatrixTransform(zdc->matrix, source, destination, count, mode);
}

int WINAPI ImaSetMapMode(IMA_ZDC handle, int mode) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  if (zdc == nullptr) return 0;
  zdc->text.stale = 1;
  return CallOP<&ZRO_TABLE::setMapMode>(zdc, zdc->odc, mode);
}

int WINAPI ImaGetMapMode(IMA_ZDC handle) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  return zdc ? CallOP<&ZRO_TABLE::getMapMode>(zdc, zdc->odc) : 0;
}

int WINAPI ImaSetWindow(IMA_ZDC handle, const POINT *origin, const SIZE *extent) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  if (zdc == nullptr) return 0;
  zdc->text.stale = 1;
  return CallOP<&ZRO_TABLE::setWindow>(zdc, zdc->odc, origin, extent);
}

int WINAPI ImaGetWindow(IMA_ZDC handle, POINT *origin, SIZE *extent) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  return zdc ? CallOP<&ZRO_TABLE::getWindow>(zdc, zdc->odc, origin, extent) : 0;
}

int WINAPI ImaSetViewport(IMA_ZDC handle, const POINT *origin, const SIZE *extent) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  if (zdc == nullptr) return 0;
  zdc->text.stale = 1;
  return CallOP<&ZRO_TABLE::setViewport>(zdc, zdc->odc, origin, extent);
}

int WINAPI ImaGetViewport(IMA_ZDC handle, POINT *origin, SIZE *extent) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  return zdc ? CallOP<&ZRO_TABLE::getViewport>(zdc, zdc->odc, origin, extent) : 0;
}

int WINAPI ImaLPtoDP(IMA_ZDC handle, const POINT *source, POINT *destination, int count) {
  Zdc *zdc = DeviceZdc(handle, __LINE__);
  return zdc ? CallOP<&ZRO_TABLE::logToDev>(zdc, zdc->odc, source, destination, count) : 0;
}

int WINAPI ImaDPtoLP(IMA_ZDC handle, const POINT *source, POINT *destination, int count) {
  Zdc *zdc = DeviceZdc(handle, __LINE__);
  return zdc ? CallOP<&ZRO_TABLE::devToLog>(zdc, zdc->odc, source, destination, count) : 0;
}

}  // extern "C"
