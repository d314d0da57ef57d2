#pragma once
// The script runtime for benchmarks over the core module: the object model, every internal call, a root
// domain and a script manager over "ZorvaEngine.dll" and the core module with engine classes mapped to their
// script classes, so that engine objects get wrappers of their own script class.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include "Tarvik/GC.h"

#include <initializer_list>

// Feature module assemblies given beside the core module are searched for engine classes as it is.
inline void BringUpCoreScriptDomain(std::initializer_list<const char*> moduleImages = {})
{
    BringUpObjectModel();
    Tarvik::InitializeRuntime();
    RegisterAllInternalCalls();
    ScriptingDomainSettings settings;
    settings.name = "Bench Domain";
    ScriptingCreateRootDomain(settings);
    // Engine types of script classes live in the class records' user-data slot, as the player sets it up.
    ScriptingSetClassUserDataOffset(ScriptingGetClassUserDataOffset());
    auto* manager = static_cast<MonoManager*>(Object::Produce(TypeOf<MonoManager>(), TypeOf<MonoManager>(),
                                                              kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    dynamic_array<core::string> names(kMemTempAlloc);
    dynamic_array<int32_t> types(kMemTempAlloc);
    names.push_back(core::string("ZorvaEngine.dll"));
    types.push_back(0);
    names.push_back(core::string("ZorvaEngine.CoreModule.dll"));
    types.push_back(2);
    for (const char* image : moduleImages)
    {
        names.push_back(core::string(image));
        types.push_back(2);
    }
    manager->SetAssemblyList(names, types);
    manager->OpenAssemblies();
    SetManagerInSlot(ManagerContext::kMonoManager, manager);
    manager->RebuildEngineClassMaps();
    CoreScriptingClasses::Get();
}
