/*
 * Supplies the parts of Vector4 that need the script runtime, namely checked indexing, hashing,
 * boxed equality and text, and registers the type under its script names. The constant vectors are
 * filled by a static constructor handed over in the registration, so code that reads them must
 * first make sure it has run, as get_zero does.
 */
#include "ScriptAPI/Core/Vector4.h"

#include "Runtime/Math/Vector4.h"
#include "ScriptAPI/Core/FormatText.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/ValueTypeHash.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <cmath>
#include <limits>

// Compares sizes alone: an extra field breaks the build, but a changed component order would go
// unnoticed.
static_assert(sizeof(ZorvaEngine::Vector4) == sizeof(Vector4f));

namespace ZorvaEngine
{
Vector4 Vector4::zeroVector, Vector4::oneVector, Vector4::positiveInfinityVector, Vector4::negativeInfinityVector;

namespace
{
void InitializeVector4()
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    Vector4::zeroVector = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    Vector4::oneVector = Vector4(1.0f, 1.0f, 1.0f, 1.0f);
    Vector4::positiveInfinityVector = Vector4(kInfinity, kInfinity, kInfinity, kInfinity);
    Vector4::negativeInfinityVector = Vector4(-kInfinity, -kInfinity, -kInfinity, -kInfinity);
}
} // namespace

float Vector4::get_Item(int32_t index) const
{
    // The access below treats the fields from x onward as an array, so it depends on their
    // declaration order: index 2 gives z. Index 4 would reach past the struct.
    if (index < 0 || index > 3)
        Tarvik::Throw<Tarvik::IndexOutOfRangeException>("Vector4 has components 0 to 3 only.");
    return (&x)[index];
}

void Vector4::set_Item(int32_t index, float value)
{
    if (index < 0 || index > 3)
        Tarvik::Throw<Tarvik::IndexOutOfRangeException>("Vector4 has components 0 to 3 only.");
    (&x)[index] = value;
}

int32_t Vector4::GetHashCode() const
{
    // The components are mixed in differently because a plain XOR cancels equal hashes: four equal
    // components would give 0.
    return FloatHash(x) ^ HashShl(FloatHash(y), 2) ^ HashShr(FloatHash(z), 2) ^ HashShr(FloatHash(w), 1);
}

bool Vector4::Equals(Tarvik::Object* other) const
{
    // Null and any other boxed class compare unequal, and the class is settled before the unboxing
    // that relies on it.
    if (other == nullptr || other->GetClass() != StaticClass())
        return false;
    return Equals(Tarvik::Unbox<Vector4>(other));
}

float Vector4::get_magnitude() const
{
    // For (1, 2, 2, 4) the dot product is 25 and the magnitude 5.
    return std::sqrt(Dot(*this, *this));
}

Tarvik::String* Vector4::ToString() const
{
    return FormatValues(kFourFloatsFormat, x, y, z, w);
}

Vector4 Vector4::get_zero()
{
    // Before the static constructor runs, the statics hold the zeros of C++ static storage, so
    // even oneVector would read as zero.
    Tarvik::EnsureClassInitialized<Vector4>();
    return zeroVector;
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::Vector4, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Vector4")
{
    using ZorvaEngine::Vector4;
    r.Field("x", &Vector4::x);
    r.Field("y", &Vector4::y);
    r.Field("z", &Vector4::z);
    r.Field("w", &Vector4::w);
    r.StaticField("zeroVector", &Vector4::zeroVector);
    r.StaticField("oneVector", &Vector4::oneVector);
    r.StaticField("positiveInfinityVector", &Vector4::positiveInfinityVector);
    r.StaticField("negativeInfinityVector", &Vector4::negativeInfinityVector);
    r.StaticConstructor(&ZorvaEngine::InitializeVector4);
    r.Method("get_Item", &Vector4::get_Item);
    r.Method("set_Item", &Vector4::set_Item);
    r.Method("GetHashCode", &Vector4::GetHashCode);
    r.Method("Equals", static_cast<bool (Vector4::*)(Tarvik::Object*) const>(&Vector4::Equals));
    r.Method("Equals", static_cast<bool (Vector4::*)(const Vector4&) const>(&Vector4::Equals));
    r.Method("Dot", &Vector4::Dot);
    r.Method("get_magnitude", &Vector4::get_magnitude);
    r.Method("get_sqrMagnitude", &Vector4::get_sqrMagnitude);
    // The unary plus turns each captureless lambda into a plain function pointer.
    r.Method("op_Addition", +[](Vector4 a, Vector4 b) { return a + b; });
    r.Method("op_Subtraction", +[](Vector4 a, Vector4 b) { return a - b; });
    r.Method("op_Multiply", +[](Vector4 a, float d) { return a * d; });
    r.Method("op_Division", +[](Vector4 a, float d) { return a / d; });
    r.Method("op_Equality", +[](Vector4 a, Vector4 b) { return a == b; });
    r.Method("op_Inequality", +[](Vector4 a, Vector4 b) { return a != b; });
    r.Method("op_Implicit", &Vector4::ImplicitToVector3);
    r.Method("ToString", &Vector4::ToString);
    r.Method("get_zero", &Vector4::get_zero);
}
