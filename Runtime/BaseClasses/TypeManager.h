#pragma once
// The class registry: every engine class's record (persistent class ID, name, base, factory, module,
// flags). Modules register their classes at start-up; InitializeDerivedFromInfo then numbers them so
// that each class and its descendants occupy [type index, type index + descendant count). After that
// the registry is read-only (from any thread, without locks) except for the placeholder records of
// unknown persistent IDs, which have a lock of their own.

#include <cstdint>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/Utilities/dynamic_array.h"

// A class's registration: its record's fields, the record to fill and its optional class callbacks.
struct TypeRegistrationDesc
{
    RuntimeType init;
    RuntimeType* type;
    RuntimeTypeClassCallback initializeClass;
    RuntimeTypeClassCallback postInitializeClass;
    RuntimeTypeClassCallback cleanupClass;
};

class TypeManager
{
public:
    // Created by the object registry's start-up callback, destroyed by its clean-up.
    static void CreateInstance();
    static void DestroyInstance();
    static bool HasInstance();
    static TypeManager& Get();

    void AddRuntimeType(const TypeRegistrationDesc& desc);
    // Message parameter types and other records without an object class.
    void RegisterNonObjectType(int32_t persistentTypeID, RuntimeType* destination, const char* name,
                               const char* classNamespace);

    void InitializeDerivedFromInfo();

    // Initialise and post-initialise run in ascending persistent-ID order, clean-up in descending order.
    void CallInitializeClass();
    void CallPostInitializeClass();
    void CallCleanupClass();

    const RuntimeType* FindTypeByClassID(int32_t persistentTypeID) const;
    const RuntimeType* FindTypeByName(const char* name, bool caseInsensitive = false) const;
    // The same "[UNREGISTERED]" record for every call with the same unknown ID.
    const RuntimeType* GetPlaceholderType(int32_t persistentTypeID);
    // The type and its descendants in type-index order, optionally without abstract ones.
    void FindAllDerivedTypes(const RuntimeType* type, dynamic_array<const RuntimeType*>& result,
                             bool onlyNonAbstract) const;

    // Every record added, in the order of registration (the module lists fix that order).
    const dynamic_array<const RuntimeType*>& GetTypesInRegistrationOrder() const;

    uint32_t GetRuntimeTypeCount() const;
    const RuntimeType* GetTypeByIndex(RuntimeTypeIndex index) const;

    // The engine uses the one instance above; tests may build their own.
    TypeManager();
    ~TypeManager();
    TypeManager(const TypeManager&) = delete;
    TypeManager& operator=(const TypeManager&) = delete;

    struct Data;

private:
    Data* m_Data;
};

inline const RuntimeType* GetTypeByIndex(RuntimeTypeIndex index)
{
    return TypeManager::Get().GetTypeByIndex(index);
}

namespace NonObjectTypes
{
// Registers the twelve parameter-type records (persistent IDs 100000 to 100011).
void RegisterAll();
} // namespace NonObjectTypes
