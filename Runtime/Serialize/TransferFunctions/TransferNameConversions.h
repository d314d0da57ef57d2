#pragma once
// Older field names: (type name, current field name) -> the names the field had before. The tolerant
// reader and the JSON reader consult the global registry when a member is not stored under its name.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/STLAllocator.h"

#include <cstring>
#include <map>
#include <set>
#include <utility>

class TransferNameConversions
{
public:
    struct TextLess
    {
        bool operator()(const char* a, const char* b) const { return strcmp(a, b) < 0; }
    };
    struct KeyLess
    {
        bool operator()(const std::pair<const char*, const char*>& a,
                        const std::pair<const char*, const char*>& b) const
        {
            const int type = strcmp(a.first, b.first);
            return type != 0 ? type < 0 : strcmp(a.second, b.second) < 0;
        }
    };
    typedef std::set<const char*, TextLess, stl_allocator<const char*, kMemSerializationId>> OldNames;
    typedef std::pair<const char*, const char*> Key;
    typedef std::map<Key, OldNames, KeyLess, stl_allocator<std::pair<const Key, OldNames>, kMemSerializationId>>
        NameMap;

    // Without own copies the registry keeps the callers' texts, which must outlive it.
    explicit TransferNameConversions(bool ownsStrings = false) : m_OwnsStrings(ownsStrings) {}
    ~TransferNameConversions();
    TransferNameConversions(const TransferNameConversions&) = delete;
    TransferNameConversions& operator=(const TransferNameConversions&) = delete;

    void Add(const char* typeName, const char* olderName, const char* currentName);
    // The older names of (type, field), or null.
    const OldNames* Find(const char* typeName, const char* fieldName) const;

    // The registry of the process, created on first use and destroyed at shutdown.
    static TransferNameConversions* Get();

private:
    const char* Copy(const char* text);

    NameMap m_NameMap;
    bool m_OwnsStrings;
};

void RegisterAllowNameConversion(const char* typeName, const char* olderName, const char* currentName);
// For the class found by exact name and every non-abstract class derived from it, by each class's name.
void RegisterAllowNameConversionInDerivedTypes(const char* className, const char* olderName, const char* currentName);
// Null registry: nothing.
const TransferNameConversions::OldNames* GetAllowNameConversions(const TransferNameConversions* registry,
                                                                 const char* typeName, const char* fieldName);
