#pragma once
// Vectorised 4x4 matrix kernels (column-major). Each has an SSE form and a portable scalar form with
// the same contract; the two differ only in rounding.

#include "Runtime/Math/Matrix4x4.h"

void CopyMatrix4x4(const Matrix4x4f* src, Matrix4x4f* dst);
// src may equal dst.
void TransposeMatrix4x4(const Matrix4x4f* src, Matrix4x4f* dst);
// out = a * b; out may equal a or b.
void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);
// out[i] = a[i] * b[i] for i < count (count >= 1); out may be the array a or b.
void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count);
// out[i] = base * a[i] * b[i] for i < count (count >= 1); out may be the array a or b.
void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                    int count);

void CopyMatrix4x4_Scalar(const Matrix4x4f* src, Matrix4x4f* dst);
void TransposeMatrix4x4_Scalar(const Matrix4x4f* src, Matrix4x4f* dst);
void MultiplyMatrices4x4_Scalar(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);
void MultiplyMatrixArray4x4_Scalar(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count);
void MultiplyMatrixArrayWithBase4x4_Scalar(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                           Matrix4x4f* out, int count);
