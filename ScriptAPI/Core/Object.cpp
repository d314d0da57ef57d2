/*
 * Implements the script side of engine objects. Most operations wrap their arguments as scripting
 * handles, go through a static internal call and unwrap the result, while equality and instance
 * IDs are answered from the cached peer address. CompareBaseObjects is the root of the null
 * semantics; the Instantiate overloads rely on it both to drop a destroyed parent and to reject a
 * clone that died. They check arguments first, then ask the engine for the clone, then pass it
 * through ThrowIfNoClone. The registrations at the end publish the methods under their script
 * names.
 */
#include "ScriptAPI/Core/Object.h"

#include "Runtime/Export/Scripting/ObjectBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/ValueTypes.h"
#include "ScriptAPI/Core/ZorvaException.h"

#include "Tarvik/Array.h"
#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <cstring>

namespace
{
// The engine's umbrella assembly holds no classes of its own: lookups under its name reach the core module
// through the assembly table's fallback. It still opens, so it must exist as an image.
[[maybe_unused]] Tarvik::Image* const s_UmbrellaImage = Tarvik::RegisterImage("ZorvaEngine.dll");

// Checked references and the engine's liveness questions treat an object without peer as destroyed.
bool HasNoNativePeer(const Tarvik::Object* object)
{
    // The cast is unchecked, so the argument must be a ZorvaEngine::Object or derive from it; the
    // test is registered for exactly that class.
    return static_cast<const ZorvaEngine::Object*>(object)->m_CachedPtr == nullptr;
}
// Exists for its constructor alone: building the static instance below installs the test during
// static initialization, without an explicit setup call.
struct DestroyedTest
{
    DestroyedTest() { Tarvik::SetDestroyedTest(ZorvaEngine::Object::StaticClass(), &HasNoNativePeer); }
};
const DestroyedTest s_DestroyedTest;
} // namespace

namespace ZorvaEngine
{
// EngineVector and EngineQuaternion reinterpret these structures in place, so a size change would
// make the engine read the wrong bytes. The assertion covers size alone; the order of the members
// has to be kept in step by hand.
static_assert(sizeof(Vector3) == 12 && sizeof(Quaternion) == 16, "structures pass by address as the engine's own");

namespace
{
using Tarvik::InternalCall;

InternalCall<Object_Destroy_Function> s_Destroy("ZorvaEngine.Object::Destroy(ZorvaEngine.Object,System.Single)");
InternalCall<Object_DestroyImmediate_Function>
    s_DestroyImmediate("ZorvaEngine.Object::DestroyImmediate(ZorvaEngine.Object,System.Boolean)");
InternalCall<Object_DontDestroyOnLoad_Function>
    s_DontDestroyOnLoad("ZorvaEngine.Object::DontDestroyOnLoad(ZorvaEngine.Object)");
InternalCall<Object_FindObjectsOfType_Function>
    s_FindObjectsOfType("ZorvaEngine.Object::FindObjectsOfType(System.Type)");
InternalCall<Object_FindObjectFromInstanceID_Function>
    s_FindObjectFromInstanceID("ZorvaEngine.Object::FindObjectFromInstanceID(System.Int32)");
InternalCall<Object_GetOffsetOfInstanceIDInCPlusPlusObject_Function>
    s_GetOffsetOfInstanceID("ZorvaEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()");
InternalCall<Object_GetName_Function> s_GetName("ZorvaEngine.Object::GetName(ZorvaEngine.Object)");
InternalCall<Object_SetName_Function> s_SetName("ZorvaEngine.Object::SetName(ZorvaEngine.Object,System.String)");
InternalCall<Object_get_hideFlags_Function> s_GetHideFlags("ZorvaEngine.Object::get_hideFlags()");
InternalCall<Object_set_hideFlags_Function> s_SetHideFlags("ZorvaEngine.Object::set_hideFlags(ZorvaEngine.HideFlags)");
InternalCall<Object_ToString_Function> s_ToString("ZorvaEngine.Object::ToString(ZorvaEngine.Object)");
InternalCall<Object_Internal_CloneSingle_Function>
    s_CloneSingle("ZorvaEngine.Object::Internal_CloneSingle(ZorvaEngine.Object)");
InternalCall<Object_Internal_CloneSingleWithParent_Function> s_CloneSingleWithParent(
    "ZorvaEngine.Object::Internal_CloneSingleWithParent(ZorvaEngine.Object,ZorvaEngine.Transform,System.Boolean)");
// The Injected forms take the structures by address, which the & in the signature text marks; the
// position and rotation overloads of Instantiate use them.
InternalCall<Object_Internal_InstantiateSingle_Injected_Function> s_InstantiateSingle(
    "ZorvaEngine.Object::Internal_InstantiateSingle_Injected(ZorvaEngine.Object,ZorvaEngine.Vector3&,"
    "ZorvaEngine.Quaternion&)");
InternalCall<Object_Internal_InstantiateSingleWithParent_Injected_Function> s_InstantiateSingleWithParent(
    "ZorvaEngine.Object::Internal_InstantiateSingleWithParent_Injected(ZorvaEngine.Object,ZorvaEngine.Transform,"
    "ZorvaEngine.Vector3&,ZorvaEngine.Quaternion&)");

// Makes no copy: the result points at the caller's value and is good only as long as that value
// lives. The callers pass the addresses of their own by-value parameters, which last through the
// engine call.
const Vector3f* EngineVector(const Vector3* value)
{
    return reinterpret_cast<const Vector3f*>(value);
}
const Quaternionf* EngineQuaternion(const Quaternion* value)
{
    return reinterpret_cast<const Quaternionf*>(value);
}

constexpr const char* kNullOriginal = "The Object you want to instantiate is null.";
} // namespace

int32_t Object::s_OffsetOfInstanceIDInCPlusPlusObject = -1;

// Reads the ID straight out of the native object's memory. With a peer at 0x1000 and an offset of
// 8, say, it copies the four bytes at 0x1008. The offset is shared by every object, so the engine
// is asked for it on the first call with a live peer and not again until the cache is reset.
int32_t Object::GetInstanceID() const
{
    // Must come first: without a peer there is no memory to read the ID from.
    if (m_CachedPtr == nullptr)
        return 0;
    if (s_OffsetOfInstanceIDInCPlusPlusObject == -1)
        s_OffsetOfInstanceIDInCPlusPlusObject = GetOffsetOfInstanceIDInCPlusPlusObject();
    int32_t instanceID;
    // Copying bytes avoids assuming anything about the alignment or the C++ type at that address.
    std::memcpy(&instanceID, static_cast<const char*>(m_CachedPtr) + s_OffsetOfInstanceIDInCPlusPlusObject,
                sizeof(instanceID));
    return instanceID;
}

bool Object::Equals(Tarvik::Object* other)
{
    Object* otherObject = Tarvik::As<Object>(other);
    // As gives null for a foreign class as well as for null. Without this test a foreign object
    // would reach the comparison as null and so equal a destroyed engine object.
    if (other != nullptr && otherObject == nullptr)
        return false;
    return CompareBaseObjects(this, otherObject);
}

Tarvik::String* Object::ToString()
{
    return FromScriptingObject<Tarvik::String>(s_ToString(ToScriptingObject(this)));
}

// The name is kept on the engine's side; nothing is cached here, so every read is an engine call.
Tarvik::String* Object::get_name()
{
    return FromScriptingObject<Tarvik::String>(s_GetName(ToScriptingObject(this)));
}

void Object::set_name(Tarvik::String* value)
{
    s_SetName(ToScriptingObject(this), ToScriptingObject(value));
}

// The value can be a combination of bits without a name of its own: 5 is HideInHierarchy (1) plus
// DontSaveInEditor (4). Test it with masks rather than by comparing against single names. DontSave
// is itself such a sum, 4 + 16 + 32 = 52, and HideAndDontSave adds 1 and 8 to reach 61.
HideFlags Object::get_hideFlags()
{
    return static_cast<HideFlags>(s_GetHideFlags(ToScriptingObject(this)));
}

void Object::set_hideFlags(HideFlags value)
{
    s_SetHideFlags(ToScriptingObject(this), static_cast<int32_t>(value));
}

// A destroyed object equals null, yet two different destroyed objects are unequal, because with
// two references the addresses decide. Equality is therefore not transitive: a may equal null and
// null may equal b while a and b differ.
bool Object::CompareBaseObjects(Object* a, Object* b)
{
    if (a == nullptr && b == nullptr)
        return true;
    // The test above has already dealt with two nulls, so a can be dereferenced here, and likewise
    // b in the next test.
    if (b == nullptr)
        return !a->IsNativeObjectAlive();
    if (a == nullptr)
        return !b->IsNativeObjectAlive();
    return a == b;
}

void Object::Destroy(Object* target, float delay)
{
    s_Destroy(ToScriptingObject(target), delay);
}

void Object::DestroyImmediate(Object* target, bool allowDestroyingAssets)
{
    s_DestroyImmediate(ToScriptingObject(target), allowDestroyingAssets ? 1 : 0);
}

void Object::DontDestroyOnLoad(Object* target)
{
    s_DontDestroyOnLoad(ToScriptingObject(target));
}

Tarvik::Array<Object*>* Object::FindObjectsOfType(Tarvik::SystemType* type)
{
    // The engine's array is of the requested class; as an Object[] it is read through a copy unless it is one.
    auto* found = FromScriptingObject<Tarvik::Object>(s_FindObjectsOfType(ToScriptingObject(type)));
    if (found == nullptr)
        return nullptr;
    // When the engine's array already counts as an Object[], it is returned as it is, without a
    // copy.
    if (auto* objects = Tarvik::As<Tarvik::Array<Object*>>(found))
        return objects;
    auto* typed = static_cast<Tarvik::ArrayBase*>(found);
    // The copy keeps length and order and holds the same references. For three found transforms it
    // is a new Object[3] naming those three; storing into it leaves the engine's array unchanged.
    auto* objects = Tarvik::Array<Object*>::New(typed->Length());
    for (int32_t i = 0; i < typed->Length(); ++i)
        (*objects)[i] = static_cast<Object*>(typed->GetRef(i));
    return objects;
}

// Runs the full search and keeps the first element, so it costs as much as FindObjectsOfType. An
// empty result gives null.
Object* Object::FindObjectOfType(Tarvik::SystemType* type)
{
    Tarvik::Ref<Tarvik::Array<Object*>> found = FindObjectsOfType(type);
    return found->Length() == 0 ? nullptr : (*found)[0];
}

Object* Object::FindObjectFromInstanceID(int32_t instanceID)
{
    return FromScriptingObject<Object>(s_FindObjectFromInstanceID(instanceID));
}

int32_t Object::GetOffsetOfInstanceIDInCPlusPlusObject()
{
    return s_GetOffsetOfInstanceID();
}

void Object::CheckNullArgument(Tarvik::Object* value, const char* message)
{
    if (value == nullptr)
        Tarvik::Throw<Tarvik::ArgumentException>(message);
}

Object* Object::ThrowIfNoClone(Object* clone)
{
    // The engine-object comparison catches both a null result and a wrapper whose peer is already
    // gone; a plain pointer test would let the second through to the caller.
    if (op_Equality(clone, nullptr))
        Tarvik::Throw<ZorvaException>("Instantiate failed because the clone was destroyed during creation.");
    return clone;
}

Object* Object::Instantiate(Object* original)
{
    // Stops a null reference alone. A destroyed original passes this check and goes on to the
    // engine call.
    CheckNullArgument(original, kNullOriginal);
    return ThrowIfNoClone(FromScriptingObject<Object>(s_CloneSingle(ToScriptingObject(original))));
}

Object* Object::Instantiate(Object* original, Transform* parent, bool instantiateInWorldSpace)
{
    // A destroyed parent counts as null here, so the clone is made without a parent and
    // instantiateInWorldSpace has no effect. The original is not checked yet because the overload
    // called here checks it.
    if (op_Equality(parent, nullptr))
        return Instantiate(original);
    CheckNullArgument(original, kNullOriginal);
    return ThrowIfNoClone(FromScriptingObject<Object>(s_CloneSingleWithParent(
        ToScriptingObject(original), ToScriptingObject(parent), instantiateInWorldSpace ? 1 : 0)));
}

Object* Object::Instantiate(Object* original, Vector3 position, Quaternion rotation)
{
    CheckNullArgument(original, kNullOriginal);
    // Refused before the engine is called, so no clone has been created when this throws.
    if (Tarvik::As<ScriptableObject>(original) != nullptr)
        Tarvik::Throw<Tarvik::ArgumentException>("Cannot instantiate a ScriptableObject with a position and rotation");
    return ThrowIfNoClone(FromScriptingObject<Object>(
        s_InstantiateSingle(ToScriptingObject(original), EngineVector(&position), EngineQuaternion(&rotation))));
}

Object* Object::Instantiate(Object* original, Vector3 position, Quaternion rotation, Transform* parent)
{
    // Without a live parent the three-argument form takes over, along with its own checks on the
    // original.
    if (op_Equality(parent, nullptr))
        return Instantiate(original, position, rotation);
    CheckNullArgument(original, kNullOriginal);
    return ThrowIfNoClone(FromScriptingObject<Object>(s_InstantiateSingleWithParent(
        ToScriptingObject(original), ToScriptingObject(parent), EngineVector(&position), EngineQuaternion(&rotation))));
}

// ---- TrackedReference ----

bool TrackedReference::op_Equality(TrackedReference* x, TrackedReference* y)
{
    if (x == nullptr && y == nullptr)
        return true;
    if (y == nullptr)
        return x->m_Ptr == nullptr;
    if (x == nullptr)
        return y->m_Ptr == nullptr;
    // Unlike engine objects, two separate wrappers holding the same pointer are equal, and so are
    // two whose pointers are both zero. GetHashCode is derived from the same pointer, so two such
    // wrappers also hash alike.
    return x->m_Ptr == y->m_Ptr;
}

bool TrackedReference::Equals(Tarvik::Object* other)
{
    return op_Equality(Tarvik::As<TrackedReference>(other), this);
}
} // namespace ZorvaEngine

namespace
{
// Runs as the class's static constructor and puts the cached offset back to unknown, so the next
// GetInstanceID on a live object asks the engine again. The initializer at the definition covers
// reads made before it has run.
void RunObjectClassConstructor()
{
    ZorvaEngine::Object::s_OffsetOfInstanceIDInCPlusPlusObject = -1;
}
} // namespace

TARVIK_REGISTER_ENUM(ZorvaEngine::HideFlags, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "HideFlags");

TARVIK_REGISTER(ZorvaEngine::Object, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Object")
{
    using ZorvaEngine::Object;
    using ZorvaEngine::Quaternion;
    using ZorvaEngine::Transform;
    using ZorvaEngine::Vector3;
    r.Field("m_CachedPtr", &Object::m_CachedPtr);
    r.StaticField("OffsetOfInstanceIDInCPlusPlusObject", &Object::s_OffsetOfInstanceIDInCPlusPlusObject);
    r.StaticConstructor(&RunObjectClassConstructor);
    r.Method("GetCachedPtr", &Object::GetCachedPtr);
    r.Method("IsNativeObjectAlive", &Object::IsNativeObjectAlive);
    r.Method("GetInstanceID", &Object::GetInstanceID);
    r.Method("Equals", &Object::Equals);
    r.Method("ToString", &Object::ToString);
    r.Method("get_name", &Object::get_name);
    r.Method("set_name", &Object::set_name);
    r.Method("get_hideFlags", &Object::get_hideFlags);
    r.Method("set_hideFlags", &Object::set_hideFlags);
    r.Method("CompareBaseObjects", &Object::CompareBaseObjects);
    r.Method("op_Equality", &Object::op_Equality);
    r.Method("op_Inequality", &Object::op_Inequality);
    r.Method("op_Implicit", &Object::op_Implicit);
    // Overloads share one script name, and the casts select which C++ function each entry binds. A
    // new overload needs its own line with its own cast.
    r.Method("Destroy", static_cast<void (*)(Object*, float)>(&Object::Destroy));
    r.Method("Destroy", static_cast<void (*)(Object*)>(&Object::Destroy));
    r.Method("DestroyImmediate", static_cast<void (*)(Object*, bool)>(&Object::DestroyImmediate));
    r.Method("DestroyImmediate", static_cast<void (*)(Object*)>(&Object::DestroyImmediate));
    r.Method("DontDestroyOnLoad", &Object::DontDestroyOnLoad);
    r.Method("FindObjectsOfType", &Object::FindObjectsOfType);
    r.Method("FindObjectOfType", &Object::FindObjectOfType);
    r.Method("FindObjectFromInstanceID", &Object::FindObjectFromInstanceID);
    r.Method("GetOffsetOfInstanceIDInCPlusPlusObject", &Object::GetOffsetOfInstanceIDInCPlusPlusObject);
    r.Method("Instantiate", static_cast<Object* (*)(Object*)>(&Object::Instantiate));
    r.Method("Instantiate", static_cast<Object* (*)(Object*, Transform*)>(&Object::Instantiate));
    r.Method("Instantiate", static_cast<Object* (*)(Object*, Transform*, bool)>(&Object::Instantiate));
    r.Method("Instantiate", static_cast<Object* (*)(Object*, Vector3, Quaternion)>(&Object::Instantiate));
    r.Method("Instantiate", static_cast<Object* (*)(Object*, Vector3, Quaternion, Transform*)>(&Object::Instantiate));
    // The Instantiate templates have no single address to bind, so the generic form is entered by
    // name, without a function pointer.
    r.GenericDefinition("Instantiate", 1);
}

TARVIK_REGISTER(ZorvaEngine::TrackedReference, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "TrackedReference")
{
    using ZorvaEngine::TrackedReference;
    r.Field("m_Ptr", &TrackedReference::m_Ptr);
    r.Method("Equals", &TrackedReference::Equals);
    r.Method("GetHashCode", &TrackedReference::GetHashCode);
    r.Method("op_Equality", &TrackedReference::op_Equality);
    r.Method("op_Inequality", &TrackedReference::op_Inequality);
    r.Method("op_Implicit", &TrackedReference::op_Implicit);
}
