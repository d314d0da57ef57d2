/*
 * Registers the fields of three value types, BoundsInt, PropertyName and SphericalHarmonicsL2,
 * under their script names. There is no other logic here: each entry pairs a name with a member
 * pointer, so renaming a member means changing both halves of its line.
 */
#include "ScriptAPI/Core/ValueTypes.h"

#include "ScriptAPI/Core/Object.h"

#include "Tarvik/Registration.h"

namespace ZorvaEngine
{

// These registrations stand inside the namespace, so the types and kCoreModuleImage need no
// ZorvaEngine prefix; the script namespace is still spelled out as a string.
TARVIK_REGISTER(BoundsInt, kCoreModuleImage, "ZorvaEngine", "BoundsInt")
{
    r.Field("m_Position", &BoundsInt::m_Position);
    r.Field("m_Size", &BoundsInt::m_Size);
}
TARVIK_REGISTER(PropertyName, kCoreModuleImage, "ZorvaEngine", "PropertyName")
{
    r.Field("id", &PropertyName::id);
}
TARVIK_REGISTER(Rendering::SphericalHarmonicsL2, kCoreModuleImage, "ZorvaEngine.Rendering", "SphericalHarmonicsL2")
{
    // The 27 coefficients come in three runs of nine: shr, shg, then shb. Nine is the count for
    // spherical harmonics up to degree 2: 1 + 3 + 5. Each is a separate field, not an array
    // element, so each needs its own line.
    r.Field("shr0", &Rendering::SphericalHarmonicsL2::shr0);
    r.Field("shr1", &Rendering::SphericalHarmonicsL2::shr1);
    r.Field("shr2", &Rendering::SphericalHarmonicsL2::shr2);
    r.Field("shr3", &Rendering::SphericalHarmonicsL2::shr3);
    r.Field("shr4", &Rendering::SphericalHarmonicsL2::shr4);
    r.Field("shr5", &Rendering::SphericalHarmonicsL2::shr5);
    r.Field("shr6", &Rendering::SphericalHarmonicsL2::shr6);
    r.Field("shr7", &Rendering::SphericalHarmonicsL2::shr7);
    r.Field("shr8", &Rendering::SphericalHarmonicsL2::shr8);
    r.Field("shg0", &Rendering::SphericalHarmonicsL2::shg0);
    r.Field("shg1", &Rendering::SphericalHarmonicsL2::shg1);
    r.Field("shg2", &Rendering::SphericalHarmonicsL2::shg2);
    r.Field("shg3", &Rendering::SphericalHarmonicsL2::shg3);
    r.Field("shg4", &Rendering::SphericalHarmonicsL2::shg4);
    r.Field("shg5", &Rendering::SphericalHarmonicsL2::shg5);
    r.Field("shg6", &Rendering::SphericalHarmonicsL2::shg6);
    r.Field("shg7", &Rendering::SphericalHarmonicsL2::shg7);
    r.Field("shg8", &Rendering::SphericalHarmonicsL2::shg8);
    r.Field("shb0", &Rendering::SphericalHarmonicsL2::shb0);
    r.Field("shb1", &Rendering::SphericalHarmonicsL2::shb1);
    r.Field("shb2", &Rendering::SphericalHarmonicsL2::shb2);
    r.Field("shb3", &Rendering::SphericalHarmonicsL2::shb3);
    r.Field("shb4", &Rendering::SphericalHarmonicsL2::shb4);
    r.Field("shb5", &Rendering::SphericalHarmonicsL2::shb5);
    r.Field("shb6", &Rendering::SphericalHarmonicsL2::shb6);
    r.Field("shb7", &Rendering::SphericalHarmonicsL2::shb7);
    r.Field("shb8", &Rendering::SphericalHarmonicsL2::shb8);
}
} // namespace ZorvaEngine
