#pragma once
// A script runtime with the core module and one program assembly open under a script assembly manager, the
// common and core class tables built and the script-field transfer tables (JSON included) made: what the
// fuzz and benchmark programs of script-field serialization start from. Header-only, like EngineBringUp.h.

#include "Modules/JSONSerialize/Public/JSONScriptingTraits.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommands.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include "Tarvik/GC.h"

// With engineObjects the core module is opened as the engine assembly's fallback and the engine classes are
// mapped to their script classes, so that scripts can make and reach game objects and components.
inline MonoManager* BringUpScriptFields(const char* domainName, const char* assembly, bool engineObjects = false)
{
    BringUpObjectModel();
    Tarvik::InitializeRuntime();
    ScriptingDomainSettings settings;
    settings.name = domainName;
    ScriptingCreateRootDomain(settings);
    auto* manager = static_cast<MonoManager*>(Object::Produce(TypeOf<MonoManager>(), TypeOf<MonoManager>(),
                                                              kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    dynamic_array<core::string> names(kMemTempAlloc);
    dynamic_array<int32_t> types(kMemTempAlloc);
    if (engineObjects)
    {
        names.push_back(core::string("ZorvaEngine.dll"));
        types.push_back(0);
    }
    names.push_back(core::string("ZorvaEngine.CoreModule.dll"));
    types.push_back(engineObjects ? 2 : 0);
    names.push_back(core::string(assembly));
    types.push_back(0);
    manager->SetAssemblyList(names, types);
    manager->OpenAssemblies();
    SetManagerInSlot(ManagerContext::kMonoManager, manager);
    CommonScriptingClasses::Initialize(manager->GetCommonClasses());
    CoreScriptingClasses::Get();
    if (engineObjects)
        manager->RebuildEngineClassMaps();
    CreateTransferFunctionScriptingTraits();
    CreateJSONTraitsTables();
    return manager;
}
