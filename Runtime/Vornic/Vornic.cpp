#include "Runtime/Vornic/Vornic.h"

#include "Runtime/Jobs/ScriptJobExecution.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<VornicCompilerService> s_Service(kMemManager, alignof(VornicCompilerService), "Managers",
                                               "VornicCompilerService");

// Observers cannot be removed: a registration made while no service exists is not kept.
void EnterInternalCall(const char* name, ScriptingApi::NativeFunction function)
{
    if (VornicCompilerService* service = VornicCompilerService::GetIfExists())
        service->RegisterFunction(name, function);
}

bool s_ObserverAdded = false;
} // namespace

VornicCompilerService::VornicCompilerService(MemLabelId label) : m_Functions(kMemHashMap), m_Label(label)
{
    if (!s_ObserverAdded)
    {
        ScriptingApi::AddInternalCallObserver(&EnterInternalCall);
        s_ObserverAdded = true;
    }
    RegisterFunction("vornic_abort", reinterpret_cast<NativeFunction>(&ThrowFromCompiledJob));
}

VornicCompilerService& VornicCompilerService::Get()
{
    return *s_Service.Get();
}

VornicCompilerService* VornicCompilerService::GetIfExists()
{
    return s_Service.GetIfExists();
}

void VornicCompilerService::RegisterFunction(const char* name, NativeFunction function)
{
    m_Functions[core::string(name, kMemHashMap)] = function;
}

VornicCompilerService::NativeFunction VornicCompilerService::FindFunction(const char* name) const
{
    auto found = m_Functions.find(core::string(name, kMemHashMap));
    return found != m_Functions.end() ? found->second : nullptr;
}
