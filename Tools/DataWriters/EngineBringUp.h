#pragma once
// The object model up for a test, benchmark or fuzz program, in the player's start-up order: start-up
// callbacks, class registration (the engine's, then the program's own), module registration, class
// numbering, messages, manager slots and class callbacks, then the message tables and post-initialise
// callbacks of the graphics start-up. Header-only, so that programs that do not link the test support
// library can use it.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Callbacks/EngineEventCallbacks.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Utilities/RuntimeStatic.h"

// registerOwnClasses registers the program's benchmark classes before the classes are numbered.
inline void BringUpObjectModel(void (*registerOwnClasses)() = nullptr)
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
