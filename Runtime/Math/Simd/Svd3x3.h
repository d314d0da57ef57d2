#pragma once
// Branch-free 3x3 singular value decomposition m = U * S * V^T: a fixed number of Jacobi sweeps on
// m^T m, then a Givens QR of m * V. Its cost does not depend on the data.

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"

// Pseudo-inverse V * S+ * U^T; singular values below 0.000001 in magnitude count as zero.
Matrix3x3f SvdInverse3x3(const Matrix3x3f& m);

// Quaternion of U * V^T, the rotation nearest to m for a matrix with positive determinant. Its sign
// is not normalised (w may be negative).
Quaternionf SvdRotation3x3(const Matrix3x3f& m);
