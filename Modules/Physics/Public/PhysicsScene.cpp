/*
 * Builds and releases the kit scene with its material, regions and controller manager, files
 * bodies into lists, captures poses before a step and decides how shape pairs collide. Create
 * fills a scene description from the physics settings and hands the kit two hooks: the receiver
 * that queues reports and FilterShader. Destroy undoes that but leaves the object and its receiver
 * in place, so Create can run again. Between the two, bodies are linked by transform depth and,
 * when interpolated, into a second list whose count sizes the capture array. The capture has to
 * finish before the step moves the actors.
 */
#include "Modules/Physics/Public/PhysicsScene.h"

#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsStatics.h"
#include "Modules/Physics/SimulationCallbackReceiver.h"
#include "PhysX/PxController.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>

namespace
{
using namespace physx;

constexpr size_t kCaptureRecordsPerJob = 256;

struct CaptureJobData
{
    JobRange ranges[kMaxJobRanges];
    PhysicsBody** bodies;
};

// Each index owns one slice of the array and a body is linked into the list once, so parallel
// calls never write the same record.
void CaptureRange(void* userData, unsigned index)
{
    CaptureJobData& data = *static_cast<CaptureJobData*>(userData);
    const JobRange& range = data.ranges[index];
    for (size_t i = range.startIndex; i < range.startIndex + range.count; ++i)
    {
        PhysicsBody& body = *data.bodies[i];
        // Cleared before the test below, so bodies without an actor or with another interpolation
        // mode lose the flag too.
        body.m_Interpolation.reset = false;
        PxRigidDynamic* actor = body.GetKitActor();
        // Mode 2, extrapolation, takes no previous pose, so its record keeps whatever pose it held
        // before.
        if (body.GetInterpolation() != 1 || actor == nullptr)
            continue;
        const PxTransform pose = actor->getGlobalPose();
        body.m_Interpolation.previousPosition = Vector3f(pose.p.x, pose.p.y, pose.p.z);
        body.m_Interpolation.previousRotation = Quaternionf(pose.q.x, pose.q.y, pose.q.z, pose.q.w);
    }
}

// Runs once after the last range, or directly when there is no job queue. It frees the array and
// the data, not the bodies.
void FreeCaptureJobData(void* userData)
{
    CaptureJobData* data = static_cast<CaptureJobData*>(userData);
    ZORVA_FREE(kMemTempJobAlloc, data->bodies);
    ZORVA_DELETE(data, kMemTempJobAlloc);
}
} // namespace

// A root transform answers 0; for a path a/b/c the transform of c answers 2.
int PhysicsScene::GetTransformDepth(const Transform& transform)
{
    int depth = 0;
    for (const Transform* parent = transform.GetParent(); parent != nullptr; parent = parent->GetParent())
        ++depth;
    return depth;
}

PhysicsScene::PhysicsScene(MemLabelId label, PhysicsSceneHandle handle)
    : m_Label(label), m_Handle(handle), m_BroadPhaseRegions(label), m_ContactReports(label), m_SpareContactReports(label), m_TriggerReports(label),
      m_BrokenJoints(label), m_StayPairs(label), m_OtherPairs(label)
{
    m_Receiver = ZORVA_NEW(SimulationCallbackReceiver, label)(*this);
}

PhysicsScene::~PhysicsScene()
{
    Destroy();
    ClearReports();
    // The kit scene holds a pointer to the receiver, so the receiver may go only after Destroy has
    // released that scene.
    ZORVA_DELETE(m_Receiver, m_Label);
    for (IntrusiveList<PhysicsBody>& list : m_DepthLists)
        list.clear();
}

// Does nothing while a kit scene exists or when the kit is not loaded. If the kit refuses the
// scene, the material and controller manager stay null as well.
void PhysicsScene::Create()
{
    PxPhysics* physics = GetPhysicsKit();
    if (physics == nullptr || m_KitScene != nullptr)
        return;
    const PhysicsManager* settings = GetPhysicsManagerPtr();
    Vector3f gravity(0.0f, -9.81f, 0.0f);
    AABB bounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    int32_t subdivisions = 1, pairsMode = 0, broadphase = 0, friction = 0;
    bool adaptiveForce = false, determinism = false, unifiedHeightmaps = true;
    if (settings != nullptr)
    {
        gravity = settings->GetGravity();
        adaptiveForce = settings->GetEnableAdaptiveForce();
        pairsMode = settings->GetContactPairsMode();
        broadphase = settings->GetBroadphaseType();
        bounds = settings->GetWorldBounds();
        subdivisions = settings->GetWorldSubdivisions();
        friction = settings->GetFrictionType();
        determinism = settings->GetEnableEnhancedDeterminism();
        unifiedHeightmaps = settings->GetEnableUnifiedHeightmaps();
    }
    // The registration is made on the shared physics object, not on this scene.
    if (unifiedHeightmaps)
        PxRegisterUnifiedHeightFields(*physics);
    else
        PxRegisterHeightFields(*physics);

    PxSceneDesc desc(physics->getTolerancesScale());
    desc.gravity = PxVec3(gravity.x, gravity.y, gravity.z);
    desc.filterShader = &FilterShader;
    desc.simulationEventCallback = m_Receiver;
    desc.cpuDispatcher = &GetPhysicsSDK().dispatcher;
    desc.broadPhaseType = broadphase == 1 ? PxBroadPhaseType::eMBP : PxBroadPhaseType::eSAP;
    // The CCD flag only permits continuous detection in the scene; a pair gets it when
    // FilterShader adds the CCD pair flag.
    desc.flags = PxSceneFlags(PxSceneFlag::eENABLE_PCM) | PxSceneFlag::eENABLE_CCD;
    if (adaptiveForce)
        desc.flags |= PxSceneFlag::eENABLE_ADAPTIVE_FORCE;
    // The two low bits are independent: 3 turns on both kinds of kinematic pairs, 0 neither.
    if ((pairsMode & 1) != 0)
        desc.flags |= PxSceneFlag::eENABLE_KINEMATIC_PAIRS;
    if ((pairsMode & 2) != 0)
        desc.flags |= PxSceneFlag::eENABLE_KINEMATIC_STATIC_PAIRS;
    if (determinism)
        desc.flags |= PxSceneFlag::eENABLE_ENHANCED_DETERMINISM;
    // The kit rejects a description whose threshold is not above zero, so a setting of 0 becomes
    // 0.00001.
    if (settings != nullptr)
        desc.bounceThresholdVelocity = std::max(settings->GetBounceThreshold(), 1e-5f);
    m_KitScene = physics->createScene(desc);
    if (m_KitScene == nullptr)
        return;

    // Hand-made settings may ask for any count: the regions are capped to what a step can walk.
    if (broadphase == 1 && subdivisions > 0 && subdivisions <= 256)
    {
        // The setting counts subdivisions per side: 8 gives 64 regions.
        const uint32_t count = uint32_t(subdivisions) * uint32_t(subdivisions);
        dynamic_array<PxBounds3> regions(kMemTempAlloc);
        regions.resize_uninitialized(count);
        const Vector3f low = bounds.GetMin(), high = bounds.GetMax();
        PxBounds3 world;
        world.minimum = PxVec3(low.x, low.y, low.z);
        world.maximum = PxVec3(high.x, high.y, high.z);
        // Up axis 1 is y, so the grid divides x and z and each region spans the full height of the
        // world bounds.
        const PxU32 made = PxBroadPhaseExt::createRegionsFromWorldBounds(regions.data(), world, PxU32(subdivisions), 1);
        for (PxU32 i = 0; i < made; ++i)
        {
            PxBroadPhaseRegion region;
            region.bounds = regions[i];
            // The scene has no actors yet, so there is nothing to populate the region with.
            m_BroadPhaseRegions.push_back(m_KitScene->addBroadPhaseRegion(region, false));
        }
    }
    m_KitScene->setFrictionType(friction == 1   ? PxFrictionType::eONE_DIRECTIONAL
                                : friction == 2 ? PxFrictionType::eTWO_DIRECTIONAL
                                                : PxFrictionType::ePATCH);
    m_Material = physics->createMaterial(1.0f, 1.0f, 0.01f);
    // Controllers move on the main thread only, so the manager needs no locking.
    m_ControllerManager = PxCreateControllerManager(*m_KitScene, false);
}

void PhysicsScene::Destroy()
{
    // Controllers outlive their manager: their components release them.
    if (m_ControllerManager != nullptr)
    {
        m_ControllerManager->release();
        m_ControllerManager = nullptr;
    }
    if (m_Material != nullptr)
    {
        m_Material->release();
        m_Material = nullptr;
    }
    m_BroadPhaseRegions.clear_dealloc();
    if (m_KitScene != nullptr)
    {
        m_KitScene->setSimulationEventCallback(nullptr);
        m_KitScene->release();
        m_KitScene = nullptr;
    }
    m_InterpolationList.clear();
    // The count must fall with the list, because the capture sizes its array from it.
    m_InterpolationCount = 0;
    // The pairs and reports named the kit scene's shapes.
    ClearReports();
    m_StayPairs.Clear();
    m_OtherPairs.Clear();
}

bool PhysicsScene::IsEmpty() const
{
    if (m_KitScene == nullptr)
        return false;
    return m_KitScene->getNbActors(PxActorTypeFlag::eRIGID_DYNAMIC) == 0 &&
           m_KitScene->getNbActors(PxActorTypeFlag::eRIGID_STATIC) == 0;
}

// The answer is not clamped: depth 70 is filed in list 63 but returns 70, so it must not be used
// directly as a list index. Depth is read at the time of the call; a body whose transform gets a
// new parent needs filing again.
int PhysicsScene::PlaceInDepthList(PhysicsBody& body)
{
    const int depth = GetTransformDepth(body.GetBodyTransform());
    m_DepthLists[std::min(depth, kDepthListCount - 1)].push_front(body.m_DepthNode);
    return depth;
}

void PhysicsScene::AddToInterpolationList(PhysicsBody& body)
{
    if (body.m_InterpolationNode.IsInList())
        return;
    m_InterpolationList.push_back(body.m_InterpolationNode);
    ++m_InterpolationCount;
}

// The test asks whether the node is in a list, not whose list, so the body must belong to this
// scene or the count goes wrong.
void PhysicsScene::RemoveFromInterpolationList(PhysicsBody& body)
{
    if (!body.m_InterpolationNode.IsInList())
        return;
    body.m_InterpolationNode.RemoveFromList();
    --m_InterpolationCount;
}

// The jobs read the bodies and their actors through raw pointers, so both must stay alive until
// the fence completes.
JobFence PhysicsScene::ScheduleInterpolationCapture()
{
    JobFence fence;
    if (m_InterpolationCount == 0)
        return fence;
    CaptureJobData* data = ZORVA_NEW(CaptureJobData, kMemTempJobAlloc)();
    data->bodies = static_cast<PhysicsBody**>(
        ZORVA_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(PhysicsBody*) * m_InterpolationCount, alignof(PhysicsBody*)));
    size_t count = 0;
    // The list can only be walked in order; copying it to an array lets each job start at its own
    // index.
    for (auto* node = m_InterpolationList.front(); node != nullptr && node != m_InterpolationList.end();
         node = node->GetNext())
        data->bodies[count++] = node->GetData();
    const int jobs = ConfigureJobRanges(data->ranges, count, kCaptureRecordsPerJob);
    // Without a queue the ranges run here, and the empty fence returned means the work is already
    // done.
    if (!JobQueueExists())
    {
        for (int j = 0; j < jobs; ++j)
            CaptureRange(data, unsigned(j));
        FreeCaptureJobData(data);
        return fence;
    }
    ScheduleJobForEach(fence, &CaptureRange, data, unsigned(jobs), &FreeCaptureJobData);
    return fence;
}

// The kit may call this from its worker threads during a step, so it only reads shared state.
PxFilterFlags PhysicsScene::FilterShader(PxFilterObjectAttributes attributes0, PxFilterData filterData0,
                                         PxFilterObjectAttributes attributes1, PxFilterData filterData1,
                                         PxPairFlags& pairFlags, const void*, uint32_t)
{
    using namespace PhysicsFilterWords;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    const bool layersIgnore =
        manager != nullptr && manager->GetIgnoreLayerCollision(int(filterData0.word0 & kLayerMask),
                                                               int(filterData1.word0 & kLayerMask));
    // The address is split in two: 0x7F123456789A is stored as 0x3456789A in word 1 and 0x7F12 in
    // word 3. Two zero words give null, which skips the pair lookup below.
    auto colliderOf = [](const PxFilterData& data) {
        return reinterpret_cast<const Collider*>(uintptr_t(data.word1) | (uintptr_t(data.word3) << 32));
    };
    const Collider* collider0 = colliderOf(filterData0);
    const Collider* collider1 = colliderOf(filterData1);
    const bool pairIgnored = manager != nullptr && collider0 != nullptr && collider1 != nullptr &&
                             manager->GetIgnoreCollision(collider0, collider1);
    // One reason is enough to drop the pair: collision off on either shape, both shapes mesh-like,
    // ignored layers or an ignored collider pair.
    if ((filterData0.word2 & kCollisionOff) != 0 || (filterData1.word2 & kCollisionOff) != 0 ||
        ((filterData0.word2 & kMeshLike) != 0 && (filterData1.word2 & kMeshLike) != 0) || layersIgnore ||
        pairIgnored)
    {
        pairFlags = PxPairFlags();
        return PxFilterFlags(PxFilterFlag::eSUPPRESS);
    }
    const bool trigger = PxFilterObjectIsTrigger(attributes0) || PxFilterObjectIsTrigger(attributes1);
    const uint32_t base = trigger ? uint32_t(PxPairFlag::eTRIGGER_DEFAULT) : uint32_t(PxPairFlag::eCONTACT_DEFAULT);
    // Above the layer byte, word 0 carries extra pair flags, and either shape can ask for them:
    // 0x405 is layer 5 plus flag 0x4.
    uint32_t flags = (base | ((filterData0.word0 | filterData1.word0) >> 8)) & 0xFFFFu;
    const uint32_t c0 = filterData0.word2, c1 = filterData1.word2;
    // Bit n of one word is matched with bit n + 2 of the other, in both directions: 0x1 against
    // 0x4 matches. The mask drops bits 2 and 3 of the result, so the collision-off and mesh-like
    // bits, shifted down, are not taken for a match.
    if ((((c0 & (c1 >> 2)) | (c1 & (c0 >> 2))) & 0x3ff3u) != 0)
        flags |= uint32_t(PxPairFlag::eSOLVE_CONTACT) | uint32_t(PxPairFlag::eDETECT_CCD_CONTACT);
    pairFlags = PxPairFlags(PxU16(flags), 0);
    return PxFilterFlags();
}
