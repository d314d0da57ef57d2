#pragma once
// The type record of one engine class. After start-up numbering every class and all of its
// descendants occupy one contiguous range of runtime type indices, so "is a" is one subtraction and
// one unsigned comparison. Records live in static storage and are filled when their module registers
// them; nothing here allocates.

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

class Object;

// How an object is being produced (Object::Produce).
enum ObjectCreationMode : int32_t
{
    kCreateObjectDefault = 0,           // ordinary creation on the main thread
    kCreateObjectFromNonMainThread = 1, // loading thread: an object with an ID registers later
    kCreateObjectDefaultNoLock = 2,     // the caller already holds the registry mutex
};

typedef Object* (*RuntimeTypeFactory)(MemLabelId label, ObjectCreationMode mode);

typedef uint32_t RuntimeTypeIndex;
enum : RuntimeTypeIndex
{
    kRuntimeTypeIndexNotNumbered = 0x80000000u,
    kMaxRuntimeTypeCount = 1024,
};

struct AttributeType;

// One (attribute type, value) pair of a class.
struct TypeAttribute
{
    const AttributeType* type;
    const void* value;
};

struct RuntimeType
{
    const RuntimeType* base;
    RuntimeTypeFactory factory;
    const char* className;
    const char* classNamespace;
    const char* module;
    int32_t persistentTypeID;
    int32_t size;
    RuntimeTypeIndex runtimeTypeIndex;
    uint32_t descendantCount;
    bool isAbstract;
    bool isSealed;
    bool isEditorOnly;
    bool isStripped;
    const TypeAttribute* attributes;
    uint64_t attributeCount;

    // True when this type is `other` or derives from it. Unnumbered types (placeholders) derive from
    // nothing: their index is outside every range.
    bool IsDerivedFrom(const RuntimeType* other) const
    {
        return runtimeTypeIndex - other->runtimeTypeIndex < other->descendantCount;
    }
    const char* GetName() const { return className; }
    const RuntimeType* GetBaseClass() const { return base; }
    int32_t GetPersistentTypeID() const { return persistentTypeID; }
    RuntimeTypeIndex GetRuntimeTypeIndex() const { return runtimeTypeIndex; }
    uint32_t GetDescendantCount() const { return descendantCount; }
    bool IsAbstract() const { return isAbstract; }
    bool IsSealed() const { return isSealed; }
    const void* FindAttribute(const AttributeType& type) const;
};

// The value a class record holds before registration fills it.
#define ZORVA_UNREGISTERED_RUNTIME_TYPE                                                                                \
    {                                                                                                                  \
        nullptr, nullptr, "", "", "undefined", -1, 0, kRuntimeTypeIndexNotNumbered, 0, false, false, false, false,     \
            nullptr, 0                                                                                                 \
    }

// Index range test on raw indices, used by objects that cache their class's index.
inline bool IsDerivedFromIndex(RuntimeTypeIndex index, const RuntimeType* base)
{
    return index - base->runtimeTypeIndex < base->descendantCount;
}

// The record of a class: every engine class declares a static record with ZORVA_DECLARE_OBJECT;
// message parameter types without a class (int, float, Collision...) have specialisations.
template <class T> inline const RuntimeType* TypeOf()
{
    return &T::s_RuntimeType;
}

// Class attribute kinds. Each kind keeps one bit per runtime type index, set after numbering for every
// class that lists the attribute, so that code such as the awake-from-load queue can test it in O(1).
struct AttributeType
{
    explicit AttributeType(const char* name);

    const char* name;
    uint32_t typeBits[kMaxRuntimeTypeCount / 32];
    AttributeType* next;
    bool registered;

    bool HasType(RuntimeTypeIndex index) const
    {
        return index < kMaxRuntimeTypeCount && (typeBits[index / 32] >> (index % 32)) & 1u;
    }
};

// The records of the message parameter types that are not object classes.
namespace NonObjectTypes
{
extern RuntimeType Int;
extern RuntimeType Bool;
extern RuntimeType Float;
extern RuntimeType MonoObject;
extern RuntimeType Collision;
extern RuntimeType Vector3f;
extern RuntimeType RootMotionData;
extern RuntimeType Collision2D;
extern RuntimeType AudioMixerLiveUpdateFloat;
extern RuntimeType AudioMixerLiveUpdateBool;
extern RuntimeType Polygon2D;
extern RuntimeType Void;
} // namespace NonObjectTypes

template <> inline const RuntimeType* TypeOf<int>()
{
    return &NonObjectTypes::Int;
}
template <> inline const RuntimeType* TypeOf<bool>()
{
    return &NonObjectTypes::Bool;
}
template <> inline const RuntimeType* TypeOf<float>()
{
    return &NonObjectTypes::Float;
}
