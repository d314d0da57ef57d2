/*
 * Implements the script matrix, partly in plain float arithmetic and partly by passing its memory
 * to the engine as a Matrix4x4f. Both routes depend on the column-by-column layout: the
 * constructor fills it, GetColumn slices it, and hashing and comparison go through GetColumn. The
 * shared zero and identity matrices are filled by the class initialiser, so C++ code obtains
 * identity through get_identity, which triggers it.
 */
#include "ScriptAPI/Core/Matrix4x4.h"

#include "Runtime/Export/Math/MathBindings.h"
#include "Runtime/Math/Matrix4x4.h"
#include "ScriptAPI/Core/FormatText.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/ValueTypeHash.h"

#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

#include <cstring>

// Matrices are handed to the engine by pointer cast, so a difference in size would make it read or
// write beyond the script value.
static_assert(sizeof(ZorvaEngine::Matrix4x4) == sizeof(Matrix4x4f));

namespace ZorvaEngine
{
Matrix4x4 Matrix4x4::zeroMatrix, Matrix4x4::identityMatrix;

namespace
{
Tarvik::InternalCall<Matrix4x4_GetLossyScale_Injected_Function>
    s_GetLossyScale("ZorvaEngine.Matrix4x4::GetLossyScale_Injected(ZorvaEngine.Matrix4x4&,ZorvaEngine.Vector3&)");
Tarvik::InternalCall<Matrix4x4_TRS_Injected_Function>
    s_TRS("ZorvaEngine.Matrix4x4::TRS_Injected(ZorvaEngine.Vector3&,ZorvaEngine.Quaternion&,ZorvaEngine.Vector3&,"
          "ZorvaEngine.Matrix4x4&)");

void InitializeMatrix4x4()
{
    const Vector4 zero(0.0f, 0.0f, 0.0f, 0.0f);
    Matrix4x4::zeroMatrix = Matrix4x4(zero, zero, zero, zero);
    Matrix4x4::identityMatrix = Matrix4x4(Vector4(1.0f, 0.0f, 0.0f, 0.0f), Vector4(0.0f, 1.0f, 0.0f, 0.0f),
                                          Vector4(0.0f, 0.0f, 1.0f, 0.0f), Vector4(0.0f, 0.0f, 0.0f, 1.0f));
}

// Views the matrix as sixteen consecutive floats starting at m00, which holds as long as the
// fields stay in their declared order.
const float* Elements(const Matrix4x4& m)
{
    return &m.m00;
}
} // namespace

// The arguments are columns, not rows: column3.x lands in m03, the x translation. The initialisers
// follow the declaration order of the fields.
Matrix4x4::Matrix4x4(Vector4 column0, Vector4 column1, Vector4 column2, Vector4 column3)
    : m00(column0.x), m10(column0.y), m20(column0.z), m30(column0.w), m01(column1.x), m11(column1.y), m21(column1.z),
      m31(column1.w), m02(column2.x), m12(column2.y), m22(column2.z), m32(column2.w), m03(column3.x), m13(column3.y),
      m23(column3.z), m33(column3.w)
{
}

Vector3 Matrix4x4::get_lossyScale() const
{
    // The engine call gets a pointer to this copy, so the matrix itself is not exposed to it; the
    // answer comes back through result.
    Matrix4x4 self = *this;
    Vector3 result;
    s_GetLossyScale(reinterpret_cast<const Matrix4x4f*>(&self), reinterpret_cast<Vector3f*>(&result));
    return result;
}

Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion rotation, Vector3 scale)
{
    Matrix4x4 result;
    // The parameters are by-value copies, so their addresses can go straight to the engine, which
    // writes the finished matrix into result.
    s_TRS(reinterpret_cast<const Vector3f*>(&position), reinterpret_cast<const Quaternionf*>(&rotation),
          reinterpret_cast<const Vector3f*>(&scale), reinterpret_cast<Matrix4x4f*>(&result));
    return result;
}

// Column c starts at float c * 4, so index 3 reads floats 12 to 15, which are m03, m13, m23 and
// m33. An index outside 0 to 3 throws before memory is touched.
Vector4 Matrix4x4::GetColumn(int32_t index) const
{
    if (index < 0 || index > 3)
        Tarvik::Throw<Tarvik::IndexOutOfRangeException>("Matrix4x4 has columns 0 to 3 only.");
    const float* c = Elements(*this) + index * 4;
    return Vector4(c[0], c[1], c[2], c[3]);
}

int32_t Matrix4x4::GetHashCode() const
{
    // The differing shifts make the position of a column count, so swapping two columns usually
    // changes the hash.
    return GetColumn(0).GetHashCode() ^ HashShl(GetColumn(1).GetHashCode(), 2) ^
           HashShr(GetColumn(2).GetHashCode(), 2) ^ HashShr(GetColumn(3).GetHashCode(), 1);
}

bool Matrix4x4::Equals(Tarvik::Object* other) const
{
    // The class must match exactly before unboxing, since the object's contents are then read as a
    // matrix; null or another type is simply unequal.
    if (other == nullptr || other->GetClass() != StaticClass())
        return false;
    return Equals(Tarvik::Unbox<Matrix4x4>(other));
}

bool Matrix4x4::Equals(const Matrix4x4& other) const
{
    // Compares by the rules of Vector4::Equals and stops at the first column that differs.
    for (int32_t c = 0; c < 4; ++c)
        if (!GetColumn(c).Equals(other.GetColumn(c)))
            return false;
    return true;
}

// Full projective transform: the affine result is divided by w from the bottom row. With a bottom
// row of 0, 0, 0, 1, w is 1 and the result matches MultiplyPoint3x4; a w of zero gives infinities
// or NaN.
Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const
{
    const Vector3 t = MultiplyPoint3x4(p);
    const float w = m33 + ((m30 * p.x + m31 * p.y) + m32 * p.z);
    const float k = 1.0f / w;
    return Vector3(t.x * k, t.y * k, t.z * k);
}

// Uses the upper three rows and skips the divide, so it fits matrices whose bottom row is 0, 0, 0,
// 1. A pure translation by (5, 0, 0) takes (1, 2, 3) to (6, 2, 3). The brackets fix the order of
// the additions, and regrouping them can change the last bits.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const
{
    return Vector3(m03 + ((m00 * p.x + m01 * p.y) + m02 * p.z), m13 + ((m10 * p.x + m11 * p.y) + m12 * p.z),
                   m23 + ((m20 * p.x + m21 * p.y) + m22 * p.z));
}

Matrix4x4 Matrix4x4::get_identity()
{
    // Without this an early C++ caller could receive a matrix of zeros.
    Tarvik::EnsureClassInitialized<Matrix4x4>();
    return identityMatrix;
}

Tarvik::String* Matrix4x4::ToString() const
{
    // The arguments go row by row although storage is by column, so the text reads like a written
    // matrix. Each row, the last included, ends with a line break.
    return FormatValues("[{0:F5} {1:F5} {2:F5} {3:F5}]\n[{4:F5} {5:F5} {6:F5} {7:F5}]\n"
                        "[{8:F5} {9:F5} {10:F5} {11:F5}]\n[{12:F5} {13:F5} {14:F5} {15:F5}]\n",
                        m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33);
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::Matrix4x4, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Matrix4x4")
{
    using ZorvaEngine::Matrix4x4;
    r.Field("m00", &Matrix4x4::m00);
    r.Field("m10", &Matrix4x4::m10);
    r.Field("m20", &Matrix4x4::m20);
    r.Field("m30", &Matrix4x4::m30);
    r.Field("m01", &Matrix4x4::m01);
    r.Field("m11", &Matrix4x4::m11);
    r.Field("m21", &Matrix4x4::m21);
    r.Field("m31", &Matrix4x4::m31);
    r.Field("m02", &Matrix4x4::m02);
    r.Field("m12", &Matrix4x4::m12);
    r.Field("m22", &Matrix4x4::m22);
    r.Field("m32", &Matrix4x4::m32);
    r.Field("m03", &Matrix4x4::m03);
    r.Field("m13", &Matrix4x4::m13);
    r.Field("m23", &Matrix4x4::m23);
    r.Field("m33", &Matrix4x4::m33);
    r.StaticField("zeroMatrix", &Matrix4x4::zeroMatrix);
    r.StaticField("identityMatrix", &Matrix4x4::identityMatrix);
    r.StaticConstructor(&ZorvaEngine::InitializeMatrix4x4);
    r.Method("get_lossyScale", &Matrix4x4::get_lossyScale);
    r.Method("GetLossyScale", &Matrix4x4::GetLossyScale);
    r.Method("TRS", &Matrix4x4::TRS);
    r.Method("GetColumn", &Matrix4x4::GetColumn);
    r.Method("GetHashCode", &Matrix4x4::GetHashCode);
    // Equals is overloaded, so casts pick the boxed and the typed form one after the other.
    r.Method("Equals", static_cast<bool (Matrix4x4::*)(Tarvik::Object*) const>(&Matrix4x4::Equals));
    r.Method("Equals", static_cast<bool (Matrix4x4::*)(const Matrix4x4&) const>(&Matrix4x4::Equals));
    r.Method("MultiplyPoint", &Matrix4x4::MultiplyPoint);
    r.Method("MultiplyPoint3x4", &Matrix4x4::MultiplyPoint3x4);
    r.Method("get_identity", &Matrix4x4::get_identity);
    r.Method("ToString", &Matrix4x4::ToString);
}
