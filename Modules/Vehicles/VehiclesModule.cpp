// The "Vehicles" module: the wheel collider in the class-registration order, and the module record, whose start
// publishes the vehicles manager and whose clean-up withdraws it.

#include "Modules/Physics/PhysicsStatics.h"
#include "Modules/Vehicles/VehiclesManager.h"
#include "Modules/Vehicles/WheelCollider.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Core/Callbacks/EngineEventCallbacks.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Modules/ModuleRegistration.h"

ZORVA_DECLARE_CLASS_REGISTRATION(WheelCollider)

namespace
{
VehiclesManager* s_VehiclesManager = nullptr;

void PublishVehiclesModule()
{
    if (s_VehiclesManager != nullptr)
        return;
    s_VehiclesManager = ZORVA_NEW(VehiclesManager, kMemPhysics)();
    SetIVehicles(s_VehiclesManager);
    // The physics module may have started its kit before this module was published.
    if (GetPhysicsKit() != nullptr)
        s_VehiclesManager->InitializeVehicleKit();
}

void UnpublishVehiclesModule()
{
    if (s_VehiclesManager == nullptr)
        return;
    SetIVehicles(nullptr);
    ZORVA_DELETE(s_VehiclesManager, kMemPhysics);
    s_VehiclesManager = nullptr;
}
} // namespace

void RegisterVehiclesClasses()
{
    RegisterClass_WheelCollider("Vehicles");
}

void RegisterVehiclesModule()
{
    EngineEventCallbacks& events = GetEngineEventCallbacks();
    events.moduleInitialize.Register(&PublishVehiclesModule, nullptr, nullptr);
    events.moduleCleanup.Register(&UnpublishVehiclesModule, nullptr, nullptr);
}
