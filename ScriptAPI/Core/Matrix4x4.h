#pragma once
// ZorvaEngine.Matrix4x4: sixteen floats column by column (row r, column c is float c * 4 + r), the
// engine's Matrix4x4f in place.

#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Vector4.h"

namespace ZorvaEngine
{
struct Matrix4x4
{
    TARVIK_STRUCT(Matrix4x4)

    float m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33;

    Matrix4x4() = default;
    Matrix4x4(Vector4 column0, Vector4 column1, Vector4 column2, Vector4 column3);

    Vector3 get_lossyScale() const;
    Vector3 GetLossyScale() const { return get_lossyScale(); }
    static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
    Vector4 GetColumn(int32_t index) const;
    int32_t GetHashCode() const;
    bool Equals(Tarvik::Object* other) const;
    bool Equals(const Matrix4x4& other) const;
    Vector3 MultiplyPoint(Vector3 point) const;
    Vector3 MultiplyPoint3x4(Vector3 point) const;
    static Matrix4x4 get_identity();
    Tarvik::String* ToString() const;

    static Matrix4x4 zeroMatrix, identityMatrix;
};
} // namespace ZorvaEngine
