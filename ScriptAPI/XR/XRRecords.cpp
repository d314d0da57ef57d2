/*
 * Gives the XR value types their equality, hashing and text form, and registers the types with the
 * script runtime by name. Each Equals that takes an Object first checks that the box holds exactly
 * its own type, then unboxes it and leaves the decision to the typed Equals. Hashes are built from
 * the same fields that the typed Equals compares, so equal values hash alike, as dictionary keys
 * require; a field added to one has to be added to the other. The registration blocks at the end
 * list the fields and methods under their script names.
 */
#include "ScriptAPI/XR/XRRecords.h"

#include "Modules/XR/Subsystems/Meshing/XRMeshSubsystem.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <cinttypes>
#include <cstdio>

// The engine hands a finished request to scripts in place.
static_assert(sizeof(ZorvaEngine::Experimental::XR::MeshGenerationResult) == sizeof(xr::MeshGenerationResult));
// Equal sizes alone would not reveal fields that had changed places, so the position of the
// attributes is pinned as well. A change to the layout of either struct has to be made in both.
static_assert(offsetof(ZorvaEngine::Experimental::XR::MeshGenerationResult, m_Attributes) ==
              offsetof(xr::MeshGenerationResult, attributes));

namespace
{
// Compares the exact class, and a null gives false. Callers put this before && so that Unbox runs
// only on a box of the right type: a boxed Hand{5, 2} never reaches Bone's unboxing.
template <class T> bool IsBoxed(Tarvik::Object* other)
{
    return other != nullptr && other->GetClass() == T::StaticClass();
}

// Object.Equals(a, b): a null reference equals only null.
bool ReferencesEqual(Tarvik::Object* a, Tarvik::Object* b)
{
    // This also covers two nulls, which count as equal, and it spares the virtual call when both
    // sides are the same object.
    if (a == b)
        return true;
    // With one null the answer is false from either side. Otherwise the object's own Equals
    // decides, so two separate strings with the same text are equal.
    return a != nullptr && b != nullptr && a->Equals(b);
}

// A null hashes to 0, which keeps the hash in line with ReferencesEqual, where two nulls are
// equal.
int32_t ReferenceHash(Tarvik::Object* object)
{
    return object != nullptr ? object->GetHashCode() : 0;
}
} // namespace

namespace ZorvaEngine::Experimental::XR
{
bool TrackableId::Equals(Tarvik::Object* other) const
{
    return IsBoxed<TrackableId>(other) && Equals(Tarvik::Unbox<TrackableId>(other));
}

Tarvik::String* TrackableId::ToString() const
{
    // The text takes 16 digits, a dash, 16 digits and the closing zero, 34 characters in all, so
    // 40 is enough for any pair of ids.
    char text[40];
    // PRIX64 supplies the right format for a 64-bit value on each platform. The fixed width keeps
    // the dash at the same place: 0xAB prints as 00000000000000AB.
    std::snprintf(text, sizeof(text), "%016" PRIX64 "-%016" PRIX64, m_SubId1, m_SubId2);
    return Tarvik::String::New(text);
}

bool MeshGenerationResult::Equals(Tarvik::Object* other) const
{
    return IsBoxed<MeshGenerationResult>(other) && Equals(Tarvik::Unbox<MeshGenerationResult>(other));
}

bool MeshGenerationResult::Equals(const MeshGenerationResult& other) const
{
    // The ids are compared first, so results for different meshes are settled without calling
    // Equals on the script objects.
    return m_MeshId.Equals(other.m_MeshId) && ReferencesEqual(m_Mesh, other.m_Mesh) &&
           ReferencesEqual(m_MeshCollider, other.m_MeshCollider) && m_Status == other.m_Status &&
           m_Attributes == other.m_Attributes;
}

// HashCombine depends on order, so these steps form a fixed chain: id, mesh, collider, status,
// attributes. Swapping two of them changes the hash of nearly every value, and the tests spell out
// the same order.
int32_t MeshGenerationResult::GetHashCode() const
{
    int32_t hash = HashCombine(m_MeshId.GetHashCode(), ReferenceHash(m_Mesh));
    hash = HashCombine(hash, ReferenceHash(m_MeshCollider));
    hash = HashCombine(hash, static_cast<int32_t>(m_Status));
    return HashCombine(hash, static_cast<int32_t>(m_Attributes));
}
} // namespace ZorvaEngine::Experimental::XR

namespace ZorvaEngine::XR
{
// Bone, Eyes and Hand share this pattern. Their fields have the same names, so the class check is
// what keeps a Bone from equalling a Hand with the same numbers.
bool Bone::Equals(Tarvik::Object* other) const
{
    return IsBoxed<Bone>(other) && Equals(Tarvik::Unbox<Bone>(other));
}
bool Eyes::Equals(Tarvik::Object* other) const
{
    return IsBoxed<Eyes>(other) && Equals(Tarvik::Unbox<Eyes>(other));
}
bool Hand::Equals(Tarvik::Object* other) const
{
    return IsBoxed<Hand>(other) && Equals(Tarvik::Unbox<Hand>(other));
}

bool InputFeatureUsage::Equals(Tarvik::Object* other) const
{
    return IsBoxed<InputFeatureUsage>(other) && Equals(Tarvik::Unbox<InputFeatureUsage>(other));
}

bool InputFeatureUsage::Equals(const InputFeatureUsage& other) const
{
    // The static String::Equals compares the text and accepts null on either side: two null names
    // are equal, a null and "Trigger" are not.
    return Tarvik::String::Equals(m_Name, other.m_Name) && m_InternalType == other.m_InternalType;
}

int32_t InputFeatureUsage::GetHashCode() const
{
    // A usage may have no name; it then counts as 0, so two nameless usages of the same type still
    // hash alike.
    const int32_t nameHash = m_Name != nullptr ? m_Name->GetHashCode() : 0;
    // The shift is done on an unsigned value so that a large type cannot overflow a signed one.
    // For one name, types 1 and 2 mix in 2 and 4 and so give different hashes.
    return nameHash ^ static_cast<int32_t>(static_cast<uint32_t>(m_InternalType) << 1);
}
} // namespace ZorvaEngine::XR

// The namespace string shared by the registrations down to the #undef; the types after that pass
// "ZorvaEngine.XR" instead.
#define XR_KINDS "ZorvaEngine.Experimental.XR"
using ZorvaEngine::Experimental::XR::kXRModuleImage;
namespace xrkinds = ZorvaEngine::Experimental::XR;

TARVIK_REGISTER(xrkinds::TrackableId, kXRModuleImage, XR_KINDS, "TrackableId")
{
    // The strings are the names being registered, so renaming a C++ member does not change them,
    // and a changed string changes what the type offers by name.
    r.Field("m_SubId1", &xrkinds::TrackableId::m_SubId1);
    r.Field("m_SubId2", &xrkinds::TrackableId::m_SubId2);
    r.Method("get_invalidId", &xrkinds::TrackableId::get_invalidId);
    r.Method("get_subId1", &xrkinds::TrackableId::get_subId1);
    r.Method("get_subId2", &xrkinds::TrackableId::get_subId2);
    // Equals is overloaded, so its address alone is ambiguous and the cast picks the overload.
    // Both go in under the same name and differ only in their parameter.
    r.Method("Equals",
             static_cast<bool (xrkinds::TrackableId::*)(Tarvik::Object*) const>(&xrkinds::TrackableId::Equals));
    r.Method("Equals", static_cast<bool (xrkinds::TrackableId::*)(const xrkinds::TrackableId&) const>(
                           &xrkinds::TrackableId::Equals));
    r.Method("GetHashCode", &xrkinds::TrackableId::GetHashCode);
    r.Method("ToString", &xrkinds::TrackableId::ToString);
}
TARVIK_REGISTER_ENUM(xrkinds::MeshGenerationStatus, kXRModuleImage, XR_KINDS, "MeshGenerationStatus");
TARVIK_REGISTER_ENUM(xrkinds::MeshVertexAttributes, kXRModuleImage, XR_KINDS, "MeshVertexAttributes");
TARVIK_REGISTER(xrkinds::MeshGenerationResult, kXRModuleImage, XR_KINDS, "MeshGenerationResult")
{
    using R = xrkinds::MeshGenerationResult;
    // The fields are registered as well as the getters, and collider and mesh are object
    // references among plain values.
    r.Field("m_MeshId", &R::m_MeshId);
    r.Field("m_Mesh", &R::m_Mesh);
    r.Field("m_MeshCollider", &R::m_MeshCollider);
    r.Field("m_Status", &R::m_Status);
    r.Field("m_Attributes", &R::m_Attributes);
    r.Method("get_MeshId", &R::get_MeshId);
    r.Method("get_Mesh", &R::get_Mesh);
    r.Method("get_MeshCollider", &R::get_MeshCollider);
    r.Method("get_Status", &R::get_Status);
    r.Method("get_Attributes", &R::get_Attributes);
    r.Method("Equals", static_cast<bool (R::*)(Tarvik::Object*) const>(&R::Equals));
    r.Method("Equals", static_cast<bool (R::*)(const R&) const>(&R::Equals));
    r.Method("GetHashCode", &R::GetHashCode);
}
#undef XR_KINDS

// Writes the whole registration for one device feature type, with #Type turning the argument into
// its script name. It fits only types that have m_DeviceId, m_FeatureIndex and both Equals
// overloads.
#define XR_FEATURE(Type)                                                                                               \
    TARVIK_REGISTER(ZorvaEngine::XR::Type, kXRModuleImage, "ZorvaEngine.XR", #Type)                                    \
    {                                                                                                                  \
        using T = ZorvaEngine::XR::Type;                                                                               \
        r.Field("m_DeviceId", &T::m_DeviceId);                                                                         \
        r.Field("m_FeatureIndex", &T::m_FeatureIndex);                                                                 \
        r.Method("Equals", static_cast<bool (T::*)(Tarvik::Object*) const>(&T::Equals));                               \
        r.Method("Equals", static_cast<bool (T::*)(const T&) const>(&T::Equals));                                      \
        r.Method("GetHashCode", &T::GetHashCode);                                                                      \
    }
// No semicolon follows these lines, because the macro ends with the closing brace of a body.
XR_FEATURE(Bone)
XR_FEATURE(Eyes)
XR_FEATURE(Hand)
#undef XR_FEATURE

TARVIK_REGISTER(ZorvaEngine::XR::InputFeatureUsage, kXRModuleImage, "ZorvaEngine.XR", "InputFeatureUsage")
{
    using U = ZorvaEngine::XR::InputFeatureUsage;
    // This type has a name and a type number instead of a device id and an index, so XR_FEATURE
    // does not fit it and it is registered by hand.
    r.Field("m_Name", &U::m_Name);
    r.Field("m_InternalType", &U::m_InternalType);
    r.Method("get_name", &U::get_name);
    r.Method("Equals", static_cast<bool (U::*)(Tarvik::Object*) const>(&U::Equals));
    r.Method("Equals", static_cast<bool (U::*)(const U&) const>(&U::Equals));
    r.Method("GetHashCode", &U::GetHashCode);
}
TARVIK_REGISTER_ENUM(ZorvaEngine::XR::XRNode, kXRModuleImage, "ZorvaEngine.XR", "XRNode");
TARVIK_REGISTER(ZorvaEngine::XR::XRNodeState, kXRModuleImage, "ZorvaEngine.XR", "XRNodeState")
{
    using S = ZorvaEngine::XR::XRNodeState;
    // Every field listed here is registered, but only the node type, the id and the tracked flag
    // also have getters in this block. No Equals or GetHashCode is registered for this type.
    r.Field("m_Type", &S::m_Type);
    r.Field("m_AvailableFields", &S::m_AvailableFields);
    r.Field("m_Position", &S::m_Position);
    r.Field("m_Rotation", &S::m_Rotation);
    r.Field("m_Velocity", &S::m_Velocity);
    r.Field("m_AngularVelocity", &S::m_AngularVelocity);
    r.Field("m_Acceleration", &S::m_Acceleration);
    r.Field("m_AngularAcceleration", &S::m_AngularAcceleration);
    r.Field("m_Tracked", &S::m_Tracked);
    r.Field("m_UniqueID", &S::m_UniqueID);
    r.Method("get_nodeType", &S::get_nodeType);
    r.Method("get_uniqueID", &S::get_uniqueID);
    r.Method("get_tracked", &S::get_tracked);
}
