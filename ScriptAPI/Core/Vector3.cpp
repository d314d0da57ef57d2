#include "ScriptAPI/Core/Vector3.h"

#include "Runtime/Math/Vector3.h"
#include "ScriptAPI/Core/FormatText.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/ValueTypeHash.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <cmath>
#include <limits>

// Engine calls read the script value in place as their own vector.
static_assert(sizeof(ZorvaEngine::Vector3) == sizeof(Vector3f));

namespace ZorvaEngine
{
Vector3 Vector3::zeroVector, Vector3::oneVector, Vector3::upVector, Vector3::downVector, Vector3::leftVector,
    Vector3::rightVector, Vector3::forwardVector, Vector3::backVector, Vector3::positiveInfinityVector,
    Vector3::negativeInfinityVector;

namespace
{
void InitializeVector3()
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    Vector3::zeroVector = Vector3(0.0f, 0.0f, 0.0f);
    Vector3::oneVector = Vector3(1.0f, 1.0f, 1.0f);
    Vector3::upVector = Vector3(0.0f, 1.0f, 0.0f);
    Vector3::downVector = Vector3(0.0f, -1.0f, 0.0f);
    Vector3::leftVector = Vector3(-1.0f, 0.0f, 0.0f);
    Vector3::rightVector = Vector3(1.0f, 0.0f, 0.0f);
    Vector3::forwardVector = Vector3(0.0f, 0.0f, 1.0f);
    Vector3::backVector = Vector3(0.0f, 0.0f, -1.0f);
    Vector3::positiveInfinityVector = Vector3(kInfinity, kInfinity, kInfinity);
    Vector3::negativeInfinityVector = Vector3(-kInfinity, -kInfinity, -kInfinity);
}

Vector3 Constant(const Vector3& value)
{
    Tarvik::EnsureClassInitialized<Vector3>();
    return value;
}
} // namespace

float Vector3::get_Item(int32_t index) const
{
    switch (index)
    {
    case 0:
        return x;
    case 1:
        return y;
    case 2:
        return z;
    default:
        Tarvik::Throw<Tarvik::IndexOutOfRangeException>("Vector3 has components 0 to 2 only.");
    }
}

void Vector3::set_Item(int32_t index, float value)
{
    switch (index)
    {
    case 0:
        x = value;
        break;
    case 1:
        y = value;
        break;
    case 2:
        z = value;
        break;
    default:
        Tarvik::Throw<Tarvik::IndexOutOfRangeException>("Vector3 has components 0 to 2 only.");
    }
}

Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t)
{
    t = Mathf::Clamp01(t);
    return Vector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta)
{
    const float dx = target.x - current.x, dy = target.y - current.y, dz = target.z - current.z;
    const float s = (dx * dx + dy * dy) + dz * dz;
    if (s == 0.0f || s <= maxDistanceDelta * maxDistanceDelta)
        return target;
    const float length = std::sqrt(s);
    return Vector3(current.x + dx / length * maxDistanceDelta, current.y + dy / length * maxDistanceDelta,
                   current.z + dz / length * maxDistanceDelta);
}

int32_t Vector3::GetHashCode() const
{
    return FloatHash(x) ^ HashShl(FloatHash(y), 2) ^ HashShr(FloatHash(z), 2);
}

bool Vector3::Equals(Tarvik::Object* other) const
{
    if (other == nullptr || other->GetClass() != StaticClass())
        return false;
    return Equals(Tarvik::Unbox<Vector3>(other));
}

Vector3 Vector3::Normalize(Vector3 value)
{
    const float length = Magnitude(value);
    if (length > kVectorNormalizeThreshold)
        return Vector3(value.x / length, value.y / length, value.z / length);
    return get_zero();
}

float Vector3::Angle(Vector3 from, Vector3 to)
{
    const float d = std::sqrt(from.get_sqrMagnitude() * to.get_sqrMagnitude());
    if (d < 1e-15f)
        return 0.0f;
    const float c = Mathf::Clamp(Dot(from, to) / d, -1.0f, 1.0f);
    return static_cast<float>(std::acos(static_cast<double>(c))) * 57.29578f;
}

float Vector3::Distance(Vector3 a, Vector3 b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt((dx * dx + dy * dy) + dz * dz);
}

Vector3 Vector3::ClampMagnitude(Vector3 vector, float maxLength)
{
    const float s = vector.get_sqrMagnitude();
    if (s > maxLength * maxLength)
    {
        const float length = std::sqrt(s);
        return Vector3(vector.x / length * maxLength, vector.y / length * maxLength, vector.z / length * maxLength);
    }
    return vector;
}

float Vector3::Magnitude(Vector3 v)
{
    return std::sqrt((v.x * v.x + v.y * v.y) + v.z * v.z);
}

Vector3 Vector3::Min(Vector3 a, Vector3 b)
{
    return Vector3(Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z));
}

Vector3 Vector3::Max(Vector3 a, Vector3 b)
{
    return Vector3(Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z));
}

Tarvik::String* Vector3::ToString() const
{
    return FormatValues("({0:F3}, {1:F3}, {2:F3})", x, y, z);
}

Vector3 Vector3::get_zero()
{
    return Constant(zeroVector);
}
Vector3 Vector3::get_one()
{
    return Constant(oneVector);
}
Vector3 Vector3::get_forward()
{
    return Constant(forwardVector);
}
Vector3 Vector3::get_back()
{
    return Constant(backVector);
}
Vector3 Vector3::get_up()
{
    return Constant(upVector);
}
Vector3 Vector3::get_down()
{
    return Constant(downVector);
}
Vector3 Vector3::get_left()
{
    return Constant(leftVector);
}
Vector3 Vector3::get_right()
{
    return Constant(rightVector);
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::Vector3, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Vector3")
{
    using ZorvaEngine::Vector3;
    r.Field("x", &Vector3::x);
    r.Field("y", &Vector3::y);
    r.Field("z", &Vector3::z);
    r.StaticField("zeroVector", &Vector3::zeroVector);
    r.StaticField("oneVector", &Vector3::oneVector);
    r.StaticField("upVector", &Vector3::upVector);
    r.StaticField("downVector", &Vector3::downVector);
    r.StaticField("leftVector", &Vector3::leftVector);
    r.StaticField("rightVector", &Vector3::rightVector);
    r.StaticField("forwardVector", &Vector3::forwardVector);
    r.StaticField("backVector", &Vector3::backVector);
    r.StaticField("positiveInfinityVector", &Vector3::positiveInfinityVector);
    r.StaticField("negativeInfinityVector", &Vector3::negativeInfinityVector);
    r.StaticConstructor(&ZorvaEngine::InitializeVector3);
    r.Method("Lerp", &Vector3::Lerp);
    r.Method("MoveTowards", &Vector3::MoveTowards);
    r.Method("get_Item", &Vector3::get_Item);
    r.Method("set_Item", &Vector3::set_Item);
    r.Method("Scale", &Vector3::Scale);
    r.Method("Cross", &Vector3::Cross);
    r.Method("GetHashCode", &Vector3::GetHashCode);
    r.Method("Equals", static_cast<bool (Vector3::*)(Tarvik::Object*) const>(&Vector3::Equals));
    r.Method("Equals", static_cast<bool (Vector3::*)(const Vector3&) const>(&Vector3::Equals));
    r.Method("Normalize", static_cast<Vector3 (*)(Vector3)>(&Vector3::Normalize));
    r.Method("Normalize", static_cast<void (Vector3::*)()>(&Vector3::Normalize));
    r.Method("get_normalized", &Vector3::get_normalized);
    r.Method("Dot", &Vector3::Dot);
    r.Method("Angle", &Vector3::Angle);
    r.Method("Distance", &Vector3::Distance);
    r.Method("ClampMagnitude", &Vector3::ClampMagnitude);
    r.Method("Magnitude", &Vector3::Magnitude);
    r.Method("get_magnitude", &Vector3::get_magnitude);
    r.Method("get_sqrMagnitude", &Vector3::get_sqrMagnitude);
    r.Method("Min", &Vector3::Min);
    r.Method("Max", &Vector3::Max);
    r.Method("op_Addition", +[](Vector3 a, Vector3 b) { return a + b; });
    r.Method("op_Subtraction", +[](Vector3 a, Vector3 b) { return a - b; });
    r.Method("op_UnaryNegation", +[](Vector3 a) { return -a; });
    r.Method("op_Multiply", +[](Vector3 a, float d) { return a * d; });
    r.Method("op_Multiply", +[](float d, Vector3 a) { return d * a; });
    r.Method("op_Division", +[](Vector3 a, float d) { return a / d; });
    r.Method("op_Equality", +[](Vector3 a, Vector3 b) { return a == b; });
    r.Method("op_Inequality", +[](Vector3 a, Vector3 b) { return a != b; });
    r.Method("ToString", &Vector3::ToString);
    r.Method("get_zero", &Vector3::get_zero);
    r.Method("get_one", &Vector3::get_one);
    r.Method("get_forward", &Vector3::get_forward);
    r.Method("get_back", &Vector3::get_back);
    r.Method("get_up", &Vector3::get_up);
    r.Method("get_down", &Vector3::get_down);
    r.Method("get_left", &Vector3::get_left);
    r.Method("get_right", &Vector3::get_right);
}
