#include "ScriptAPI/Core/Vector2.h"

#include "Runtime/Math/Vector2.h"
#include "ScriptAPI/Core/FormatText.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/ValueTypeHash.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <cmath>
#include <limits>

static_assert(sizeof(ZorvaEngine::Vector2) == sizeof(Vector2f));

namespace ZorvaEngine
{
Vector2 Vector2::zeroVector, Vector2::oneVector, Vector2::upVector, Vector2::downVector, Vector2::leftVector,
    Vector2::rightVector, Vector2::positiveInfinityVector, Vector2::negativeInfinityVector;

namespace
{
void InitializeVector2()
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    Vector2::zeroVector = Vector2(0.0f, 0.0f);
    Vector2::oneVector = Vector2(1.0f, 1.0f);
    Vector2::upVector = Vector2(0.0f, 1.0f);
    Vector2::downVector = Vector2(0.0f, -1.0f);
    Vector2::leftVector = Vector2(-1.0f, 0.0f);
    Vector2::rightVector = Vector2(1.0f, 0.0f);
    Vector2::positiveInfinityVector = Vector2(kInfinity, kInfinity);
    Vector2::negativeInfinityVector = Vector2(-kInfinity, -kInfinity);
}

Vector2 Constant(const Vector2& value)
{
    Tarvik::EnsureClassInitialized<Vector2>();
    return value;
}

constexpr const char* kIndexMessage = "Vector2 has components 0 and 1 only.";
} // namespace

float Vector2::get_Item(int32_t index) const
{
    if (index == 0)
        return x;
    if (index == 1)
        return y;
    Tarvik::Throw<Tarvik::IndexOutOfRangeException>(kIndexMessage);
}

void Vector2::set_Item(int32_t index, float value)
{
    if (index == 0)
        x = value;
    else if (index == 1)
        y = value;
    else
        Tarvik::Throw<Tarvik::IndexOutOfRangeException>(kIndexMessage);
}

Tarvik::String* Vector2::ToString() const
{
    return FormatValues("({0:F3}, {1:F3})", x, y);
}

int32_t Vector2::GetHashCode() const
{
    return FloatHash(x) ^ HashShl(FloatHash(y), 2);
}

bool Vector2::Equals(Tarvik::Object* other) const
{
    if (other == nullptr || other->GetClass() != StaticClass())
        return false;
    return Equals(Tarvik::Unbox<Vector2>(other));
}

float Vector2::get_magnitude() const
{
    return std::sqrt(x * x + y * y);
}

float Vector2::Angle(Vector2 from, Vector2 to)
{
    const float d = std::sqrt(from.get_sqrMagnitude() * to.get_sqrMagnitude());
    if (d < 1e-15f)
        return 0.0f;
    const float c = Mathf::Clamp(Dot(from, to) / d, -1.0f, 1.0f);
    return static_cast<float>(std::acos(static_cast<double>(c))) * 57.29578f;
}

float Vector2::Distance(Vector2 a, Vector2 b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

Vector2 Vector2::get_zero()
{
    return Constant(zeroVector);
}
Vector2 Vector2::get_one()
{
    return Constant(oneVector);
}
Vector2 Vector2::get_up()
{
    return Constant(upVector);
}
Vector2 Vector2::get_down()
{
    return Constant(downVector);
}
Vector2 Vector2::get_left()
{
    return Constant(leftVector);
}
Vector2 Vector2::get_right()
{
    return Constant(rightVector);
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::Vector2, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Vector2")
{
    using ZorvaEngine::Vector2;
    using ZorvaEngine::Vector3;
    r.Field("x", &Vector2::x);
    r.Field("y", &Vector2::y);
    r.StaticField("zeroVector", &Vector2::zeroVector);
    r.StaticField("oneVector", &Vector2::oneVector);
    r.StaticField("upVector", &Vector2::upVector);
    r.StaticField("downVector", &Vector2::downVector);
    r.StaticField("leftVector", &Vector2::leftVector);
    r.StaticField("rightVector", &Vector2::rightVector);
    r.StaticField("positiveInfinityVector", &Vector2::positiveInfinityVector);
    r.StaticField("negativeInfinityVector", &Vector2::negativeInfinityVector);
    r.StaticConstructor(&ZorvaEngine::InitializeVector2);
    r.Method("get_Item", &Vector2::get_Item);
    r.Method("set_Item", &Vector2::set_Item);
    r.Method("Scale", &Vector2::Scale);
    r.Method("ToString", &Vector2::ToString);
    r.Method("GetHashCode", &Vector2::GetHashCode);
    r.Method("Equals", static_cast<bool (Vector2::*)(Tarvik::Object*) const>(&Vector2::Equals));
    r.Method("Equals", static_cast<bool (Vector2::*)(const Vector2&) const>(&Vector2::Equals));
    r.Method("Dot", &Vector2::Dot);
    r.Method("get_magnitude", &Vector2::get_magnitude);
    r.Method("get_sqrMagnitude", &Vector2::get_sqrMagnitude);
    r.Method("Angle", &Vector2::Angle);
    r.Method("Distance", &Vector2::Distance);
    r.Method("op_Addition", +[](Vector2 a, Vector2 b) { return a + b; });
    r.Method("op_Subtraction", +[](Vector2 a, Vector2 b) { return a - b; });
    r.Method("op_Multiply", +[](Vector2 a, Vector2 b) { return a * b; });
    r.Method("op_Division", +[](Vector2 a, Vector2 b) { return a / b; });
    r.Method("op_Multiply", +[](Vector2 a, float d) { return a * d; });
    r.Method("op_Division", +[](Vector2 a, float d) { return a / d; });
    r.Method("op_Equality", +[](Vector2 a, Vector2 b) { return a == b; });
    r.Method("op_Inequality", +[](Vector2 a, Vector2 b) { return a != b; });
    r.Method("op_Implicit", &Vector2::ImplicitFromVector3);
    r.Method("op_Implicit", &Vector2::ImplicitToVector3);
    r.Method("get_zero", &Vector2::get_zero);
    r.Method("get_one", &Vector2::get_one);
    r.Method("get_up", &Vector2::get_up);
    r.Method("get_down", &Vector2::get_down);
    r.Method("get_left", &Vector2::get_left);
    r.Method("get_right", &Vector2::get_right);
}
