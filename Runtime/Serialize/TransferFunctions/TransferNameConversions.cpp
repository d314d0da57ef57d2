#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<TransferNameConversions> s_NameConversions(kMemSerialization, alignof(TransferNameConversions),
                                                         "Serialization", "TransferNameConversions");
}

TransferNameConversions::~TransferNameConversions()
{
    if (!m_OwnsStrings)
        return;
    for (auto& entry : m_NameMap)
    {
        for (const char* name : entry.second)
            ZORVA_FREE(kMemSerialization, const_cast<char*>(name));
        ZORVA_FREE(kMemSerialization, const_cast<char*>(entry.first.first));
        ZORVA_FREE(kMemSerialization, const_cast<char*>(entry.first.second));
    }
}

const char* TransferNameConversions::Copy(const char* text)
{
    const size_t length = strlen(text) + 1;
    char* copy = static_cast<char*>(ZORVA_MALLOC(kMemSerialization, length));
    memcpy(copy, text, length);
    return copy;
}

void TransferNameConversions::Add(const char* typeName, const char* olderName, const char* currentName)
{
    auto found = m_NameMap.find(Key(typeName, currentName));
    if (found == m_NameMap.end())
    {
        const Key key = m_OwnsStrings ? Key(Copy(typeName), Copy(currentName)) : Key(typeName, currentName);
        found = m_NameMap.emplace(key, OldNames()).first;
    }
    if (found->second.count(olderName) != 0)
        return;
    found->second.insert(m_OwnsStrings ? Copy(olderName) : olderName);
}

const TransferNameConversions::OldNames* TransferNameConversions::Find(const char* typeName,
                                                                       const char* fieldName) const
{
    auto found = m_NameMap.find(Key(typeName, fieldName));
    return found != m_NameMap.end() ? &found->second : nullptr;
}

TransferNameConversions* TransferNameConversions::Get()
{
    return s_NameConversions.Get();
}

void RegisterAllowNameConversion(const char* typeName, const char* olderName, const char* currentName)
{
    TransferNameConversions::Get()->Add(typeName, olderName, currentName);
}

void RegisterAllowNameConversionInDerivedTypes(const char* className, const char* olderName, const char* currentName)
{
    const RuntimeType* type = TypeManager::Get().FindTypeByName(className);
    if (type == nullptr)
        return;
    dynamic_array<const RuntimeType*> derived(kMemTempAlloc);
    TypeManager::Get().FindAllDerivedTypes(type, derived, true);
    for (const RuntimeType* each : derived)
        RegisterAllowNameConversion(each->GetName(), olderName, currentName);
}

const TransferNameConversions::OldNames* GetAllowNameConversions(const TransferNameConversions* registry,
                                                                 const char* typeName, const char* fieldName)
{
    return registry != nullptr ? registry->Find(typeName, fieldName) : nullptr;
}
