// The imaging system's matrix slots for drivers of the file processors.

#include "imamatrix.h"

namespace imamatrix {

void WINAPI Identity3D(float m[16]) {
  for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1.0f : 0.0f;
}

int WINAPI Translate3D(float m[16], float tx, float ty, float tz, int post) {
  if (post) {
    m[12] += tx;
    m[13] += ty;
    m[14] += tz;
  } else {
    for (int c = 0; c < 4; ++c) m[12 + c] += tx * m[c] + ty * m[4 + c] + tz * m[8 + c];
  }
  return 1;
}

int WINAPI Scale3D(float m[16], float sx, float sy, float sz, int post) {
  if (post) {
    for (int r = 0; r < 4; ++r) {
      m[4 * r] *= sx;
      m[4 * r + 1] *= sy;
      m[4 * r + 2] *= sz;
    }
  } else {
    for (int c = 0; c < 4; ++c) {
      m[c] *= sx;
      m[4 + c] *= sy;
      m[8 + c] *= sz;
    }
  }
  return 1;
}

int WINAPI MatrixTransform(const float m[16], const void *source, void *destination, int count, int mode) {
  if (mode != 8 && mode != 9) return 0;
  auto *out = static_cast<float *>(destination);
  for (int i = 0; i < count; ++i) {
    float x, y;
    if (mode == 8) {
      x = static_cast<float>(static_cast<const INT *>(source)[2 * i]);
      y = static_cast<float>(static_cast<const INT *>(source)[2 * i + 1]);
    } else {
      x = static_cast<const float *>(source)[2 * i];
      y = static_cast<const float *>(source)[2 * i + 1];
    }
    float X = x * m[0] + y * m[4] + m[12];
    float Y = x * m[1] + y * m[5] + m[13];
    float W = x * m[3] + y * m[7] + m[15];
    out[2 * i] = X / W;
    out[2 * i + 1] = Y / W;
  }
  return 1;
}

IMA_TABLE Table() {
  IMA_TABLE t{};
  t.identity3D = Identity3D;
  t.translate3D = Translate3D;
  t.scale3D = Scale3D;
  t.matrixTransform = MatrixTransform;
  return t;
}

}  // namespace imamatrix
