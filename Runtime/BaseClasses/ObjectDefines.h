#pragma once
// Declaring and registering engine classes.
//
//   class GameObject : public EditorExtension
//   {
//       ZORVA_DECLARE_OBJECT(GameObject, EditorExtension)    // leaves the class body in private access
//   public:
//       GameObject(MemLabelId label, ObjectCreationMode mode);
//       ...
//   };
//
//   // GameObject.cpp: the class's record and its registration entry, RegisterClass_GameObject(module).
//   ZORVA_IMPLEMENT_OBJECT(GameObject, 1, kTypeNoFlags)
//   // With class callbacks (initialise, post-initialise, clean-up; any may be nullptr):
//   ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(Behaviour, 8, kTypeIsAbstract, &InitBehaviour, nullptr, &CleanupBehaviour)
//
//   // A module's class list declares and calls the entries, in its fixed order:
//   ZORVA_DECLARE_CLASS_REGISTRATION(GameObject)
//   RegisterClass_GameObject("Core");
//
// Every class declares its transfer function template through ZORVA_DECLARE_OBJECT. A class with
// serialized fields of its own also declares its five transfer entries with ZORVA_DECLARE_TRANSFER_ENTRIES
// and defines them in its .cpp with ZORVA_IMPLEMENT_TRANSFER_ENTRIES (Runtime/Serialize/SerializeTransfer.h);
// a class without fields keeps its base's entries.

#include <cstddef>
#include <cstdint>
#include <new>

#include "Runtime/BaseClasses/RuntimeType.h"

enum RuntimeTypeFlags : uint32_t
{
    kTypeNoFlags = 0,
    kTypeIsAbstract = 1,
    kTypeIsSealed = 2,
};

typedef void (*RuntimeTypeClassCallback)();

#define ZORVA_DECLARE_OBJECT_SERIALIZE()                                                                               \
public:                                                                                                                \
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

// The five transfer entries of a class with serialized fields of its own; its .cpp defines them with
// ZORVA_IMPLEMENT_TRANSFER_ENTRIES (Runtime/Serialize/SerializeTransfer.h) after its Transfer template.
#define ZORVA_DECLARE_TRANSFER_ENTRIES()                                                                               \
public:                                                                                                                \
    void TransferFastBinaryWrite(FastBinaryWrite& transfer) override;                                                  \
    void TransferFastBinaryRead(FastBinaryRead& transfer) override;                                                    \
    void TransferRemapPPtr(ReferenceRemapTransfer& transfer) override;                                                 \
    void TransferTypeTree(TypeTreeBuilder& transfer) override;                                                         \
    void TransferSafeBinaryRead(SafeBinaryRead& transfer) override;                                                    \
                                                                                                                       \
private:

#define ZORVA_DECLARE_OBJECT(Class, BaseClass)                                                                         \
public:                                                                                                                \
    typedef BaseClass Super;                                                                                           \
    static RuntimeType s_RuntimeType;                                                                                  \
    static const char* GetClassStringStatic()                                                                          \
    {                                                                                                                  \
        return #Class;                                                                                                 \
    }                                                                                                                  \
    const RuntimeType* GetType() const override                                                                        \
    {                                                                                                                  \
        return &s_RuntimeType;                                                                                         \
    }                                                                                                                  \
    ZORVA_DECLARE_OBJECT_SERIALIZE()                                                                                   \
private:

// Memory for one object under its label (freed by the registry's destruction path).
void* AllocateObjectMemory(size_t size, size_t alignment, MemLabelId label);

// Fills one registration record and hands it to the class registry.
void RegisterObjectClass(RuntimeType& type, const RuntimeType* base, RuntimeTypeFactory factory, const char* name,
                         const char* classNamespace, const char* module, int32_t persistentTypeID, int32_t size,
                         uint32_t flags, RuntimeTypeClassCallback initialize, RuntimeTypeClassCallback postInitialize,
                         RuntimeTypeClassCallback cleanup, const TypeAttribute* attributes, uint64_t attributeCount);

namespace objectdefines
{
inline Object* ProduceAbstract(MemLabelId, ObjectCreationMode)
{
    return nullptr;
}

template <class T, uint32_t Flags> constexpr RuntimeTypeFactory FactoryFor()
{
    if constexpr ((Flags & kTypeIsAbstract) != 0)
        return &ProduceAbstract;
    else
        return [](MemLabelId label, ObjectCreationMode mode) -> Object*
        { return new (AllocateObjectMemory(sizeof(T), alignof(T), label)) T(label, mode); };
}
} // namespace objectdefines

#define ZORVA_IMPLEMENT_OBJECT_FULL(Class, PersistentID, Flags, Initialize, PostInitialize, Cleanup, Attributes,       \
                                    AttributeCount)                                                                    \
    RuntimeType Class::s_RuntimeType = ZORVA_UNREGISTERED_RUNTIME_TYPE;                                                \
    void RegisterClass_##Class(const char* module)                                                                     \
    {                                                                                                                  \
        RegisterObjectClass(Class::s_RuntimeType, TypeOf<Class::Super>(), objectdefines::FactoryFor<Class, (Flags)>(), \
                            #Class, "", module, (PersistentID), static_cast<int32_t>(sizeof(Class)), (Flags),          \
                            (Initialize), (PostInitialize), (Cleanup), (Attributes), (AttributeCount));                \
    }

#define ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(Class, PersistentID, Flags, Initialize, PostInitialize, Cleanup)         \
    ZORVA_IMPLEMENT_OBJECT_FULL(Class, PersistentID, Flags, Initialize, PostInitialize, Cleanup, nullptr, 0)

#define ZORVA_IMPLEMENT_OBJECT(Class, PersistentID, Flags)                                                             \
    ZORVA_IMPLEMENT_OBJECT_FULL(Class, PersistentID, Flags, nullptr, nullptr, nullptr, nullptr, 0)

#define ZORVA_DECLARE_CLASS_REGISTRATION(Class) void RegisterClass_##Class(const char* module);
