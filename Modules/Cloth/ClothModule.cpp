// The "Cloth" module: the cloth component in the class-registration order, and the module record, whose start
// publishes the module's ICloth and whose clean-up takes it back.

#include "Modules/Cloth/Cloth.h"
#include "Modules/Cloth/ClothManager.h"
#include "Modules/Physics/PhysicsStatics.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Core/Callbacks/EngineEventCallbacks.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Modules/ModuleRegistration.h"

ZORVA_DECLARE_CLASS_REGISTRATION(Cloth)

namespace
{
ClothModule* s_ClothModule = nullptr;

void InitializeClothModule()
{
    if (s_ClothModule != nullptr)
        return;
    s_ClothModule = new (AllocateWithLabel(sizeof(ClothModule), alignof(ClothModule), kMemPhysics, 0,
                                           "./Modules/Cloth/ClothModule.cpp", __LINE__)) ClothModule();
    SetICloth(s_ClothModule);
    // The physics module may have started before this one: its start-up could not reach the cloth kit then.
    if (GetPhysicsKit() != nullptr)
        s_ClothModule->InitializeClothKit();
}

void CleanupClothModule()
{
    if (s_ClothModule == nullptr)
        return;
    s_ClothModule->ShutdownClothKit();
    SetClothPlayerLoopSlots(false);
    SetICloth(nullptr);
    s_ClothModule->~ClothModule();
    FreeWithLabel(s_ClothModule, kMemPhysics);
    s_ClothModule = nullptr;
}
} // namespace

void RegisterClothClasses()
{
    RegisterClass_Cloth("Cloth");
}

void RegisterClothModule()
{
    EngineEventCallbacks& events = GetEngineEventCallbacks();
    events.moduleInitialize.Register(&InitializeClothModule, nullptr, nullptr);
    events.moduleCleanup.Register(&CleanupClothModule, nullptr, nullptr);
}
