/*
 * Implements the rotation type on two paths. Inversion, blending and the Euler, axis-angle and
 * look conversions go to engine calls that take the script values by address and write into a
 * local result; angle, normalization, hash and equality are computed here. Euler and
 * get_eulerAngles speak degrees while the engine speaks radians, so they convert around the
 * Internal_ calls. The identity is a shared static, filled by the class's static constructor and
 * handed out through get_identity.
 */
#include "ScriptAPI/Core/Quaternion.h"

#include "Runtime/Export/Math/MathBindings.h"
#include "Runtime/Math/Quaternion.h"
#include "ScriptAPI/Core/FormatText.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/ValueTypeHash.h"
#include "ScriptAPI/Core/Vector4.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

#include <cmath>

// Native reinterprets pointers between the two types, so their sizes have to agree; the order of
// the components is not checked by this.
static_assert(sizeof(ZorvaEngine::Quaternion) == sizeof(Quaternionf));

namespace ZorvaEngine
{
Quaternion Quaternion::identityQuaternion;

namespace
{
constexpr float kRad2Deg = 57.29578f;
constexpr float kDeg2Rad = 0.017453292f;

// The injected forms take structures by address and return through the last parameter, while
// floats such as t and the angle go by value. Each signature must list them in that same order.
Tarvik::InternalCall<Quaternion_Inverse_Injected_Function>
    s_Inverse("ZorvaEngine.Quaternion::Inverse_Injected(ZorvaEngine.Quaternion&,ZorvaEngine.Quaternion&)");
Tarvik::InternalCall<Quaternion_Slerp_Injected_Function>
    s_Slerp("ZorvaEngine.Quaternion::Slerp_Injected(ZorvaEngine.Quaternion&,ZorvaEngine.Quaternion&,System.Single,"
            "ZorvaEngine.Quaternion&)");
Tarvik::InternalCall<Quaternion_Lerp_Injected_Function>
    s_Lerp("ZorvaEngine.Quaternion::Lerp_Injected(ZorvaEngine.Quaternion&,ZorvaEngine.Quaternion&,System.Single,"
           "ZorvaEngine.Quaternion&)");
Tarvik::InternalCall<Quaternion_Internal_FromEulerRad_Injected_Function> s_FromEulerRad(
    "ZorvaEngine.Quaternion::Internal_FromEulerRad_Injected(ZorvaEngine.Vector3&,ZorvaEngine.Quaternion&)");
Tarvik::InternalCall<Quaternion_Internal_ToEulerRad_Injected_Function> s_ToEulerRad(
    "ZorvaEngine.Quaternion::Internal_ToEulerRad_Injected(ZorvaEngine.Quaternion&,ZorvaEngine.Vector3&)");
Tarvik::InternalCall<Quaternion_AngleAxis_Injected_Function>
    s_AngleAxis("ZorvaEngine.Quaternion::AngleAxis_Injected(System.Single,ZorvaEngine.Vector3&,ZorvaEngine.Quaternion&)");
Tarvik::InternalCall<Quaternion_LookRotation_Injected_Function> s_LookRotation(
    "ZorvaEngine.Quaternion::LookRotation_Injected(ZorvaEngine.Vector3&,ZorvaEngine.Vector3&,ZorvaEngine.Quaternion&)");

// The script values in the engine's layouts, for the calls that read and write them in place.
Quaternionf* Native(Quaternion* q)
{
    // No copy is made, so the pointer must stay valid through the call. The callers below pass
    // their own by-value parameters and locals, which keeps the script's originals out of the
    // engine's reach.
    return reinterpret_cast<Quaternionf*>(q);
}
Vector3f* Native(Vector3* v)
{
    return reinterpret_cast<Vector3f*>(v);
}

void InitializeQuaternion()
{
    Quaternion::identityQuaternion = Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
}

// Adds or removes one turn at most: -90 becomes 270 and 359.999 becomes about -0.001. A value of
// -0.001 stays as it is, so tiny rounding errors remain near zero and do not jump to almost 360; a
// result can therefore be slightly negative.
float WrapEulerComponent(float degrees)
{
    if (degrees < -0.005729578f)
        return degrees + 360.0f;
    if (degrees > 359.99426f)
        return degrees - 360.0f;
    return degrees;
}
} // namespace

Quaternion Quaternion::Inverse(Quaternion rotation)
{
    // Default construction leaves the components unset; the engine call fills them before the
    // return.
    Quaternion result;
    s_Inverse(Native(&rotation), Native(&result));
    return result;
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t)
{
    Quaternion result;
    s_Slerp(Native(&a), Native(&b), t, Native(&result));
    return result;
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t)
{
    Quaternion result;
    s_Lerp(Native(&a), Native(&b), t, Native(&result));
    return result;
}

Quaternion Quaternion::Internal_FromEulerRad(Vector3 euler)
{
    Quaternion result;
    s_FromEulerRad(Native(&euler), Native(&result));
    return result;
}

Vector3 Quaternion::Internal_ToEulerRad(Quaternion rotation)
{
    Vector3 result;
    s_ToEulerRad(Native(&rotation), Native(&result));
    return result;
}

Quaternion Quaternion::AngleAxis(float angle, Vector3 axis)
{
    Quaternion result;
    s_AngleAxis(angle, Native(&axis), Native(&result));
    return result;
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards)
{
    Quaternion result;
    s_LookRotation(Native(&forward), Native(&upwards), Native(&result));
    return result;
}

Quaternion Quaternion::get_identity()
{
    // The static holds four zeros until the static constructor has run, so the class is
    // initialized on demand here. The caller gets a copy.
    Tarvik::EnsureClassInitialized<Quaternion>();
    return identityQuaternion;
}

float Quaternion::Angle(Quaternion a, Quaternion b)
{
    const float dot = Dot(a, b);
    if (IsEqualUsingDot(dot))
        return 0.0f;
    // For unit quaternions the dot product is the cosine of half the angle, hence the doubling:
    // 0.7071068 gives an acos of 45 degrees and a result of 90. fabs treats q and -q as the same
    // rotation, although == does not, and Min keeps a dot rounded above 1 from turning acos into
    // NaN.
    return std::acos(Mathf::Min(std::fabs(dot), 1.0f)) * 2.0f * kRad2Deg;
}

Vector3 Quaternion::Internal_MakePositive(Vector3 euler)
{
    return Vector3(WrapEulerComponent(euler.x), WrapEulerComponent(euler.y), WrapEulerComponent(euler.z));
}

Vector3 Quaternion::get_eulerAngles() const
{
    // The radians are scaled first because the wrapping works in degrees: -1.5707964 becomes -90
    // and then 270.
    return Internal_MakePositive(Internal_ToEulerRad(*this) * kRad2Deg);
}

Quaternion Quaternion::Euler(float x, float y, float z)
{
    return Internal_FromEulerRad(Vector3(x, y, z) * kDeg2Rad);
}

Quaternion Quaternion::Euler(Vector3 euler)
{
    return Internal_FromEulerRad(euler * kDeg2Rad);
}

Quaternion Quaternion::Normalize(Quaternion q)
{
    const float length = std::sqrt(Dot(q, q));
    // Dividing by a zero length would yield NaN, so the identity is returned instead. Otherwise
    // (0, 0, 0, 2) has length 2 and becomes (0, 0, 0, 1).
    if (length < Mathf::get_Epsilon())
        return get_identity();
    return Quaternion(q.x / length, q.y / length, q.z / length, q.w / length);
}

int32_t Quaternion::GetHashCode() const
{
    // The differing shifts keep equal components from simply cancelling in the XOR and make the
    // hash depend on which component holds a value.
    return FloatHash(x) ^ HashShl(FloatHash(y), 2) ^ HashShr(FloatHash(z), 2) ^ HashShr(FloatHash(w), 1);
}

bool Quaternion::Equals(Tarvik::Object* other) const
{
    if (other == nullptr || other->GetClass() != StaticClass())
        return false;
    return Equals(Tarvik::Unbox<Quaternion>(other));
}

bool Quaternion::Equals(const Quaternion& other) const
{
    // Works component by component, unlike ==, which uses the dot product: a quaternion of length
    // 0.5 has a dot of 0.25 with itself and so is not == to itself.
    return SingleEquals(x, other.x) && SingleEquals(y, other.y) && SingleEquals(z, other.z) &&
           SingleEquals(w, other.w);
}

Tarvik::String* Quaternion::ToString() const
{
    return FormatValues(kFourFloatsFormat, x, y, z, w);
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::Quaternion, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Quaternion")
{
    using ZorvaEngine::Quaternion;
    using ZorvaEngine::Vector3;
    r.Field("x", &Quaternion::x);
    r.Field("y", &Quaternion::y);
    r.Field("z", &Quaternion::z);
    r.Field("w", &Quaternion::w);
    r.StaticField("identityQuaternion", &Quaternion::identityQuaternion);
    r.StaticConstructor(&ZorvaEngine::InitializeQuaternion);
    r.Method("Inverse", &Quaternion::Inverse);
    r.Method("Slerp", &Quaternion::Slerp);
    r.Method("Lerp", &Quaternion::Lerp);
    r.Method("Internal_FromEulerRad", &Quaternion::Internal_FromEulerRad);
    r.Method("Internal_ToEulerRad", &Quaternion::Internal_ToEulerRad);
    r.Method("AngleAxis", &Quaternion::AngleAxis);
    r.Method("LookRotation", &Quaternion::LookRotation);
    r.Method("get_identity", &Quaternion::get_identity);
    // The operators are free functions, here wrapped in captureless lambdas that fix the operand
    // types; the leading plus turns each lambda into a plain function pointer.
    r.Method("op_Multiply", +[](Quaternion l, Quaternion q) { return l * q; });
    r.Method("op_Multiply", +[](Quaternion q, Vector3 v) { return q * v; });
    r.Method("IsEqualUsingDot", &Quaternion::IsEqualUsingDot);
    r.Method("op_Equality", +[](Quaternion a, Quaternion b) { return a == b; });
    r.Method("op_Inequality", +[](Quaternion a, Quaternion b) { return a != b; });
    r.Method("Dot", &Quaternion::Dot);
    r.Method("Angle", &Quaternion::Angle);
    r.Method("Internal_MakePositive", &Quaternion::Internal_MakePositive);
    r.Method("get_eulerAngles", &Quaternion::get_eulerAngles);
    r.Method("Euler", static_cast<Quaternion (*)(float, float, float)>(&Quaternion::Euler));
    r.Method("Euler", static_cast<Quaternion (*)(Vector3)>(&Quaternion::Euler));
    r.Method("Normalize", static_cast<Quaternion (*)(Quaternion)>(&Quaternion::Normalize));
    r.Method("Normalize", static_cast<void (Quaternion::*)()>(&Quaternion::Normalize));
    r.Method("get_normalized", &Quaternion::get_normalized);
    r.Method("GetHashCode", &Quaternion::GetHashCode);
    r.Method("Equals", static_cast<bool (Quaternion::*)(Tarvik::Object*) const>(&Quaternion::Equals));
    r.Method("Equals", static_cast<bool (Quaternion::*)(const Quaternion&) const>(&Quaternion::Equals));
    r.Method("ToString", &Quaternion::ToString);
    // ToEulerRadA and ToEulerRadB both give the raw engine angles in radians, without the scaling
    // and wrapping of get_eulerAngles.
    r.Method("ToEulerRadA", &Quaternion::ToEulerRadA);
    r.Method("ToEulerRadB", &Quaternion::ToEulerRadB);
}
