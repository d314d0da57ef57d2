/*
 * Steps the shared cloth scene once per frame, around a worker job. The begin half smooths the
 * delta time, gathers the renderers that carry cloth and starts the job. The job skins those
 * renderers, simulates the scene and lets the cloths write their results back. The finish half
 * waits for the job and copies the output to the GPU. Both halves share one static state, whose
 * renderer list is filled at begin and emptied at finish. The ClothModule methods forward calls on
 * a plain object to its cloth, and do nothing or return a neutral value for other types.
 */
#include "Modules/Cloth/ClothManager.h"

#include "Modules/Cloth/Cloth.h"
#include "Modules/Physics/CompletionTask.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsStatics.h"
#include "PhysX/PxCloth.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopSystems.h"
#include "Runtime/Utilities/dynamic_array.h"

using namespace physx;

namespace
{
// Up to this many cloths the frame's actor list lives on the stack.
constexpr PxU32 kStackActors = 250;

struct ClothModuleState
{
    // Null until GetOrCreateClothScene first succeeds, and null again once a job finds no cloth
    // actors left in it.
    PxClothScene* scene = nullptr;
    std::recursive_mutex mutex;
    CompletionTask completion;
    JobFence fence;
    // Raw pointers, held only from begin to finish. The job reads this list on its worker, so it
    // must stay unchanged until the fence completes.
    dynamic_array<SkinnedMeshRenderer*> renderers{kMemDynamicArray};
    ClothFrameRecord record;
};

ClothModuleState& State()
{
    static ClothModuleState state;
    return state;
}

Zorva::Cloth* AsCloth(Object& object)
{
    return object.Is<Zorva::Cloth>() ? static_cast<Zorva::Cloth*>(&object) : nullptr;
}

// Calling this without a scene does nothing. The pointer is cleared so that the next
// GetOrCreateClothScene builds a new scene.
void ReleaseScene()
{
    ClothModuleState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    if (state.scene != nullptr)
        state.scene->release();
    state.scene = nullptr;
}

void StepClothScene(PxClothScene& scene)
{
    ClothModuleState& state = State();
    TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    state.record.lastStep = 0.0f;
    // A stopped world or a zero delta skips only the simulation. The write-back below still runs,
    // because the renderers were skinned again this frame.
    if (IsWorldPlaying() && dt > 0)
    {
        state.completion.Prepare(scene);
        if (scene.simulate(state.record.smoothedDeltaTime, &state.completion, nullptr, 0, true))
        {
            // Gives up our own reference before waiting: the task cannot run while a reference is
            // held, so the wait would not end in the other order.
            state.completion.removeReference();
            state.completion.Wait();
            // The kit accepts no further simulate call until the results of this one have been
            // fetched.
            scene.fetchResults(true);
            state.record.lastStep = state.record.smoothedDeltaTime;
        }
    }
    const PxU32 count = scene.getNbActors(PxActorTypeFlags(PxActorTypeFlag::eCLOTH));
    PxActor* onStack[kStackActors];
    PxActor** actors = onStack;
    // The stack array serves counts up to 249; a count of exactly 250 already takes the temporary
    // allocation.
    state.record.actorListAllocated = count >= kStackActors;
    if (state.record.actorListAllocated)
        actors = static_cast<PxActor**>(AllocateWithLabel(sizeof(PxActor*) * count, alignof(PxActor*), kMemTempAlloc,
                                                          0, "./Modules/Cloth/ClothManager.cpp", __LINE__));
    const PxU32 fetched = scene.getActors(PxActorTypeFlags(PxActorTypeFlag::eCLOTH), actors, count);
    state.record.writtenBack = 0;
    // Walks the actors in the scene, not the renderer list. An actor without userData has no
    // component to write to and is passed over.
    for (PxU32 i = 0; i < fetched; ++i)
        if (Zorva::Cloth* cloth = static_cast<Zorva::Cloth*>(actors[i]->userData))
        {
            cloth->WriteBackCloth();
            ++state.record.writtenBack;
        }
    if (actors != onStack)
        FreeWithLabel(actors, kMemTempAlloc);
}

void ClothJob(void* data)
{
    ClothModuleState& state = State();
    if (state.renderers.empty())
        return;
    // Skinning must precede the step, since it supplies the vertices that the particles are held
    // to in this frame.
    if (SkinnedMeshRendererManager* manager = SkinnedMeshRendererManager::Get())
        manager->SkinRenderers(SkinnedMeshRendererManager::kSkinWithCloth, state.renderers);
    PxClothScene& scene = *static_cast<PxClothScene*>(data);
    // The last cloth may have left the scene since the previous frame; the empty scene is then
    // dropped, and later begins return early until a cloth creates one again.
    if (scene.getNbActors(PxActorTypeFlags(PxActorTypeFlag::eCLOTH)) > 0)
        StepClothScene(scene);
    else
        ReleaseScene();
}
// Both loop slots ask this, so neither half runs while rendering is disabled or the device is
// missing or outside a frame.
bool ClothFrameRuns()
{
    if (!IsPlayerLoopRenderingEnabled())
        return false;
    GfxDevice* device = GetUncheckedGfxDevice();
    return device != nullptr && device->IsInsideFrame();
}

void PhysicsSkinnedClothBeginUpdate()
{
    if (ClothFrameRuns())
        BeginClothUpdate();
}

void PhysicsSkinnedClothFinishUpdate()
{
    if (ClothFrameRuns())
        FinishClothUpdate();
}

} // namespace

void SetClothPlayerLoopSlots(bool on)
{
    auto& systems = GetPlayerLoopCallbacks().systems;
    systems[kPlayerLoop_PostLateUpdate_PhysicsSkinnedClothBeginUpdate] = on ? &PhysicsSkinnedClothBeginUpdate : nullptr;
    systems[kPlayerLoop_PostLateUpdate_PhysicsSkinnedClothFinishUpdate] =
        on ? &PhysicsSkinnedClothFinishUpdate : nullptr;
}

PxClothScene* GetClothSceneIfExists()
{
    return State().scene;
}

std::recursive_mutex& GetClothMutex()
{
    return State().mutex;
}

PxClothScene* GetOrCreateClothScene()
{
    ClothModuleState& state = State();
    if (state.scene != nullptr)
        return state.scene;
    PxPhysics* physics = GetPhysicsKit();
    if (physics == nullptr)
        return nullptr;
    PxSceneDesc desc(physics->getTolerancesScale());
    desc.filterShader = PxDefaultSimulationFilterShader;
    desc.cpuDispatcher = &GetPhysicsSDK().dispatcher;
    state.scene = PxCreateClothScene(*physics, desc);
    if (state.scene != nullptr)
    {
        // A new scene takes its gravity from the physics manager, so a change made while no scene
        // existed still applies. Without a manager it falls back to 9.81 downwards.
        const PhysicsManager* manager = GetPhysicsManagerPtr();
        const Vector3f gravity = manager != nullptr ? manager->GetClothGravity() : Vector3f(0.0f, -9.81f, 0.0f);
        state.scene->setGravity(PxVec3(gravity.x, gravity.y, gravity.z));
    }
    return state.scene;
}

void BeginClothUpdate()
{
    ClothModuleState& state = State();
    TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    float& smoothed = state.record.smoothedDeltaTime;
    // Evens out frame time spikes before they reach the solver. The first frame takes its delta as
    // it is; after that, a smoothed value of 0.020 and a delta of 0.010 give 0.007 + 0.006 =
    // 0.013. This runs before the scene check, so the average keeps following time even without
    // cloth.
    smoothed = smoothed == 0.0f ? dt : dt * 0.7f + smoothed * 0.3f;
    if (state.scene == nullptr)
        return;
    if (SkinnedMeshRendererManager* manager = SkinnedMeshRendererManager::Get())
        manager->PrepareClothRenderers(state.renderers);
    else
        state.renderers.clear();
    // Colliders are read from their transforms here, on the main thread, before the job steps.
    for (SkinnedMeshRenderer* renderer : state.renderers)
        if (Zorva::Cloth* cloth = renderer->GetCloth() != nullptr ? AsCloth(*renderer->GetCloth()) : nullptr)
            cloth->UpdateColliders();
    state.fence.Clear();
    // Without a job queue the job runs right here and the fence stays empty, so the finish half
    // has only the GPU copy left to do.
    if (JobQueueExists())
        ScheduleJob(state.fence, &ClothJob, state.scene);
    else
        ClothJob(state.scene);
}

// Can be called at any time: the list is emptied at the end, so a second call in the same frame
// returns early and copies nothing twice.
void FinishClothUpdate()
{
    ClothModuleState& state = State();
    if (state.renderers.empty())
    {
        state.fence.Clear();
        return;
    }
    if (!state.fence.IsEmpty())
    {
        // The job writes the vertices that are copied below, so it has to be complete before the
        // first copy.
        CompleteFence(state.fence);
        state.fence.Clear();
    }
    for (SkinnedMeshRenderer* renderer : state.renderers)
        renderer->CopyClothOutputToGPU();
    state.renderers.clear();
}

const ClothFrameRecord& GetClothFrameRecord()
{
    return State().record;
}

void ResetClothFrameRecord()
{
    // This also restarts the delta time smoothing, which keeps its running value in the record.
    State().record = ClothFrameRecord();
}

// ---- ICloth

PxScene* ClothModule::GetClothScene()
{
    return GetOrCreateClothScene();
}

void ClothModule::SetClothGravity(const Vector3f& gravity)
{
    if (PxClothScene* scene = GetClothSceneIfExists())
        scene->setGravity(PxVec3(gravity.x, gravity.y, gravity.z));
}

void ClothModule::SetSkinnedVertices(Object& object, const void* positions, const void* normals, const void*,
                                     int32_t stride, int32_t vertexCount, bool reinitialize)
{
    Zorva::Cloth* cloth = AsCloth(object);
    if (cloth == nullptr)
        return;
    cloth->HandOverSkinnedData(positions, normals, stride, vertexCount);
    // After a mesh change the renderer needs the cloth's vertices at once, so they are written
    // here without waiting for the next step.
    if (reinitialize)
        cloth->WriteBackCloth();
}

bool ClothModule::CheckMeshChanged(Object& object, SkinnedMeshRenderer& renderer)
{
    Zorva::Cloth* cloth = AsCloth(object);
    return cloth != nullptr && cloth->CheckMeshChanged(renderer);
}

// Finishes the frame for all cloths, not just this one. The job may still be writing through the
// cloth's target pointers, so they are forgotten only after it has ended.
void ClothModule::CompletePendingWork(Object& object)
{
    ::FinishClothUpdate();
    if (Zorva::Cloth* cloth = AsCloth(object))
        cloth->ForgetWriteBackTargets();
}

void ClothModule::UpdateColliders(Object& object)
{
    if (Zorva::Cloth* cloth = AsCloth(object))
        cloth->UpdateColliders();
}

void ClothModule::InitializeClothKit()
{
    // The kit needs its cloth support registered before any cloth can be created from it.
    if (PxPhysics* physics = GetPhysicsKit())
        PxRegisterCloth(*physics);
    SetClothPlayerLoopSlots(true);
    ReleaseScene();
}

// The order matters: the job is finished first because it uses the scene and the cloths, then the
// kit cloths go, and the scene that held them goes last.
void ClothModule::ShutdownClothKit()
{
    ::FinishClothUpdate();
    // No kit cloth may outlive the kit: the cloths make theirs again when they are next set up.
    dynamic_array<Object*> cloths(kMemTempAlloc);
    FindObjectsOfType(TypeOf<Zorva::Cloth>(), cloths, false);
    for (Object* cloth : cloths)
        static_cast<Zorva::Cloth*>(cloth)->ReleaseClothLocked();
    ReleaseScene();
    // The list outlives the memory manager otherwise: the module state is a static.
    State().renderers.clear_dealloc();
}

float ClothModule::GetInterCollisionDistance()
{
    PxClothScene* scene = GetClothSceneIfExists();
    return scene != nullptr ? scene->getClothInterCollisionDistance() : 0.0f;
}

void ClothModule::SetInterCollisionDistance(float distance)
{
    // The value lives in the scene alone: without one it is not kept, and the getter returns 0.
    if (PxClothScene* scene = GetClothSceneIfExists())
        scene->setClothInterCollisionDistance(distance);
}

float ClothModule::GetInterCollisionStiffness()
{
    PxClothScene* scene = GetClothSceneIfExists();
    return scene != nullptr ? scene->getClothInterCollisionStiffness() : 0.0f;
}

void ClothModule::SetInterCollisionStiffness(float stiffness)
{
    if (PxClothScene* scene = GetClothSceneIfExists())
        scene->setClothInterCollisionStiffness(stiffness);
}

// Starts a renderer's pre-skin by dropping the last frame's root pose; PoseReady then supplies the
// new one.
void ClothModule::BeginPreSkin(Object& object)
{
    if (Zorva::Cloth* cloth = AsCloth(object))
        cloth->ForgetRootPose();
}

void ClothModule::PoseReady(Object& object)
{
    Zorva::Cloth* cloth = AsCloth(object);
    if (cloth == nullptr)
        return;
    // The renderer is looked up on the cloth's own game object; if either is absent, no pose is
    // taken.
    if (SkinnedMeshRenderer* renderer = cloth->GetGameObjectPtr() != nullptr
                                            ? cloth->GetGameObjectPtr()->QueryComponent<SkinnedMeshRenderer>()
                                            : nullptr)
        cloth->TakeRootPose(*renderer);
}

AABB ClothModule::GetWorldBounds(Object& object)
{
    Zorva::Cloth* cloth = AsCloth(object);
    return cloth != nullptr ? cloth->GetWorldBounds() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}
