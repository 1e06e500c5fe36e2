// The imaging system's matrix slots for drivers of the file processors:
// the imaging library's own, linked in.

#include "imamatrix.h"

#include "imaging.h"

namespace imamatrix {

void WINAPI Identity3D(float m[16]) { ImaIdentity3D(m); }

int WINAPI Translate3D(float m[16], float tx, float ty, float tz, int post) {
  return ImaTranslate3D(m, tx, ty, tz, post);
}

int WINAPI Scale3D(float m[16], float sx, float sy, float sz, int post) { return ImaScale3D(m, sx, sy, sz, post); }

int WINAPI MatrixTransform(const float m[16], const void *source, void *destination, int count, int mode) {
  return ImaMatrixTransform(m, source, destination, count, mode);
}

IMA_TABLE Table() {
  IMA_TABLE t{};
  t.identity3D = ImaIdentity3D;
  t.translate3D = ImaTranslate3D;
  t.scale3D = ImaScale3D;
  t.matrixTransform = ImaMatrixTransform;
  return t;
}

}  // namespace imamatrix
