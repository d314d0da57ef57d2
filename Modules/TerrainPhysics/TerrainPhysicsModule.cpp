// The "TerrainPhysics" module: the terrain collider in the class-registration order, and the module record,
// whose start publishes the service through which the terrain side gives a new terrain object its collider.

#include "Modules/Terrain/Public/TerrainData.h"
#include "Modules/TerrainPhysics/TerrainCollider.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Core/Callbacks/EngineEventCallbacks.h"
#include "Runtime/Interfaces/ITerrainPhysics.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleRegistration.h"

// Ties the terrain collider into the engine at two separate points. RegisterTerrainPhysicsClasses
// enters the class at once, while RegisterTerrainPhysicsModule only hooks two functions to the
// engine's initialize and cleanup events. Between those events one service object, held in
// s_TerrainPhysicsModule, is published through SetITerrainPhysics; it adds the component by class
// name, so the class has to be registered before the service is used.
ZORVA_DECLARE_CLASS_REGISTRATION(TerrainCollider)

namespace
{
class TerrainPhysicsModule final : public ITerrainPhysics
{
public:
    void AddTerrainCollider(GameObject& gameObject, Object* terrainData) override
    {
        auto* collider = static_cast<TerrainCollider*>(::AddComponent(gameObject, "TerrainCollider", nullptr));
        TerrainData* data = object_cast<TerrainData>(terrainData);
        // The component is added before the data is looked at, so null or foreign data still
        // leaves a collider, only without new data.
        if (collider == nullptr || data == nullptr || collider->GetTerrainData().GetInstanceID() == data->GetInstanceID())
            return;
        collider->SetTerrainData(PPtr<TerrainData>(data));
    }
};

TerrainPhysicsModule* s_TerrainPhysicsModule = nullptr;

void PublishTerrainPhysicsModule()
{
    if (s_TerrainPhysicsModule == nullptr)
        s_TerrainPhysicsModule = ZORVA_NEW(TerrainPhysicsModule, kMemPhysics)();
    SetITerrainPhysics(s_TerrainPhysicsModule);
}

void UnpublishTerrainPhysicsModule()
{
    // Withdrawn before the delete, so the interface does not hand out a dead pointer.
    SetITerrainPhysics(nullptr);
    ZORVA_DELETE(s_TerrainPhysicsModule, kMemPhysics);
    s_TerrainPhysicsModule = nullptr;
}
} // namespace

void RegisterTerrainPhysicsClasses()
{
    RegisterClass_TerrainCollider("TerrainPhysics");
}

void RegisterTerrainPhysicsModule()
{
    EngineEventCallbacks& events = GetEngineEventCallbacks();
    events.moduleInitialize.Register(&PublishTerrainPhysicsModule, nullptr, nullptr);
    events.moduleCleanup.Register(&UnpublishTerrainPhysicsModule, nullptr, nullptr);
}
