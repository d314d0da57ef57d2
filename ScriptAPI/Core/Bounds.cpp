/*
 * Supplies the object-style side of the box, meaning boxed comparison, hashing and text, and
 * registers the type's members for scripts. The arithmetic sits inline in the header, and the
 * boxed Equals ends in the exact typed one there.
 */
#include "ScriptAPI/Core/Bounds.h"

#include "ScriptAPI/Core/FormatText.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/ValueTypeHash.h"

#include "Tarvik/Registration.h"

// Engine calls read it in place as an axis-aligned box of two float triples.
static_assert(sizeof(ZorvaEngine::Bounds) == 24);

namespace ZorvaEngine
{
bool Bounds::Equals(Tarvik::Object* other) const
{
    // The class test has to precede Unbox, which needs a boxed Bounds; null and other types simply
    // compare unequal.
    if (other == nullptr || other->GetClass() != StaticClass())
        return false;
    return Equals(Tarvik::Unbox<Bounds>(other));
}

int32_t Bounds::GetHashCode() const
{
    // The shift makes the two parts count differently: part hashes 1 and 3 give 1 ^ 12 = 13,
    // swapped they give 3 ^ 4 = 7.
    return m_Center.GetHashCode() ^ HashShl(m_Extents.GetHashCode(), 2);
}

Tarvik::String* Bounds::ToString() const
{
    return FormatValues("(center {0}, extents {1})", m_Center, m_Extents);
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::Bounds, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Bounds")
{
    using ZorvaEngine::Bounds;
    r.Field("m_Center", &Bounds::m_Center);
    r.Field("m_Extents", &Bounds::m_Extents);
    r.Method("get_center", &Bounds::get_center);
    r.Method("set_center", &Bounds::set_center);
    r.Method("get_extents", &Bounds::get_extents);
    r.Method("set_extents", &Bounds::set_extents);
    r.Method("get_size", &Bounds::get_size);
    r.Method("set_size", &Bounds::set_size);
    r.Method("get_min", &Bounds::get_min);
    r.Method("get_max", &Bounds::get_max);
    r.Method("SetMinMax", &Bounds::SetMinMax);
    r.Method("Encapsulate", &Bounds::Encapsulate);
    // The unary plus turns the captureless lambda into a plain function pointer.
    r.Method("op_Equality", +[](Bounds a, Bounds b) { return a == b; });
    r.Method("op_Inequality", +[](Bounds a, Bounds b) { return a != b; });
    // Equals is overloaded, so the cast picks which one is registered.
    r.Method("Equals", static_cast<bool (Bounds::*)(Tarvik::Object*) const>(&Bounds::Equals));
    r.Method("Equals", static_cast<bool (Bounds::*)(const Bounds&) const>(&Bounds::Equals));
    r.Method("GetHashCode", &Bounds::GetHashCode);
    r.Method("ToString", &Bounds::ToString);
}
