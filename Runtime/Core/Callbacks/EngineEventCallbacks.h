#pragma once
// The engine-event record: the lists every module joins with its initialise and clean-up functions, and the
// modules' component-requirement tables. Created on first use; initialised once per process.

#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Utilities/dynamic_array.h"

struct ComponentRequirementTable;

struct EngineEventCallbacks
{
    CallbackArray<> moduleInitialize;
    // Every module adds a function with an empty body; nothing invokes the list.
    CallbackArray<> moduleHook;
    CallbackArray<> moduleCleanup;
    // Invoked once at the end of the record's initialisation.
    CallbackArray<EngineEventCallbacks*> afterRegistration;
    dynamic_array<const ComponentRequirementTable*> requirementTables{kMemDynamicArray};
    bool initialized = false;

    // Registers every module and runs the start-up callbacks registered since the first run; once per process.
    static void Initialize(EngineEventCallbacks& record);
};

EngineEventCallbacks& GetEngineEventCallbacks();
