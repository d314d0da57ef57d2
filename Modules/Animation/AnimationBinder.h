#pragma once
// The legacy component's curve binding: the distinct curves of all its clips as identifiers with one curve
// index each, every identifier bound to the value it drives below the component's transform (a transform's
// local position, rotation, scale or Euler angles, a game object's active state, a renderer's material
// property, a renderer's material or a sprite renderer's sprite, or a serialized field through the generic
// binding cache), the transforms the curves move, and the writers of material-property and reference values.

#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Transform;
struct RuntimeType;

// Bind types of the legacy binder beside the generic cache's: object references and material properties.
// Material kinds keep the shader property ID in bits 5 to 28 and the component in bits 29 and 30.
enum : uint32_t
{
    kBindMaterialReference = 12,
    kBindSpriteReference = 13,
    kBindMaterialFloat = 14,
    kBindMaterialColorOrVector = 15,
    kBindMaterialScaleOffset = 16,
};
inline uint32_t GetBindKind(uint32_t bindType)
{
    return bindType & 31u;
}
inline int32_t GetBindPropertyID(uint32_t bindType)
{
    return int32_t((bindType >> 5) & 0xFFFFFFu);
}
inline int32_t GetBindComponent(uint32_t bindType)
{
    return int32_t((bindType >> 29) & 3u);
}

struct CurveID
{
    core::string path;
    const RuntimeType* type = nullptr;
    core::string attribute;
    // The script's instance ID for a script field, else 0.
    InstanceID script = kInstanceIDNone;
    uint32_t hash = 0;
    // An object-reference curve (a sprite, a material) rather than a float one.
    bool reference = false;

    bool operator==(const CurveID& other) const
    {
        return hash == other.hash && path == other.path && type == other.type && attribute == other.attribute &&
               script == other.script && reference == other.reference;
    }
};
// The engine's string hash of the path and the attribute, mixed with the Transform class ID; never 0 to 2.
uint32_t MakeCurveIDHash(const core::string& path, const core::string& attribute);
CurveID MakeCurveID(const core::string& path, const RuntimeType* type, const core::string& attribute,
                    InstanceID script = kInstanceIDNone);

struct CurveIDHasher
{
    uint32_t operator()(const CurveID& id) const { return id.hash; }
};
// Identifier to curve index.
typedef core::hash_map<CurveID, int32_t, CurveIDHasher> CurveIDLookup;

// The key's index; a new key gets the next one.
int32_t AddCurveID(CurveIDLookup& lookup, const CurveID& id);
// Grows the set to at least 2048 buckets, so a component's rebind rarely rehashes.
void ReserveCurveIDs(CurveIDLookup& lookup);
constexpr size_t kCurveIDMinBuckets = 2048;

// A bound curve with the instance ID of what it writes, so a lost target is noticed.
struct LegacyBoundCurve : BoundCurve
{
    InstanceID targetInstanceID = kInstanceIDNone;
};

// Binds every identifier below the root into the array (sized to the identifier count, unbound entries
// zeroed) and lists the animated transforms: each transform a transform curve drives, without its
// descendants when an ancestor is listed.
void BindCurves(GenericAnimationBindingCache& cache, const CurveIDLookup& lookup, Transform& root,
                dynamic_array<LegacyBoundCurve>& bound, dynamic_array<Transform*>& animatedTransforms);
// Drops unbound entries and renumbers the identifiers to their entries' places.
void RemoveUnboundCurves(CurveIDLookup& lookup, dynamic_array<LegacyBoundCurve>& bound);
// The per-class rules: Transform's four vectors, GameObject's "m_IsActive", a renderer's material properties
// (class Material, target the renderer); anything else a serialized field of the target's game object.
bool BindProperty(GenericAnimationBindingCache& cache, const RuntimeType* type, Object& target,
                  const CurveID& id, LegacyBoundCurve& bound);
// Material kinds write the renderer's material at the index; the rest go to the cache's float writer.
bool SetBoundCurveValue(const LegacyBoundCurve& bound, float value);
// Reference kinds (a renderer's material, a sprite renderer's sprite) take the object; false when nothing
// changed or the entry is of another kind.
bool SetBoundCurveReference(const LegacyBoundCurve& bound, InstanceID value);
