/*
 * Starts a script domain and builds a MonoManager over the core module and any extra module
 * images. The constructor lists and opens the assemblies, puts the manager in its slot, and only
 * then builds the class table and the engine class maps from them. The destructor undoes this from
 * the class table back to the manager.
 */
#include "Tests/Support/CoreModuleScriptScope.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "ScriptAPI/Core/Object.h"
#include "Tests/Support/ScriptingTestSupport.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

namespace scriptingtest
{
CoreModuleScriptScope::CoreModuleScriptScope(const char* domainName)
    : CoreModuleScriptScope(domainName, std::vector<const char*>())
{
}

CoreModuleScriptScope::CoreModuleScriptScope(const char* domainName, const std::vector<const char*>& moduleImages)
{
    StartScriptDomain(domainName);
    // The static initialiser runs once per process, so later scopes do not register the internal
    // calls again.
    static const bool registered = []
    {
        RegisterAllInternalCalls();
        return true;
    }();
    (void)registered;
    m_Manager = static_cast<MonoManager*>(Object::Produce(TypeOf<MonoManager>(), TypeOf<MonoManager>(), kInstanceIDNone,
                                                          kMemBaseObject, kCreateObjectDefault));
    dynamic_array<core::string> names(kMemTempAlloc);
    names.push_back("ZorvaEngine.dll");
    names.push_back(ZorvaEngine::kCoreModuleImage);
    // Runs parallel to names: each image pushed there needs its type pushed here at the same
    // index.
    dynamic_array<int32_t> types(kMemTempAlloc);
    types.push_back(0);
    types.push_back(2);
    for (const char* image : moduleImages)
    {
        names.push_back(image);
        types.push_back(2);
    }
    m_Manager->SetAssemblyList(names, types);
    m_Manager->OpenAssemblies();
    SetManagerInSlot(ManagerContext::kMonoManager, m_Manager);
    CoreScriptingClasses::Get();
    m_Manager->RebuildEngineClassMaps();
}

CoreModuleScriptScope::~CoreModuleScriptScope()
{
    if (CoreScriptingClasses::IsBuilt())
        CoreScriptingClasses::Cleanup();
    // The manager leaves the context before it is deleted, so the slot does not keep a dangling
    // pointer.
    RemoveFromManagerContext(m_Manager);
    DeleteObjectAndUnregister(m_Manager);
}
} // namespace scriptingtest
