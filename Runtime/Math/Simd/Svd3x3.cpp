#include "Runtime/Math/Simd/Svd3x3.h"

#include <algorithm>
#include <utility>

namespace
{
constexpr int kJacobiSweeps = 5;
constexpr float kGamma = 5.828427f; // 3 + 2 sqrt 2
constexpr float kCosPi8 = 0.9238795f;
constexpr float kSinPi8 = 0.38268343f;
constexpr float kQrEpsilon = 1e-15f;
constexpr float kSqrtHalf = 0.70710678f;

float Rsqrt(float v)
{
    return 1.0f / std::sqrt(v);
}

// Symmetric 3x3 stored by its lower triangle.
struct Symmetric
{
    float s11, s21, s22, s31, s32, s33;
};

// Half-angle cosine and sine of an approximate Givens rotation that shrinks s21. Where the exact
// angle would be large, a fixed pi/4 rotation keeps the iteration convergent.
void ApproximateGivensQuaternion(float a11, float a12, float a22, float& ch, float& sh)
{
    const float c = 2.0f * (a11 - a22);
    const float s = a12;
    const bool exact = c * c > kGamma * s * s;
    const float w = Rsqrt(c * c + s * s);
    ch = exact ? w * c : kCosPi8;
    sh = exact ? w * s : kSinPi8;
}

// One conjugation S = Q^T S Q on the (1, 2) block, accumulated into qV about the axis z; then the
// matrix is rotated cyclically so that the next call works on the next index pair.
void JacobiConjugation(int x, int y, int z, Symmetric& S, Quaternionf& qV)
{
    float ch, sh;
    ApproximateGivensQuaternion(S.s11, S.s21, S.s22, ch, sh);
    const float scale = ch * ch + sh * sh;
    const float a = (ch * ch - sh * sh) / scale;
    const float b = (2.0f * sh * ch) / scale;

    const Symmetric o = S;
    Symmetric n;
    n.s11 = a * (a * o.s11 + b * o.s21) + b * (a * o.s21 + b * o.s22);
    n.s21 = a * (-b * o.s11 + a * o.s21) + b * (-b * o.s21 + a * o.s22);
    n.s22 = -b * (-b * o.s11 + a * o.s21) + a * (-b * o.s21 + a * o.s22);
    n.s31 = a * o.s31 + b * o.s32;
    n.s32 = -b * o.s31 + a * o.s32;
    n.s33 = o.s33;

    // qV = qV * (rotation about axis z with half angle (ch, sh)).
    const float tmp[3] = {qV[0] * sh, qV[1] * sh, qV[2] * sh};
    const float shw = sh * qV.w;
    for (int i = 0; i < 4; ++i)
        qV[i] *= ch;
    qV[z] += shw;
    qV.w -= tmp[z];
    qV[x] += tmp[y];
    qV[y] -= tmp[x];

    S.s11 = n.s22;
    S.s21 = n.s32;
    S.s22 = n.s33;
    S.s31 = n.s21;
    S.s32 = n.s31;
    S.s33 = n.s11;
}

Quaternionf JacobiEigenanalysis(Symmetric S)
{
    Quaternionf qV = Quaternionf::identity();
    for (int sweep = 0; sweep < kJacobiSweeps; ++sweep)
    {
        JacobiConjugation(0, 1, 2, S, qV); // pair (0, 1)
        JacobiConjugation(1, 2, 0, S, qV); // pair (1, 2)
        JacobiConjugation(2, 0, 1, S, qV); // pair (0, 2)
        qV = qV * Rsqrt(Dot(qV, qV));
    }
    return qV;
}

// Swaps columns i and j of B when the condition holds, negating one so that V stays a rotation; the
// same permutation is applied to V through its quaternion.
void CondNegSwap(bool c, Matrix3x3f& B, int i, int j, Quaternionf& qV, const Quaternionf& permutation)
{
    for (int r = 0; r < 3; ++r)
    {
        const float bi = B.Get(r, i), bj = B.Get(r, j);
        B.Get(r, i) = c ? bj : bi;
        B.Get(r, j) = c ? -bi : bj;
    }
    const Quaternionf permuted = qV * permutation;
    for (int k = 0; k < 4; ++k)
        qV[k] = c ? permuted[k] : qV[k];
}

void SortSingularValues(Matrix3x3f& B, Quaternionf& qV)
{
    const Quaternionf swap01(0.0f, 0.0f, kSqrtHalf, kSqrtHalf);
    const Quaternionf swap02(0.0f, -kSqrtHalf, 0.0f, kSqrtHalf);
    const Quaternionf swap12(kSqrtHalf, 0.0f, 0.0f, kSqrtHalf);

    float rho1 = SqrMagnitude(B.GetColumn(0));
    float rho2 = SqrMagnitude(B.GetColumn(1));
    float rho3 = SqrMagnitude(B.GetColumn(2));

    bool c = rho1 < rho2;
    CondNegSwap(c, B, 0, 1, qV, swap01);
    float t = rho1;
    rho1 = c ? rho2 : rho1;
    rho2 = c ? t : rho2;

    c = rho1 < rho3;
    CondNegSwap(c, B, 0, 2, qV, swap02);
    t = rho3;
    rho3 = c ? rho1 : rho3;
    rho1 = c ? t : rho1;

    c = rho2 < rho3;
    CondNegSwap(c, B, 1, 2, qV, swap12);
}

// Half-angle cosine and sine of the Givens rotation that zeroes a2 against a1.
void QRGivensQuaternion(float a1, float a2, float& ch, float& sh)
{
    const float rho = std::sqrt(a1 * a1 + a2 * a2);
    sh = rho > kQrEpsilon ? a2 : 0.0f;
    ch = std::fabs(a1) + std::max(rho, kQrEpsilon);
    if (a1 < 0.0f)
        std::swap(sh, ch);
    const float w = Rsqrt(ch * ch + sh * sh);
    ch *= w;
    sh *= w;
}

// Applies the Givens rotation with half angle (ch, sh) to rows i and j of R from the left.
void RotateRows(Matrix3x3f& R, int i, int j, float ch, float sh)
{
    const float a = 1.0f - 2.0f * sh * sh;
    const float b = 2.0f * ch * sh;
    for (int c = 0; c < 3; ++c)
    {
        const float ri = R.Get(i, c), rj = R.Get(j, c);
        R.Get(i, c) = a * ri + b * rj;
        R.Get(j, c) = -b * ri + a * rj;
    }
}

// B = U * R with R upper triangular; returns U as a quaternion and leaves R in B.
Quaternionf QRDecomposition(Matrix3x3f& B)
{
    float ch1, sh1, ch2, sh2, ch3, sh3;
    QRGivensQuaternion(B.Get(0, 0), B.Get(1, 0), ch1, sh1);
    RotateRows(B, 0, 1, ch1, sh1);
    QRGivensQuaternion(B.Get(0, 0), B.Get(2, 0), ch2, sh2);
    RotateRows(B, 0, 2, ch2, sh2);
    QRGivensQuaternion(B.Get(1, 1), B.Get(2, 1), ch3, sh3);
    RotateRows(B, 1, 2, ch3, sh3);
    // The three rotations are about z, -y and x in that order.
    return Quaternionf(0.0f, 0.0f, sh1, ch1) * Quaternionf(0.0f, -sh2, 0.0f, ch2) * Quaternionf(sh3, 0.0f, 0.0f, ch3);
}

struct Decomposition
{
    Quaternionf u, v;
    float sigma[3];
};

Decomposition Decompose(const Matrix3x3f& m)
{
    Matrix3x3f mt = m;
    mt.Transpose();
    const Matrix3x3f a = mt * m;
    Decomposition d;
    d.v = JacobiEigenanalysis({a.Get(0, 0), a.Get(1, 0), a.Get(1, 1), a.Get(2, 0), a.Get(2, 1), a.Get(2, 2)});

    Matrix3x3f v;
    QuaternionToMatrix3x3(d.v, v);
    Matrix3x3f b = m * v;
    SortSingularValues(b, d.v);
    d.u = QRDecomposition(b);
    for (int i = 0; i < 3; ++i)
        d.sigma[i] = b.Get(i, i);
    return d;
}
} // namespace

Matrix3x3f SvdInverse3x3(const Matrix3x3f& m)
{
    const Decomposition d = Decompose(m);
    Matrix3x3f u, v;
    QuaternionToMatrix3x3(d.u, u);
    QuaternionToMatrix3x3(d.v, v);
    Vector3f inverseSigma;
    for (int i = 0; i < 3; ++i)
        inverseSigma[i] = std::fabs(d.sigma[i]) >= 0.000001f ? 1.0f / d.sigma[i] : 0.0f;
    v.Scale(inverseSigma);
    u.Transpose();
    return v * u;
}

Quaternionf SvdRotation3x3(const Matrix3x3f& m)
{
    const Decomposition d = Decompose(m);
    return d.u * Conjugate(d.v);
}
