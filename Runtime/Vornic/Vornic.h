#pragma once
// The job compiler's service: a table of named native functions that code compiled by the job compiler
// calls. It sees every internal call registered after its creation, and holds "vornic_abort", the handler
// through which a compiled job raises its exception.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringHash.h"
#include "Runtime/Core/Containers/hash_map.h"

class VornicCompilerService
{
public:
    typedef void (*NativeFunction)();

    explicit VornicCompilerService(MemLabelId label);

    // The service, created on first use.
    static VornicCompilerService& Get();
    static VornicCompilerService* GetIfExists();

    // Enters the function under the name, replacing an earlier one of that name.
    void RegisterFunction(const char* name, NativeFunction function);
    // Null when the name is unknown.
    NativeFunction FindFunction(const char* name) const;
    size_t GetFunctionCount() const { return m_Functions.size(); }

private:
    core::hash_map<core::string, NativeFunction> m_Functions;
    MemLabelId m_Label;
};
