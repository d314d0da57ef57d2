#pragma once
// Per engine class: the load-order category of the awake-from-load ordering and the default execution
// order of its instances. Script hosts answer with their script's order instead.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class ExecutionOrderManager
{
public:
    // 19: no category was set; the awake-from-load ordering works one out itself.
    static constexpr int32_t kNoLoadCategory = 19;

    static void Create();
    static void Destroy();
    static ExecutionOrderManager* Get();

    void SetTypeOrder(const RuntimeType* type, int32_t category, int32_t order);
    int32_t GetLoadCategory(const RuntimeType* type) const;
    int32_t GetDefaultExecutionOrder(const RuntimeType* type) const;
    // The object's order: its script's for a script host, else its class's default; 0 without an object.
    int32_t GetExecutionOrder(InstanceID instanceID) const;
    // The same, with the given class's default when the object is not there.
    int32_t GetExecutionOrder(InstanceID instanceID, const RuntimeType* type) const;

private:
    struct Entry
    {
        int32_t category;
        int32_t order;
    };
    const Entry* Find(const RuntimeType* type) const;

    dynamic_array<Entry> m_Entries;
};

// A sort predicate: a's order below b's.
bool CompareExecutionOrder(InstanceID a, InstanceID b);
