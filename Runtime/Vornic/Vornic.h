#pragma once
// The job compiler's service: a table of named native functions that code compiled by the job compiler
// calls. It sees every internal call registered after its creation, and holds "vornic_abort", the handler
// through which a compiled job raises its exception. Names registered before the first look-up are only
// copied and listed; the table is built from that list, in registration order, by the first look-up (on
// any thread), since a start that compiles no job never reads it.

#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

class VornicCompilerService
{
public:
    typedef void (*NativeFunction)();

    explicit VornicCompilerService(MemLabelId label);
    ~VornicCompilerService();
    VornicCompilerService(const VornicCompilerService&) = delete;
    VornicCompilerService& operator=(const VornicCompilerService&) = delete;

    // The service, created on first use.
    static VornicCompilerService& Get();
    static VornicCompilerService* GetIfExists();

    // Enters the function under the name, replacing an earlier one of that name.
    void RegisterFunction(const char* name, NativeFunction function);
    // Null when the name is unknown.
    NativeFunction FindFunction(const char* name) const;
    size_t GetFunctionCount() const;

private:
    struct NameHash
    {
        uint32_t operator()(const char* name) const;
    };
    struct NameEqual
    {
        bool operator()(const char* a, const char* b) const;
    };

    struct Registration
    {
        const char* name;
        NativeFunction function;
    };

    // Copies the name into the service's name blocks, which never move: the table keys point into them.
    const char* KeepName(const char* name);
    void Enter(const char* name, NativeFunction function);
    // Builds the table from the registrations listed so far, once.
    void EnsureTable() const;

    // Written under m_Mutex; once m_TableBuilt is set the table is read without it (registration after the
    // first look-up, like the eager table before, must not overlap look-ups).
    mutable core::hash_map<const char*, NativeFunction, NameHash, NameEqual> m_Functions;
    mutable dynamic_array<Registration> m_Pending;
    mutable std::atomic<bool> m_TableBuilt{false};
    mutable std::mutex m_Mutex;
    dynamic_array<char*> m_NameBlocks;
    size_t m_BlockUsed = 0;
    size_t m_BlockSize = 0;
    MemLabelId m_Label;
};
