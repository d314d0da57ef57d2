#pragma once
// The object model up for a benchmark program, in the player's start-up order (without graphics):
// start-up callbacks, class registration (the engine's, then the program's own), module registration,
// class numbering, messages, manager slots and class callbacks.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Callbacks/EngineEventCallbacks.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Utilities/RuntimeStatic.h"

// registerOwnClasses registers the program's benchmark classes before the classes are numbered.
inline void StartBenchEngine(void (*registerOwnClasses)() = nullptr)
{
    GetMemoryManager().EnsureMainThreadInitialized();
    RuntimeInitCallbacks::ExecuteInitializations();
    RegisterAllClasses();
    if (registerOwnClasses != nullptr)
        registerOwnClasses();
    EngineEventCallbacks& events = GetEngineEventCallbacks();
    EngineEventCallbacks::Initialize(events);
    events.moduleInitialize.Invoke();
    TypeManager::Get().InitializeDerivedFromInfo();
    MessageHandler::Get().Initialize(TypeOf<Object>());
    ManagerContext::InitializeClasses();
    TypeManager::Get().CallInitializeClass();
    MessageHandler::Get().ResolveCallbacks();
    TypeManager::Get().CallPostInitializeClass();
}
