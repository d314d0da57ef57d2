#include "Runtime/Modules/ModuleRegistration.h"

#include "Runtime/Core/Callbacks/EngineEventCallbacks.h"

void RegisterModules()
{
    // Each module adds its registration entry here, in module order, when it is built ("Core" first, with
    // the class registry).
}
