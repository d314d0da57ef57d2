#pragma once
// The downloaded remote configuration: notices whether the document changed (by its hash), keeps its
// top-level members as typed values and hands the parsed document to every party of a named section.
// Shared by reference count between the analytics services.

#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/Hash128.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class JSONRead;

struct ConfigValue
{
    enum Kind : uint8_t
    {
        kNone = 0,
        kInt = 1,
        kInt64 = 2,
        kUInt64 = 3,
        kDouble = 4,
        kBool = 5,
        kString = 6,
        kArray = 7,
        kObject = 8,
    };

    Kind kind = kNone;
    union
    {
        int32_t intValue;
        int64_t int64Value;
        uint64_t uint64Value;
        double doubleValue;
        bool boolValue;
    };
    core::string text{kMemString};
    std::vector<ConfigValue> elements;
    std::map<core::string, ConfigValue> members;

    ConfigValue() : uint64Value(0) {}
};

class RemoteConfigStore
{
public:
    // (section name, reader on the document, status received, present).
    typedef CallbackArray<const char*, JSONRead&, bool, bool> SectionCallbacks;
    // (status received, changed, status).
    typedef CallbackArray<bool, bool, int32_t> UpdatedCallbacks;

    // A new store holding one reference, under the default label.
    static RemoteConfigStore* Create();
    RemoteConfigStore(const RemoteConfigStore&) = delete;
    RemoteConfigStore& operator=(const RemoteConfigStore&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Destroys the store with the last reference.
    void Release();

    // Made empty on first use.
    SectionCallbacks& GetSectionCallbacks(const core::string& name);
    CallbackArray<>& GetBeforeRequestCallbacks() { return m_BeforeRequestCallbacks; }
    UpdatedCallbacks& GetUpdatedCallbacks() { return m_UpdatedCallbacks; }

    void OnConfigData(const core::string& text, bool statusReceived, bool readSucceeded, int32_t status);
    // The members of the top-level object member of that name, else null. Callers off the rebuilding thread
    // hold the lock while they read.
    const std::map<core::string, ConfigValue>* FindObject(const core::string& name) const;
    // The next document counts as changed.
    void ClearHash() { m_LastHash = Hash128(); }

    Mutex& GetMutex() { return m_Mutex; }
    const std::map<core::string, ConfigValue>& GetValues() const { return m_Values; }
    bool GetLastStatusReceived() const { return m_LastStatusReceived; }

private:
    RemoteConfigStore() = default;
    ~RemoteConfigStore() = default;
    void Rebuild(const core::string& text, bool statusReceived);

    std::map<core::string, std::unique_ptr<SectionCallbacks>> m_Sections;
    CallbackArray<> m_BeforeRequestCallbacks;
    UpdatedCallbacks m_UpdatedCallbacks;
    Hash128 m_LastHash;
    std::map<core::string, ConfigValue> m_Values;
    std::atomic<int32_t> m_RefCount{1};
    mutable Mutex m_Mutex;
    bool m_LastStatusReceived = false;
};
