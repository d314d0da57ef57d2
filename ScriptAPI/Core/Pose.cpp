/*
 * Implements the boxed comparison, hash and text of Pose, fills its shared identity value and
 * registers Pose and IntRange with the script runtime. Hash and text are built from those of the
 * position and rotation.
 */
#include "ScriptAPI/Core/Pose.h"

#include "ScriptAPI/Core/FormatText.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/ValueTypeHash.h"

#include "Tarvik/Registration.h"

static_assert(sizeof(ZorvaEngine::Pose) == 28);

namespace ZorvaEngine
{
Pose Pose::k_Identity;

namespace
{
void InitializePose()
{
    // Until this has run, the rotation in k_Identity is all zeros, which is not a rotation.
    // get_identity makes sure that the Quaternion class is initialized first.
    Pose::k_Identity = Pose(Vector3::get_zero(), Quaternion::get_identity());
}
} // namespace

bool Pose::Equals(Tarvik::Object* other) const
{
    // The class must match exactly before the value is unboxed as a Pose.
    if (other == nullptr || other->GetClass() != StaticClass())
        return false;
    const Pose value = Tarvik::Unbox<Pose>(other);
    return Equals(value);
}

int32_t Pose::GetHashCode() const
{
    return position.GetHashCode() ^ HashShl(rotation.GetHashCode(), 1);
}

Tarvik::String* Pose::ToString() const
{
    return FormatValues("(position {0}, rotation {1})", position.ToString(), rotation.ToString());
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::Pose, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Pose")
{
    using ZorvaEngine::Pose;
    r.Field("position", &Pose::position);
    r.Field("rotation", &Pose::rotation);
    r.StaticField("k_Identity", &Pose::k_Identity);
    r.StaticConstructor(&ZorvaEngine::InitializePose);
    r.Method("Equals", static_cast<bool (Pose::*)(Tarvik::Object*) const>(&Pose::Equals));
    r.Method("Equals", static_cast<bool (Pose::*)(const Pose&) const>(&Pose::Equals));
    r.Method("GetHashCode", &Pose::GetHashCode);
    r.Method("ToString", &Pose::ToString);
}

TARVIK_REGISTER(ZorvaEngine::IntRange, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "IntRange")
{
    using ZorvaEngine::IntRange;
    r.Field("start", &IntRange::start);
    r.Field("length", &IntRange::length);
    // Start 3 and length 4 give end 7, one past the last index; it is computed on each call and
    // not stored.
    r.Method("get_end", &IntRange::get_end);
}
