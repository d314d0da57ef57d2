#include "ScriptAPI/Core/Vector2Int.h"

#include "ScriptAPI/Core/FormatText.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/ValueTypeHash.h"

#include "Tarvik/Registration.h"

#include <cmath>

namespace ZorvaEngine
{
Vector2Int Vector2Int::s_Zero, Vector2Int::s_One, Vector2Int::s_Up, Vector2Int::s_Down, Vector2Int::s_Left,
    Vector2Int::s_Right;
Vector3Int Vector3Int::s_Zero, Vector3Int::s_One, Vector3Int::s_Up, Vector3Int::s_Down, Vector3Int::s_Left,
    Vector3Int::s_Right;

namespace
{
void InitializeVector2Int()
{
    Vector2Int::s_Zero = Vector2Int(0, 0);
    Vector2Int::s_One = Vector2Int(1, 1);
    Vector2Int::s_Up = Vector2Int(0, 1);
    Vector2Int::s_Down = Vector2Int(0, -1);
    Vector2Int::s_Left = Vector2Int(-1, 0);
    Vector2Int::s_Right = Vector2Int(1, 0);
}

void InitializeVector3Int()
{
    Vector3Int::s_Zero = Vector3Int(0, 0, 0);
    Vector3Int::s_One = Vector3Int(1, 1, 1);
    Vector3Int::s_Up = Vector3Int(0, 1, 0);
    Vector3Int::s_Down = Vector3Int(0, -1, 0);
    Vector3Int::s_Left = Vector3Int(-1, 0, 0);
    Vector3Int::s_Right = Vector3Int(1, 0, 0);
}

Vector2Int Constant(const Vector2Int& value)
{
    Tarvik::EnsureClassInitialized<Vector2Int>();
    return value;
}
} // namespace

float Vector2Int::get_magnitude() const
{
    return std::sqrt(static_cast<float>(get_sqrMagnitude()));
}

bool Vector2Int::Equals(Tarvik::Object* other) const
{
    if (other == nullptr || other->GetClass() != StaticClass())
        return false;
    return Equals(Tarvik::Unbox<Vector2Int>(other));
}

Tarvik::String* Vector2Int::ToString() const
{
    return FormatValues("({0}, {1})", m_X, m_Y);
}

Vector2Int Vector2Int::get_zero()
{
    return Constant(s_Zero);
}
Vector2Int Vector2Int::get_one()
{
    return Constant(s_One);
}
Vector2Int Vector2Int::get_up()
{
    return Constant(s_Up);
}
Vector2Int Vector2Int::get_down()
{
    return Constant(s_Down);
}
Vector2Int Vector2Int::get_left()
{
    return Constant(s_Left);
}
Vector2Int Vector2Int::get_right()
{
    return Constant(s_Right);
}

bool Vector3Int::Equals(Tarvik::Object* other) const
{
    if (other == nullptr || other->GetClass() != StaticClass())
        return false;
    return Equals(Tarvik::Unbox<Vector3Int>(other));
}

int32_t Vector3Int::GetHashCode() const
{
    return HashShr(m_Y, 28) ^ HashShl(m_Y, 4) ^ HashShr(m_Z, 4) ^ HashShl(m_Z, 28) ^ m_X;
}

Tarvik::String* Vector3Int::ToString() const
{
    return FormatValues("({0}, {1}, {2})", m_X, m_Y, m_Z);
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::Vector2Int, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Vector2Int")
{
    using ZorvaEngine::Vector2Int;
    r.Field("m_X", &Vector2Int::m_X);
    r.Field("m_Y", &Vector2Int::m_Y);
    r.StaticField("s_Zero", &Vector2Int::s_Zero);
    r.StaticField("s_One", &Vector2Int::s_One);
    r.StaticField("s_Up", &Vector2Int::s_Up);
    r.StaticField("s_Down", &Vector2Int::s_Down);
    r.StaticField("s_Left", &Vector2Int::s_Left);
    r.StaticField("s_Right", &Vector2Int::s_Right);
    r.StaticConstructor(&ZorvaEngine::InitializeVector2Int);
    r.Method("get_x", &Vector2Int::get_x);
    r.Method("set_x", &Vector2Int::set_x);
    r.Method("get_y", &Vector2Int::get_y);
    r.Method("set_y", &Vector2Int::set_y);
    r.Method("get_magnitude", &Vector2Int::get_magnitude);
    r.Method("get_sqrMagnitude", &Vector2Int::get_sqrMagnitude);
    r.Method("op_Implicit", &Vector2Int::ImplicitToVector2);
    r.Method("op_Addition", +[](Vector2Int a, Vector2Int b) { return a + b; });
    r.Method("op_Subtraction", +[](Vector2Int a, Vector2Int b) { return a - b; });
    r.Method("op_Multiply", +[](Vector2Int a, int32_t d) { return a * d; });
    r.Method("op_Equality", +[](Vector2Int a, Vector2Int b) { return a == b; });
    r.Method("op_Inequality", +[](Vector2Int a, Vector2Int b) { return a != b; });
    r.Method("Equals", static_cast<bool (Vector2Int::*)(Tarvik::Object*) const>(&Vector2Int::Equals));
    r.Method("Equals", static_cast<bool (Vector2Int::*)(const Vector2Int&) const>(&Vector2Int::Equals));
    r.Method("GetHashCode", &Vector2Int::GetHashCode);
    r.Method("ToString", &Vector2Int::ToString);
    r.Method("get_zero", &Vector2Int::get_zero);
    r.Method("get_one", &Vector2Int::get_one);
    r.Method("get_up", &Vector2Int::get_up);
    r.Method("get_down", &Vector2Int::get_down);
    r.Method("get_left", &Vector2Int::get_left);
    r.Method("get_right", &Vector2Int::get_right);
}

TARVIK_REGISTER(ZorvaEngine::Vector3Int, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Vector3Int")
{
    using ZorvaEngine::Vector3Int;
    r.Field("m_X", &Vector3Int::m_X);
    r.Field("m_Y", &Vector3Int::m_Y);
    r.Field("m_Z", &Vector3Int::m_Z);
    r.StaticField("s_Zero", &Vector3Int::s_Zero);
    r.StaticField("s_One", &Vector3Int::s_One);
    r.StaticField("s_Up", &Vector3Int::s_Up);
    r.StaticField("s_Down", &Vector3Int::s_Down);
    r.StaticField("s_Left", &Vector3Int::s_Left);
    r.StaticField("s_Right", &Vector3Int::s_Right);
    r.StaticConstructor(&ZorvaEngine::InitializeVector3Int);
    r.Method("get_x", &Vector3Int::get_x);
    r.Method("set_x", &Vector3Int::set_x);
    r.Method("get_y", &Vector3Int::get_y);
    r.Method("set_y", &Vector3Int::set_y);
    r.Method("get_z", &Vector3Int::get_z);
    r.Method("set_z", &Vector3Int::set_z);
    r.Method("op_Equality", +[](Vector3Int a, Vector3Int b) { return a == b; });
    r.Method("Equals", static_cast<bool (Vector3Int::*)(Tarvik::Object*) const>(&Vector3Int::Equals));
    r.Method("Equals", static_cast<bool (Vector3Int::*)(const Vector3Int&) const>(&Vector3Int::Equals));
    r.Method("GetHashCode", &Vector3Int::GetHashCode);
    r.Method("ToString", &Vector3Int::ToString);
}
