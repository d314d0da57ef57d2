#include "Runtime/Mono/ExecutionOrderManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/Scripting/ManagedReference/ManagedObjectHost.h"
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
ExecutionOrderManager* s_Manager = nullptr;

RuntimeInitCallbackRegistration s_Lifetime([](void*) { ExecutionOrderManager::Create(); },
                                           [](void*) { ExecutionOrderManager::Destroy(); }, 0);
} // namespace

void ExecutionOrderManager::Create()
{
    if (s_Manager != nullptr)
        return;
    s_Manager = ZORVA_NEW(ExecutionOrderManager, kMemBaseObject)();
    s_Manager->m_Entries.set_memory_label(kMemBaseObject);
    s_Manager->m_Entries.resize_initialized(kMaxRuntimeTypeCount, Entry{kNoLoadCategory, 0});
}

void ExecutionOrderManager::Destroy()
{
    if (s_Manager == nullptr)
        return;
    DeleteObjectWithLabel(s_Manager, kMemBaseObject);
    s_Manager = nullptr;
}

ExecutionOrderManager* ExecutionOrderManager::Get()
{
    return s_Manager;
}

const ExecutionOrderManager::Entry* ExecutionOrderManager::Find(const RuntimeType* type) const
{
    if (type == nullptr || type->GetRuntimeTypeIndex() >= m_Entries.size())
        return nullptr;
    return &m_Entries[type->GetRuntimeTypeIndex()];
}

void ExecutionOrderManager::SetTypeOrder(const RuntimeType* type, int32_t category, int32_t order)
{
    if (type == nullptr || type->GetRuntimeTypeIndex() >= m_Entries.size())
        return;
    m_Entries[type->GetRuntimeTypeIndex()] = Entry{category, order};
}

int32_t ExecutionOrderManager::GetLoadCategory(const RuntimeType* type) const
{
    const Entry* entry = Find(type);
    return entry != nullptr ? entry->category : kNoLoadCategory;
}

int32_t ExecutionOrderManager::GetDefaultExecutionOrder(const RuntimeType* type) const
{
    const Entry* entry = Find(type);
    return entry != nullptr ? entry->order : 0;
}

int32_t ExecutionOrderManager::GetExecutionOrder(InstanceID instanceID) const
{
    return GetExecutionOrder(instanceID, nullptr);
}

int32_t ExecutionOrderManager::GetExecutionOrder(InstanceID instanceID, const RuntimeType* type) const
{
    Object* object = instanceID != kInstanceIDNone ? Object::IDToPointer(instanceID) : nullptr;
    if (object == nullptr)
        return GetDefaultExecutionOrder(type);
    if (SerializableManagedRef* reference = GetManagedReference(*object))
        return reference->GetExecutionOrder();
    return GetDefaultExecutionOrder(object->GetType());
}

bool CompareExecutionOrder(InstanceID a, InstanceID b)
{
    const ExecutionOrderManager* manager = ExecutionOrderManager::Get();
    return manager != nullptr && manager->GetExecutionOrder(a) < manager->GetExecutionOrder(b);
}
