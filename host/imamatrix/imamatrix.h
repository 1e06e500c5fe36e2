// The imaging system's matrix slots (98, 103, 105 and 112 of IMA_TABLE),
// for the places that drive a file output processor without the imaging
// system: zrhost's processor jobs and the processors' own tests. Points
// are row vectors; `post` 0 applies the new operation before the matrix,
// nonzero after it.
#pragma once

#include "ima.h"

namespace imamatrix {

void WINAPI Identity3D(float m[16]);
int WINAPI Translate3D(float m[16], float tx, float ty, float tz, int post);
int WINAPI Scale3D(float m[16], float sx, float sy, float sz, int post);
// Modes 8 (integer points in) and 9 (float points in), float points out;
// 0 for any other mode.
int WINAPI MatrixTransform(const float m[16], const void *source, void *destination, int count, int mode);

// A table holding only those four slots.
IMA_TABLE Table();

}  // namespace imamatrix
