#pragma once
// ZorvaEngine.Object: the script-side base of every engine object that scripts hold. Its one field is the
// native peer's address, which the engine writes when it links a wrapper and clears when the native object
// drops it; a zero peer makes the object count as destroyed: it then equals null and every engine call on
// it raises System.NullReferenceException. Identity, liveness and instance IDs are answered here without
// asking the engine.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Tarvik
{
template <class T> class Array;
class SystemType;
} // namespace Tarvik

namespace ZorvaEngine
{
constexpr const char* kCoreModuleImage = "ZorvaEngine.CoreModule.dll";

class Transform;
struct Vector3;
struct Quaternion;

enum class HideFlags : int32_t
{
    None = 0,
    HideInHierarchy = 1,
    HideInInspector = 2,
    DontSaveInEditor = 4,
    NotEditable = 8,
    DontSaveInBuild = 16,
    DontUnloadUnusedAsset = 32,
    DontSave = 52,
    HideAndDontSave = 61,
};

class Object : public Tarvik::Object
{
    TARVIK_CLASS(Object, Tarvik::Object)

public:
    Object() = default;

    void* GetCachedPtr() const { return m_CachedPtr; }
    bool IsNativeObjectAlive() const { return m_CachedPtr != nullptr; }
    // 0 without a native peer; the offset of the ID inside the native object is fetched once.
    int32_t GetInstanceID() const;

    bool Equals(Tarvik::Object* other) override;
    Tarvik::String* ToString() override;
    Tarvik::String* get_name();
    void set_name(Tarvik::String* value);
    HideFlags get_hideFlags();
    void set_hideFlags(HideFlags value);

    // Equality of engine objects: a destroyed object equals null; two live ones only when the same.
    static bool CompareBaseObjects(Object* a, Object* b);
    static bool op_Equality(Object* a, Object* b) { return CompareBaseObjects(a, b); }
    static bool op_Inequality(Object* a, Object* b) { return !CompareBaseObjects(a, b); }
    // False for null and for a destroyed object.
    static bool op_Implicit(Object* value) { return !CompareBaseObjects(value, nullptr); }

    static void Destroy(Object* target, float delay);
    static void Destroy(Object* target) { Destroy(target, 0.0f); }
    static void DestroyImmediate(Object* target, bool allowDestroyingAssets);
    static void DestroyImmediate(Object* target) { DestroyImmediate(target, false); }
    static void DontDestroyOnLoad(Object* target);
    static Tarvik::Array<Object*>* FindObjectsOfType(Tarvik::SystemType* type);
    static Object* FindObjectOfType(Tarvik::SystemType* type);
    static Object* FindObjectFromInstanceID(int32_t instanceID);
    static int32_t GetOffsetOfInstanceIDInCPlusPlusObject();

    static Object* Instantiate(Object* original);
    static Object* Instantiate(Object* original, Transform* parent) { return Instantiate(original, parent, false); }
    static Object* Instantiate(Object* original, Transform* parent, bool instantiateInWorldSpace);
    static Object* Instantiate(Object* original, Vector3 position, Quaternion rotation);
    static Object* Instantiate(Object* original, Vector3 position, Quaternion rotation, Transform* parent);
    // The generic form: the clone cast to T (System.InvalidCastException for another class).
    template <class T> static T* Instantiate(T* original)
    {
        return InstantiateCast<T>(Instantiate(static_cast<Object*>(original)));
    }
    template <class T> static T* Instantiate(T* original, Transform* parent)
    {
        return InstantiateCast<T>(Instantiate(static_cast<Object*>(original), parent, false));
    }

    // System.ArgumentException with the message when the value is a null reference (a destroyed object is
    // not null here).
    static void CheckNullArgument(Tarvik::Object* value, const char* message);

    void* m_CachedPtr = nullptr;

    // -1 until the engine was asked once.
    static int32_t s_OffsetOfInstanceIDInCPlusPlusObject;

private:
    template <class T> static T* InstantiateCast(Object* clone)
    {
        T* typed = Tarvik::Cast<T>(clone);
        ThrowIfNoClone(typed);
        return typed;
    }
    static Object* ThrowIfNoClone(Object* clone);
};

// ZorvaEngine.TrackedReference: a script object standing for native data that is not an engine object,
// compared by its native pointer; a zero pointer counts as gone.
class TrackedReference : public Tarvik::Object
{
    TARVIK_CLASS(TrackedReference, Tarvik::Object)

public:
    TrackedReference() = default;

    bool Equals(Tarvik::Object* other) override;
    int32_t GetHashCode() override { return static_cast<int32_t>(reinterpret_cast<intptr_t>(m_Ptr)); }

    static bool op_Equality(TrackedReference* x, TrackedReference* y);
    static bool op_Inequality(TrackedReference* x, TrackedReference* y) { return !op_Equality(x, y); }
    static bool op_Implicit(TrackedReference* x) { return !op_Equality(x, nullptr); }

    void* m_Ptr = nullptr;
};
// Whether a script-side reference still names a live object (the scripts' `if (obj)`).
inline bool Alive(Object* object)
{
    return Object::op_Implicit(object);
}
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::HideFlags)
