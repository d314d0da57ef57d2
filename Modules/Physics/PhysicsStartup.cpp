// Kit start-up and shutdown, the scene registry's life, the transform-change and hierarchy systems through
// which the module hears of moved and re-parented objects, and the module's three player-loop slots.

#include "Modules/Physics/Collider.h"
#include "Modules/Physics/MeshCooking.h"
#include "Modules/Physics/PhysicMaterial.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics/PhysicsStatics.h"
#include "PhysX/PxPvd.h"
#include "Platform/PhysX/Loader/PhysicsKitLibrary.h"
#include "Runtime/Interfaces/IVehicles.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ICloth.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopSystems.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <initializer_list>
#include <mutex>
#include <string>

namespace
{
// The cooked meshes every engine mesh keeps.
void ReleaseAllMeshPhysicsData()
{
    // The meshes themselves live on; just their cooked data goes. StopPhysicsModule calls this
    // while the kit and the cooking still exist.
    dynamic_array<Object*> meshes(kMemTempAlloc);
    FindObjectsOfType(TypeOf<Mesh>(), meshes, false);
    for (Object* mesh : meshes)
        static_cast<Mesh*>(mesh)->GetPhysicsData().Release();
}
} // namespace

namespace
{
using namespace physx;

// GetPhysicsSDK and GetPhysicsStatics make these objects available, while GetPhysicsKit and
// StopPhysicsModule use GetIfExists, so asking for the kit or stopping a module that was never
// started creates nothing.
RuntimeStatic<PhysicsSDK> s_SDK(kMemPhysics, 16, "Physics", "PhysicsSDK");
RuntimeStatic<PhysicsStatics> s_Statics(kMemPhysics, 16, "Physics", "PhysicsStatics");

constexpr uint32_t kCouldNotLoadMode = 0x8011;

// The kit comes up with the first thing that needs it, not with the module: its library and Bullet's are opened
// then, so a program that makes no physics object never loads them. Pending until then; coming up on the thread
// that holds s_KitLock (whose own calls see the kit as far as it is made); settled once made or found missing.
enum KitState
{
    kKitPending,
    kKitComingUp,
    kKitSettled
};
// Read without the lock in GetPhysicsKit. The release store of kKitSettled, paired with the
// acquire load there, ensures that a thread that sees the settled state also sees the finished
// sdk.physics pointer.
std::atomic<int> s_KitState{kKitPending};
// Recursive because bring-up calls functions that can ask for the kit again on the same thread; a
// plain mutex would deadlock there.
std::recursive_mutex s_KitLock;

void LogCouldNotLoad()
{
    DebugStringToFile("Couldn't load physics", __FILE__, __LINE__, kCouldNotLoadMode);
}

// Steps just the default scene, and only with auto simulation on; other scenes move when someone
// calls Simulate for them.
void PhysicsFixedUpdate()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr)
        return;
    // While the world is not playing there is no step, but moved transforms are still pushed so
    // that the kit's poses follow them.
    if (!IsWorldPlayingThisFrame())
    {
        manager->SyncTransforms();
        return;
    }
    if (manager->GetAutoSimulation())
        if (TimeManager* time = GetTimeManagerPtr())
            manager->Simulate(GetPhysicsStatics().defaultHandle, time->GetFixedDeltaTime());
}

// Acts only in frames with a fixed step pending. In other frames the blended poses may stay, since
// PhysicsUpdate replaces them with a newer blend.
void PhysicsResetInterpolatedTransformPosition()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    TimeManager* time = GetTimeManagerPtr();
    if (manager == nullptr || time == nullptr || !IsWorldPlayingThisFrame() || !time->IsFixedStepPending())
        return;
    if (PhysicsScene* scene = PhysicsManager::GetPhysicsScene(GetPhysicsStatics().defaultHandle))
        manager->ResetInterpolatedTransforms(*scene);
}

// Sets the display pose of interpolated bodies in the default scene, using the time and length
// that its last step stored.
void PhysicsUpdate()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr || !IsWorldPlayingThisFrame())
        return;
    if (PhysicsScene* scene = PhysicsManager::GetPhysicsScene(GetPhysicsStatics().defaultHandle))
        manager->InterpolateTransforms(*scene);
}

// The argument is not used: whichever scene was unloaded, every registered physics scene is
// checked for being empty.
void AfterSceneTeardown(ZorvaScene*)
{
    RecreateEmptyPhysicsScenes();
}

// Serves as a callback, and StopPhysicsModule also calls it directly, so the cache is released
// there even when the kit never came up and the callback was never registered.
void BeforeDomainUnload()
{
    ReleaseScriptCollisionCache();
}

Transform* TransformOf(const TransformAccess& access)
{
    return access.hierarchy->mainThreadOnlyTransformPointers[access.index];
}

// Re-parenting changes a body's depth, so it is filed again in the depth lists. WriteBack relies
// on those lists to place parents before children. A body with no kit actor is passed over.
void OnRigidbodyHierarchyChanged(const TransformAccess* accesses, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* transform = TransformOf(accesses[i]);
        PhysicsBody* body = transform != nullptr ? FindBodyOfTransform(*transform) : nullptr;
        if (body == nullptr || body->GetKitActor() == nullptr)
            continue;
        if (PhysicsScene* scene = PhysicsManager::GetPhysicsSceneOfGameObject(transform->GetGameObject()))
            scene->PlaceInDepthList(*body);
    }
}

// A re-parented collider may have a new body to hang on.
void OnColliderHierarchyChanged(const TransformAccess* accesses, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* transform = TransformOf(accesses[i]);
        if (transform == nullptr)
            continue;
        GameObject& gameObject = transform->GetGameObject();
        for (int c = 0; c < gameObject.GetComponentCount(); ++c)
            if (Collider* collider = object_cast<Collider>(&gameObject.GetComponentAtIndex(c)))
                collider->RefreshAttachment();
    }
}

// Bodies have separate systems for translation and rotation, so SyncTransforms can pass on one
// without touching the other. Colliders need a single system for both, since either one re-poses
// the shape, and another for scale, which re-sizes it.
void RegisterChangeSystems(PhysicsStatics& statics)
{
    using K = TransformChangeDispatch;
    if (K* dispatch = K::Get())
    {
        statics.colliderChangeS = dispatch->RegisterSystem("gColliderChangeHandle_S", K::KindBit(K::kScale));
        statics.colliderChangeTR = dispatch->RegisterSystem("gColliderChangeHandle_TR",
                                                            K::KindBit(K::kTranslation) | K::KindBit(K::kRotation));
        statics.bodyChangeT = dispatch->RegisterSystem("gBodyChangeHandleT", K::KindBit(K::kTranslation));
        statics.bodyChangeR = dispatch->RegisterSystem("gBodyChangeHandleR", K::KindBit(K::kRotation));
        statics.bodyAnimation = dispatch->RegisterSystem("gBodyPhysisAnimationHandle", K::KindBit(K::kAnimation));
    }
    using H = TransformHierarchyChangeDispatch;
    if (H* dispatch = H::Get())
    {
        statics.rigidbodyHierarchy = dispatch->RegisterSystem(
            "gRigidbodyHierarchyChangeHandle", H::kInterestedInParentHierarchy, &OnRigidbodyHierarchyChanged);
        statics.colliderHierarchy = dispatch->RegisterSystem(
            "gColliderHierarchyChangeHandle", H::kInterestedInParentHierarchy, &OnColliderHierarchyChanged);
    }
}

// The handles go back to -1 even when a dispatcher is already gone. That value makes SetInterest
// pass over them and SyncTransforms return early, so nothing uses a stale handle.
void UnregisterChangeSystems(PhysicsStatics& statics)
{
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
        for (TransformChangeSystemHandle* handle : {&statics.colliderChangeS, &statics.colliderChangeTR,
                                                    &statics.bodyChangeT, &statics.bodyChangeR, &statics.bodyAnimation})
            if (*handle >= 0)
                dispatch->UnregisterSystem(*handle);
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
        for (TransformHierarchyChangeSystemHandle* handle : {&statics.rigidbodyHierarchy, &statics.colliderHierarchy})
            if (*handle >= 0)
                dispatch->UnregisterSystem(*handle);
    for (TransformChangeSystemHandle* handle : {&statics.colliderChangeS, &statics.colliderChangeTR,
                                                &statics.bodyChangeT, &statics.bodyChangeR, &statics.bodyAnimation,
                                                &statics.rigidbodyHierarchy, &statics.colliderHierarchy})
        *handle = -1;
}

// The early-update slot restores kit poses, the fixed-update slot steps, and the pre-update slot
// blends for display. Empty slots hold null, so without a kit none of the three functions is
// called by the loop.
void SetPlayerLoopSlots(bool on)
{
    auto& systems = GetPlayerLoopCallbacks().systems;
    systems[kPlayerLoop_FixedUpdate_PhysicsFixedUpdate] = on ? &PhysicsFixedUpdate : nullptr;
    systems[kPlayerLoop_PreUpdate_PhysicsUpdate] = on ? &PhysicsUpdate : nullptr;
    systems[kPlayerLoop_EarlyUpdate_PhysicsResetInterpolatedTransformPosition] =
        on ? &PhysicsResetInterpolatedTransformPosition : nullptr;
}

bool StartsWithFilePrefix(const core::string& host)
{
    // sizeof counts the closing zero, so 5 characters are compared. "FILE:/tmp/a" matches because
    // the host is lowered first, and "fil" is refused as too short before any character is read.
    static const char kPrefix[] = "file:";
    if (host.size() < sizeof(kPrefix) - 1)
        return false;
    // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
    // char outside ASCII can give.
    for (size_t i = 0; i + 1 < sizeof(kPrefix); ++i)
        if (std::tolower(static_cast<unsigned char>(host[i])) != kPrefix[i])
            return false;
    return true;
}

// Sets the transform's interest in the change systems and the hierarchy system, touching only bits that
// differ, and only a transform that belongs to a hierarchy.
void SetInterest(Transform& transform, std::initializer_list<TransformChangeSystemHandle> systems,
                 TransformHierarchyChangeSystemHandle hierarchySystem, bool on)
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    const TransformAccess access = transform.GetTransformAccess();
    if (dispatch == nullptr || access.hierarchy == nullptr)
        return;
    // Systems that are not registered are skipped, so this may be called with handles of -1.
    for (TransformChangeSystemHandle handle : systems)
        if (handle >= 0 && TransformChangeDispatch::IsSystemInterested(*access.hierarchy, access.index, handle) != on)
            dispatch->SetSystemInterested(*access.hierarchy, access.index, handle, on);
    if (hierarchySystem >= 0 &&
        TransformHierarchyChangeDispatch::IsSystemInterested(*access.hierarchy, access.index, hierarchySystem) != on)
        TransformHierarchyChangeDispatch::SetSystemInterested(*access.hierarchy, access.index, hierarchySystem, on);
}

// The bits belong to the transform and not to one collider, so SetColliderTransformInterest
// changes them just for the first collider gained and the last one lost.
void SetColliderInterestBits(Transform& transform, bool on)
{
    const PhysicsStatics& statics = GetPhysicsStatics();
    SetInterest(transform, {statics.colliderChangeS, statics.colliderChangeTR}, statics.colliderHierarchy, on);
}
} // namespace

PhysicsSDK& GetPhysicsSDK()
{
    return *s_SDK;
}

PhysicsStatics& GetPhysicsStatics()
{
    return *s_Statics;
}

namespace
{
// The registry owns the scene through a plain pointer; whoever removes the entry must call Destroy
// and then ZORVA_DELETE. The handle is not checked for duplicates, so it must come from
// nextHandle. The scene joins the registry after Create has run.
PhysicsScene* CreatePhysicsSceneWithHandle(PhysicsSceneHandle handle)
{
    PhysicsScene* scene = ZORVA_NEW(PhysicsScene, kMemPhysics)(kMemPhysics, handle);
    scene->Create();
    GetPhysicsStatics().registry.push_back({handle, scene});
    return scene;
}

// The kit objects, the default scene under the handle the module's start kept for it, and what follows the kit
// through its life: the visual debugger, the change systems, the player-loop slots, the scene and domain
// callbacks, the vehicle and cloth kits.
void BringUpPhysicsKit()
{
    // A second thread arriving during bring-up waits here, then finds the state settled and
    // returns at the check below.
    std::lock_guard<std::recursive_mutex> lock(s_KitLock);
    PhysicsSDK& sdk = GetPhysicsSDK();
    PhysicsStatics& statics = GetPhysicsStatics();
    // A nested call on the thread doing the work finds kKitComingUp and returns at once, which
    // prevents endless recursion. If the module has not started, the state stays pending, so a
    // later call can still bring the kit up.
    if (s_KitState.load(std::memory_order_relaxed) != kKitPending || !statics.moduleStarted)
        return;
    s_KitState.store(kKitComingUp, std::memory_order_relaxed);

    std::string why;
    // A failure here or in the creation calls below leaves sdk.physics null but still ends in
    // kKitSettled. The load is thus tried once per module start, and the message is not logged
    // again at each use.
    if (!OpenPhysicsKitLibrary(why))
    {
        // The log gets the message a missing kit gives; the error stream gets why.
        std::fprintf(stderr, "The physics kit could not be opened: %s\n", why.c_str());
        LogCouldNotLoad();
    }
    else
    {
        sdk.foundation = PxCreateFoundation(PX_FOUNDATION_VERSION, sdk.allocator, sdk.errorStream);
        if (sdk.foundation == nullptr)
            LogCouldNotLoad();
    }
    if (sdk.foundation != nullptr)
    {
        // The debugger is optional: if it cannot be made, bring-up goes on without it.
        sdk.visualDebugger = PxCreatePvd(*sdk.foundation);
        if (sdk.visualDebugger != nullptr)
            DebugStringToFile("PVD is available in this build of Zorva.", __FILE__, __LINE__, kLogModeLog);
        // Takes debug and performance warnings out of what the kit reports and keeps the other
        // kinds.
        sdk.foundation->setErrorLevel(
            PxErrorCode::Enum(PxErrorCode::eMASK_ALL & ~(PxErrorCode::eDEBUG_WARNING | PxErrorCode::ePERF_WARNING)));
        // One scale serves both the kit and the mesh cooking, which must agree on it; change it
        // for both or neither.
        PxTolerancesScale scale;
        scale.length = 1.0f;
        scale.mass = 1000.0f;
        scale.speed = 10.0f;
        sdk.physics = PxCreatePhysics(PX_PHYSICS_VERSION, *sdk.foundation, scale);
        if (sdk.physics == nullptr)
            LogCouldNotLoad();
        else
            CreateMeshCooking(*sdk.foundation, scale);
    }
    if (sdk.physics != nullptr)
    {
        // The default scene must exist before ConnectVisualDebugger, which looks it up by handle
        // and takes the debugger client from its kit scene.
        CreatePhysicsSceneWithHandle(statics.defaultHandle);
        ConnectVisualDebugger();
        RegisterChangeSystems(statics);
        SetPlayerLoopSlots(true);
        GlobalCallbacks& callbacks = GetModuleCallbackRecord();
        // Checked first so that the callback is never held twice and run twice per unload.
        if (!callbacks.sceneUnloaded.IsRegistered(&AfterSceneTeardown))
            callbacks.sceneUnloaded.Register(&AfterSceneTeardown);
        if (!callbacks.beforeDomainUnload.IsRegistered(&BeforeDomainUnload))
            callbacks.beforeDomainUnload.Register(&BeforeDomainUnload);
        if (IVehicles* vehicles = GetIVehicles())
            vehicles->InitializeVehicleKit();
        if (ICloth* cloth = GetICloth())
            cloth->InitializeClothKit();
    }
    else
    {
        // Without a kit there is no default scene, and handles start from 0 as they would have.
        statics.defaultHandle = -1;
        statics.nextHandle = 0;
    }
    // Comes last: once another thread sees this value it skips the lock and uses the kit directly.
    s_KitState.store(kKitSettled, std::memory_order_release);
}
} // namespace

// Returns the kit, bringing it up on first use. The result is null when the module is not started
// or the kit could not be made, so callers must test it. Once settled, a call costs one atomic
// load and takes no lock.
PxPhysics* GetPhysicsKit()
{
    PhysicsSDK* sdk = s_SDK.GetIfExists();
    if (sdk == nullptr)
        return nullptr;
    if (s_KitState.load(std::memory_order_acquire) != kKitSettled)
        BringUpPhysicsKit();
    return sdk->physics;
}

// Prepares the module without loading the kit. A second call while it is started returns early, so
// names are not registered and handles not taken twice.
void StartPhysicsModule()
{
    GetPhysicsSDK();
    PhysicsStatics& statics = GetPhysicsStatics();
    if (statics.moduleStarted)
        return;
    // Lets settings stored under the first name be read into the field with the second.
    RegisterAllowNameConversion("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    RegisterAllowNameConversion("PhysicsManager", "m_SolverIterationCount", "m_DefaultSolverIterations");
    RegisterAllowNameConversion("PhysicsManager", "m_SolverVelocityIterationCount",
                                "m_DefaultSolverVelocityIterations");
    RegisterAllowNameConversion("PhysicsManager", "m_SolverVelocityIterations", "m_DefaultSolverVelocityIterations");

    // The default scene's handle is the first, as it was when the scene was made here; the scene itself comes
    // with the kit (BringUpPhysicsKit).
    statics.defaultHandle = statics.nextHandle++;
    s_KitState.store(kKitPending, std::memory_order_release);
    // BringUpPhysicsKit does nothing until this is set, so the default handle must be assigned
    // before it.
    statics.moduleStarted = true;
    PublishPhysicsModule();
    // Until a manager says otherwise, kit messages are reported, as a new manager's flag says.
    PhysicsKitErrorGate& gate = GetPhysicsKitErrorGate();
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        gate.reportKitErrors = manager->GetReportKitErrors();
    else
        gate.reportKitErrors = true;
    gate.moduleStarted = true;
}

// Takes down users of the kit first, then the kit, then its foundation. It can run when the kit
// never came up, in which case the kit block is skipped.
void StopPhysicsModule()
{
    PhysicsSDK* sdk = s_SDK.GetIfExists();
    PhysicsStatics* statics = s_Statics.GetIfExists();
    if (sdk == nullptr || statics == nullptr)
        return;
    // Held to the end, so no other thread can start a bring-up during the teardown.
    std::lock_guard<std::recursive_mutex> lock(s_KitLock);
    if (ICloth* cloth = GetICloth())
        cloth->ShutdownClothKit();
    // Cleared early so that a request for the kit during or after the teardown cannot bring it up
    // again; the state alone would allow that once it is back to pending.
    statics->moduleStarted = false;
    GetPhysicsKitErrorGate().moduleStarted = false;
    UnpublishPhysicsModule();
    BeforeDomainUnload();
    if (sdk->physics != nullptr)
    {
        // Done while the handles are still valid, and before the scenes go, so that no hierarchy
        // change or loop slot reaches a deleted scene.
        UnregisterChangeSystems(*statics);
        SetPlayerLoopSlots(false);
        GetModuleCallbackRecord().sceneUnloaded.Unregister(&AfterSceneTeardown);
        GetModuleCallbackRecord().beforeDomainUnload.Unregister(&BeforeDomainUnload);
        DisconnectVisualDebugger();
        // Nothing of the engine may keep a kit object past the kit.
        ReleaseAllColliderShapes();
        if (IVehicles* vehicles = GetIVehicles())
            vehicles->ShutdownVehicleKit();
        // Follows the collider shapes because shapes refer to materials and cooked meshes; the
        // users go before what they use.
        ReleaseAllKitMaterials();
        ReleaseAllMeshPhysicsData();
        ReleaseMeshCooking();
        // Every scene goes, the default one last: scenes of loaded scenes that were never unloaded too.
        for (auto& entry : statics->registry)
        {
            entry.second->Destroy();
            ZORVA_DELETE(entry.second, kMemPhysics);
        }
        statics->registry.clear_dealloc();
        statics->defaultHandle = -1;
        statics->colliderCounts.clear_dealloc();
        statics->bodies.clear_dealloc();
        // The kit is released after its scenes, materials and meshes. The pointer is then nulled,
        // so that GetPhysicsKit returns null and a second stop skips this block.
        sdk->physics->release();
        sdk->physics = nullptr;
        if (sdk->visualDebugger != nullptr)
        {
            sdk->visualDebugger->release();
            sdk->visualDebugger = nullptr;
        }
    }
    // Tested separately because a foundation can exist without a kit, when PxCreatePhysics failed.
    if (sdk->foundation != nullptr)
    {
        sdk->foundation->release();
        sdk->foundation = nullptr;
    }
    // Handles start again from 0 after a restart, as they do for a fresh run.
    statics->defaultHandle = -1;
    statics->nextHandle = 0;
    s_KitState.store(kKitPending, std::memory_order_release);
}

PhysicsSceneHandle CreateRegisteredPhysicsScene()
{
    // The default scene first, should this be the kit's first use.
    GetPhysicsKit();
    // Taken after the kit request on purpose: a failed bring-up sets nextHandle back to 0, and a
    // handle taken earlier would then be given out again.
    const PhysicsSceneHandle handle = GetPhysicsStatics().nextHandle++;
    CreatePhysicsSceneWithHandle(handle);
    return handle;
}

// The entry leaves the registry before the scene is destroyed, so a lookup made during Destroy
// does not find a half-gone scene. An unknown handle does nothing. The loop must end after the
// erase, as the indices have shifted.
void DestroyRegisteredPhysicsScene(PhysicsSceneHandle handle)
{
    auto& registry = GetPhysicsStatics().registry;
    for (size_t i = 0; i < registry.size(); ++i)
        if (registry[i].first == handle)
        {
            PhysicsScene* scene = registry[i].second;
            registry.erase(registry.begin() + i);
            scene->Destroy();
            ZORVA_DELETE(scene, kMemPhysics);
            return;
        }
}

// Connects through the default scene's debugger client. An existing transport means a connection
// was already set up, so a repeated call changes nothing; to connect to another host, call
// DisconnectVisualDebugger first. Batch and automated runs do not connect.
void ConnectVisualDebugger()
{
    PhysicsSDK& sdk = GetPhysicsSDK();
    PhysicsStatics& statics = GetPhysicsStatics();
    PhysicsScene* scene = PhysicsManager::GetPhysicsScene(statics.defaultHandle);
    PxScene* kitScene = scene != nullptr ? scene->GetKitScene() : nullptr;
    PxPvdSceneClient* client = kitScene != nullptr ? kitScene->getScenePvdClient() : nullptr;
    if (client == nullptr || sdk.transport != nullptr || IsBatchmode() || IsAutomated())
        return;
    DisconnectVisualDebugger();
    // A host starting with "file:" records to a file. Anything else is taken as a network host on
    // port 5425, with a 10 ms limit on connecting so that a missing listener does not hold up the
    // start.
    if (StartsWithFilePrefix(statics.visualDebuggerHost))
        sdk.transport = PxDefaultPvdFileTransportCreate(statics.visualDebuggerHost.c_str());
    else
        sdk.transport = PxDefaultPvdSocketTransportCreate(statics.visualDebuggerHost.c_str(), 5425, 10);
    if (sdk.transport != nullptr && sdk.visualDebugger != nullptr)
    {
        sdk.visualDebugger->connect(*sdk.transport, PxPvdInstrumentationFlag::eALL);
        client->setScenePvdFlag(PxPvdSceneFlag::eTRANSMIT_CONSTRAINTS, true);
        client->setScenePvdFlag(PxPvdSceneFlag::eTRANSMIT_CONTACTS, true);
        client->setScenePvdFlag(PxPvdSceneFlag::eTRANSMIT_SCENEQUERIES, true);
    }
}

// Disconnects before releasing the transport, which the debugger is still using until then.
// Nulling the pointer is what lets ConnectVisualDebugger make a new one.
void DisconnectVisualDebugger()
{
    PhysicsSDK& sdk = GetPhysicsSDK();
    if (sdk.visualDebugger != nullptr)
        sdk.visualDebugger->disconnect();
    if (sdk.transport != nullptr)
    {
        sdk.transport->release();
        sdk.transport = nullptr;
    }
}

// Counts the colliders of each game object that want transform changes. Two colliders enabling
// give 1, which sets the bits, then 2; the first to disable leaves 1 and the bits stay, the second
// removes the entry and clears them. Calls must therefore come in pairs.
void SetColliderTransformInterest(Transform& transform, bool enable)
{
    // The change systems come with the kit.
    GetPhysicsKit();
    auto& counts = GetPhysicsStatics().colliderCounts;
    const int32_t id = transform.GetGameObject().GetInstanceID();
    size_t index = 0;
    while (index < counts.size() && counts[index].first != id)
        ++index;
    if (enable)
    {
        if (index == counts.size())
        {
            counts.push_back({id, 0});
            SetColliderInterestBits(transform, true);
        }
        ++counts[index].second;
        return;
    }
    // Disabling an object that has no entry is ignored, so the count cannot start below zero.
    if (index == counts.size())
        return;
    if (--counts[index].second <= 0)
    {
        counts.erase(counts.begin() + index);
        SetColliderInterestBits(transform, false);
    }
}

// Keeps the transform-to-body list that FindBodyOfTransform searches in step with the interest
// bits. Asking twice adds no second entry, and withdrawing without an entry removes nothing.
void SetBodyTransformInterest(PhysicsBody& body, bool interested)
{
    GetPhysicsKit();
    PhysicsStatics& statics = GetPhysicsStatics();
    Transform& transform = body.GetBodyTransform();
    auto& bodies = statics.bodies;
    size_t index = 0;
    while (index < bodies.size() && bodies[index].first != &transform)
        ++index;
    if (interested && index == bodies.size())
        bodies.push_back({&transform, &body});
    else if (!interested && index < bodies.size())
        bodies.erase(bodies.begin() + index);
    SetInterest(transform, {statics.bodyChangeT, statics.bodyChangeR, statics.bodyAnimation},
                statics.rigidbodyHierarchy, interested);
}

// Searches by the body's address and does not touch its transform. The interest bits stay as they
// are; later changes of that transform then find no body and are skipped by the sync and hierarchy
// code.
void ForgetBody(PhysicsBody& body)
{
    auto& bodies = GetPhysicsStatics().bodies;
    for (size_t i = 0; i < bodies.size(); ++i)
        if (bodies[i].second == &body)
        {
            bodies.erase(bodies.begin() + i);
            return;
        }
}

// Matches this exact transform and does not look at its parents. Null is a normal result, so
// callers must test for it. The search is linear in the number of listed bodies.
PhysicsBody* FindBodyOfTransform(const Transform& transform)
{
    for (auto& entry : GetPhysicsStatics().bodies)
        if (entry.first == &transform)
            return entry.second;
    return nullptr;
}

// Replaces the contents of empty scenes while keeping the PhysicsScene object and its handle, so
// registry entries and stored handles stay valid. Scenes that still hold something are left alone.
void RecreateEmptyPhysicsScenes()
{
    if (GetPhysicsKit() == nullptr)
        return;
    for (auto& entry : GetPhysicsStatics().registry)
        if (entry.second->IsEmpty())
        {
            entry.second->Destroy();
            entry.second->Create();
        }
}
