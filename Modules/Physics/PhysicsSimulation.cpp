// One step of a physics scene: moved transforms pushed into the kit, the kit step on the job workers with the
// main thread helping, the poses written back parents first; and the reset and blend of interpolated poses
// between steps.

#include "Modules/Physics/Collider.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsConversions.h"
#include "Modules/Physics/PhysicsStatics.h"
#include "Runtime/Interfaces/IVehicles.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogStringOnce.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace physx;

// Shared by the refusals in Simulate: each logs a scripting warning and skips the step, and the
// caller gets no result to test.
constexpr uint32_t kRefusalMode = kLogModeScriptingWarning;

// Handle 5 gives 32. A system that is not registered has handle -1 and gives 0, so it drops out of
// an OR-ed mask instead of causing a shift by a negative count.
uint64_t SystemBit(TransformChangeSystemHandle handle)
{
    return handle >= 0 ? uint64_t(1) << handle : 0;
}

// Forgets the changes the module's own writes made, so they are not pushed back into the kit.
void ClearOwnTransformChanges()
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    const PhysicsStatics& statics = GetPhysicsStatics();
    // The animation system is left out of the mask, so its changes are not asked for here.
    const uint64_t mask = SystemBit(statics.colliderChangeS) | SystemBit(statics.colliderChangeTR) |
                          SystemBit(statics.bodyChangeT) | SystemBit(statics.bodyChangeR);
    if (dispatch == nullptr || mask == 0)
        return;
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    dynamic_array<uint64_t> masks(kMemTempAlloc);
    // Asking for the changes is what consumes them; both arrays are dropped unread. Moves that
    // scripts made must therefore have gone through SyncTransforms before the module writes its
    // own poses.
    dispatch->GetChangedTransformsAndMasks(mask, changed, masks);
}

// Keeps the depth beside the body, so the sort does not walk up the hierarchy again at each
// comparison.
struct InterpolationEntry
{
    PhysicsBody* body;
    int depth;
};
} // namespace

// Takes the id of a game object or of a component on one. An id that leads to no transform gives
// an empty text, which callers can append as it is.
core::string DescribeObject(int32_t instanceID)
{
    core::string text(kMemTempAlloc);
    Object* object = Object::IDToPointer(instanceID);
    GameObject* gameObject = object_cast<GameObject>(object);
    if (gameObject == nullptr)
        if (Component* component = object_cast<Component>(object))
            gameObject = component->GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return text;
    core::string path(kMemTempAlloc);
    // Built from the leaf up by putting each parent in front: "Wheel", then "Car/Wheel", then
    // "Root/Car/Wheel". The slash is left out while the path is still empty.
    for (Transform* t = transform; t != nullptr; t = t->GetParent())
        path = core::string(t->GetGameObject().GetName()) + (path.empty() ? "" : "/") + path;
    text = "Scene hierarchy path \"";
    text += path;
    text += "\"";
    return text;
}

// Logs what was queued in m_PendingMessages. The hierarchy path is looked up here, at flush time,
// so it shows where the object sits now and not where it was when the message was queued.
void PhysicsManager::FlushPendingMessages()
{
    for (const PhysicsPendingMessage& pending : m_PendingMessages)
    {
        core::string text = pending.message;
        text += " ";
        text += DescribeObject(pending.instanceID);
        LogStringOnce(text.c_str(), pending.warning ? kLogModeScriptingWarning : kLogModeScriptingError,
                      pending.instanceID);
    }
    m_PendingMessages.clear_dealloc();
}

// Stores a copy of the fence for CompletePendingPhysicsJobs to wait on. Empty fences are dropped,
// as there is nothing to wait for.
void PhysicsManager::AddPendingJobFence(const JobFence& fence)
{
    if (!fence.IsEmpty())
        m_PendingJobFences.push_back(fence);
}

// Jobs are kicked when they are scheduled: only the waits remain.
void PhysicsManager::CompletePendingPhysicsJobs()
{
    for (JobFence& fence : m_PendingJobFences)
        CompleteFence(fence);
    m_PendingJobFences.clear_dealloc();
}

// Runs one step for one scene on the calling thread, which does not return until the kit has
// finished. Every early return comes before m_Simulating is set, so a refused or skipped step
// cannot leave the scene locked against later ones.
void PhysicsManager::Simulate(PhysicsSceneHandle handle, float step)
{
    PhysicsScene* scene = GetPhysicsScene(handle);
    if (scene == nullptr)
    {
        DebugStringToFile("Physics.Simulate(...) was called with an invalid scene handle therefore the simulation "
                          "was not run.",
                          __FILE__, __LINE__, kRefusalMode);
        return;
    }
    // Written as a negated comparison so that NaN is refused along with zero and negative steps; a
    // test for step <= 0 would let NaN through to the kit.
    if (!(step > 0.0f))
    {
        DebugStringToFile("Physics.Simulate(...) was called with a negative time. This is not supported therefore "
                          "the simulation was not run.",
                          __FILE__, __LINE__, kRefusalMode);
        return;
    }
    // The flag stays set through ProcessReports, so a contact callback that asks for another step
    // of the same scene ends here.
    if (scene->m_Simulating)
    {
        DebugStringToFile("Physics.Simulate(...) was called from a physics callback. This is not supported as it "
                          "can cause many side effects therefore the simulation was not run.",
                          __FILE__, __LINE__, kRefusalMode);
        return;
    }
    FlushPendingMessages();
    PxScene* kitScene = scene->GetKitScene();
    if (GetPhysicsKit() == nullptr || kitScene == nullptr)
        return;
    // Transform changes reach the kit before the step, so it starts from where scripts put things.
    // This also empties the change systems, leaving the clear after WriteBack to deal with what
    // was recorded since.
    SyncTransforms();
    CompletePendingPhysicsJobs();

    PxSimulationStatistics stats;
    kitScene->getSimulationStatistics(stats);
    // A scene with no static and no dynamic bodies ends here, before the step time is stamped and
    // without contact reports.
    if (stats.nbStaticBodies == 0 && stats.nbDynamicBodies == 0)
        return;

    // The capture has to finish before vehicles or the kit move a body, so that it sees the poses
    // from before this step, the ones InterpolateTransforms blends from.
    JobFence capture = scene->ScheduleInterpolationCapture();
    scene->m_Simulating = true;
    TimeManager* time = GetTimeManagerPtr();
    // Start time and length are stored as a pair; InterpolateTransforms turns them into the
    // fraction of the step that has passed.
    scene->m_LastStepTime = time != nullptr ? time->GetFixedTime() : 0.0;
    scene->m_LastStepLength = step;
    if (!capture.IsEmpty())
        CompleteFence(capture);

    // Suspension rays and tyre forces go into the bodies before the kit scene steps them.
    if (IVehicles* vehicles = GetIVehicles())
        if (vehicles->HasVehicles(handle))
            vehicles->UpdateVehicles(handle, step);

    CompletionTask& completion = GetPhysicsStatics().completionTask;
    completion.Prepare(*kitScene);
    // The completion task is the continuation of the kit's work. Dropping the reference held here
    // lets it run once that work ends, so the drop must come before Wait, or Wait would not end.
    // fetchResults then makes the new poses readable for WriteBack.
    if (kitScene->simulate(step, &completion, nullptr, 0, true))
    {
        completion.removeReference();
        completion.Wait();
        kitScene->fetchResults(true);
    }
    WriteBack(*scene);
    // Without this the poses just written would come back in the next SyncTransforms as moves to
    // push into the kit. It runs before the reports, so moves made by contact callbacks stay
    // recorded for that next sync.
    ClearOwnTransformChanges();
    // Scripts hear of the step's contacts while the scene still refuses another step.
    scene->ProcessReports();
    scene->m_Simulating = false;
}

// Goes through the depth lists from the shallowest. Placing a parent carries its children along,
// so a child written first would be dragged off its pose by the parent's later write.
void PhysicsManager::WriteBack(PhysicsScene& scene)
{
    for (int depth = 0; depth < PhysicsScene::kDepthListCount; ++depth)
    {
        IntrusiveList<PhysicsBody>& list = scene.GetDepthList(depth);
        for (auto* node = list.front(); node != nullptr && node != list.end(); node = node->GetNext())
        {
            PhysicsBody& body = *node->GetData();
            PxRigidDynamic* actor = body.GetKitActor();
            if (actor == nullptr)
                continue;
            // A sleeping body has not moved, so its transform is normally left alone. If its
            // ancestor body is awake, that ancestor's write has just carried this transform along,
            // and it must be put back on its own kit pose.
            if (actor->isSleeping())
            {
                PhysicsBody* ancestor = body.GetAncestorBody();
                if (ancestor == nullptr || ancestor->GetKitActor() == nullptr || ancestor->GetKitActor()->isSleeping())
                    continue;
            }
            // Here the data flows the other way: the transform leads, so its pose goes into the
            // kit as a teleport and nothing is written back to it.
            if (body.IsTransformDrivenKinematic())
            {
                body.SyncFromTransform(true);
                continue;
            }
            // Constraints are applied before the pose is read, so the transform gets the corrected
            // pose.
            if (body.HasConstraints())
                body.ApplyConstraints();
            const PxTransform pose = actor->getGlobalPose();
            Transform& transform = body.GetBodyTransform();
            transform.SetPositionAndRotation(ToVector(pose.p), ToQuaternion(pose.q));
            GameObject& gameObject = transform.GetGameObject();
            // Asked first so that objects with no handler cost no velocity read or message. The
            // transform is already placed, so a handler sees the new pose.
            if (gameObject.WillHandleMessage(kDidVelocityChange))
            {
                Vector3f velocity = ToVector(actor->getLinearVelocity());
                MessageData data;
                data.SetData(&velocity, &NonObjectTypes::Vector3f);
                gameObject.SendMessage(kDidVelocityChange, data);
            }
        }
    }
}

// With the setting off, changes wait for an explicit sync; Simulate calls SyncTransforms directly
// and does not look at the setting.
void PhysicsManager::SyncTransformsIfAutoSync()
{
    if (m_AutoSyncTransforms)
        SyncTransforms();
}

// Pushes recorded transform changes into the kit in two passes, bodies first and then colliders.
// Does nothing while the body systems are unregistered, which is the case until the kit is up.
void PhysicsManager::SyncTransforms()
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    const PhysicsStatics& statics = GetPhysicsStatics();
    if (dispatch == nullptr || statics.bodyChangeT < 0)
        return;
    const uint64_t bitT = SystemBit(statics.bodyChangeT);
    const uint64_t bitR = SystemBit(statics.bodyChangeR);
    const uint64_t bitAnimation = SystemBit(statics.bodyAnimation);
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    dynamic_array<uint64_t> masks(kMemTempAlloc);
    dispatch->GetChangedTransformsAndMasks(bitT | bitR | bitAnimation, changed, masks);
    for (size_t i = 0; i < changed.size(); ++i)
    {
        Transform* transform = changed[i].hierarchy->mainThreadOnlyTransformPointers[changed[i].index];
        PhysicsBody* body = transform != nullptr ? FindBodyOfTransform(*transform) : nullptr;
        PxRigidDynamic* actor = body != nullptr ? body->GetKitActor() : nullptr;
        if (actor == nullptr)
            continue;
        const uint64_t mask = masks[i];
        const bool kinematic = actor->getRigidBodyFlags().isSet(PxRigidBodyFlag::eKINEMATIC);
        // Only a kinematic body moved by animation is not teleported. An animated body that is not
        // kinematic, or a kinematic one moved by a script, is.
        const bool teleport = !((mask & bitAnimation) != 0 && kinematic);
        const bool moved = (mask & bitT) != 0, turned = (mask & bitR) != 0;
        Vector3f position;
        Quaternionf rotation;
        transform->GetPositionAndRotation(position, rotation);
        // A change of one kind passes on just that part, leaving the other as the kit has it. A
        // mask holding nothing but the animation bit matches no branch.
        if (moved && turned)
            body->SyncFromTransform(teleport);
        else if (moved)
            body->SetPosition(position, teleport, true);
        else if (turned)
            body->SetRotation(rotation, teleport, true);
    }
    // Every collider of a moved or scaled object re-poses or re-sizes its shape in place.
    changed.resize_uninitialized(0);
    // Both arrays are emptied together because masks[i] belongs to changed[i] in the second fetch
    // too.
    masks.resize_uninitialized(0);
    const uint64_t bitTR = SystemBit(statics.colliderChangeTR), bitS = SystemBit(statics.colliderChangeS);
    if ((bitTR | bitS) == 0)
        return;
    dispatch->GetChangedTransformsAndMasks(bitTR | bitS, changed, masks);
    for (size_t i = 0; i < changed.size(); ++i)
    {
        Transform* transform = changed[i].hierarchy->mainThreadOnlyTransformPointers[changed[i].index];
        if (transform == nullptr)
            continue;
        GameObject& gameObject = transform->GetGameObject();
        for (int c = 0; c < gameObject.GetComponentCount(); ++c)
            if (Collider* collider = object_cast<Collider>(&gameObject.GetComponentAtIndex(c)))
                collider->TransformChanged((masks[i] & bitTR) != 0, (masks[i] & bitS) != 0, false);
    }
}

// Puts blended transforms back on their kit poses before a fixed step, so that code running in the
// step sees the simulated state and not the pose made for display.
void PhysicsManager::ResetInterpolatedTransforms(PhysicsScene& scene)
{
    IntrusiveList<PhysicsBody>& list = scene.GetInterpolationList();
    // Script moves go into the kit first; the loop would otherwise overwrite them with the older
    // kit pose.
    if (!list.empty())
        SyncTransforms();
    for (auto* node = list.front(); node != nullptr && node != list.end(); node = node->GetNext())
    {
        PhysicsBody& body = *node->GetData();
        PxRigidDynamic* actor = body.GetKitActor();
        if (actor == nullptr || actor->isSleeping())
            continue;
        const PxTransform pose = actor->getGlobalPose();
        body.GetBodyTransform().SetPositionAndRotation(ToVector(pose.p), ToQuaternion(pose.q));
    }
    ClearOwnTransformChanges();
}

// Changes transforms only: the kit keeps its own poses, and the clear at the end stops the blended
// ones from being pushed into it.
void PhysicsManager::InterpolateTransforms(PhysicsScene& scene)
{
    if (!m_InterpolationEnabled || scene.GetInterpolationCount() == 0)
        return;
    SyncTransforms();
    TimeManager* time = GetTimeManagerPtr();
    const double elapsed = (time != nullptr ? time->GetCurTime() : 0.0) - scene.m_LastStepTime;
    // With a step of 0.02 that began at 1.000 and a current time of 1.005, elapsed is 0.005 and
    // the fraction 0.25. Before any step has set a length the fraction is 1, the kit pose itself.
    const float fraction =
        scene.m_LastStepLength > 0.0f ? std::clamp(float(elapsed / scene.m_LastStepLength), 0.0f, 1.0f) : 1.0f;

    // Parents before children: the blend of a child is relative to where its parent was just put.
    dynamic_array<InterpolationEntry> entries(kMemTempAlloc);
    entries.reserve(scene.GetInterpolationCount());
    IntrusiveList<PhysicsBody>& list = scene.GetInterpolationList();
    for (auto* node = list.front(); node != nullptr && node != list.end(); node = node->GetNext())
        entries.push_back({node->GetData(), PhysicsScene::GetTransformDepth(node->GetData()->GetBodyTransform())});
    // A stable sort keeps bodies of equal depth in list order, so the result does not vary between
    // frames.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const InterpolationEntry& a, const InterpolationEntry& b) { return a.depth < b.depth; });

    for (const InterpolationEntry& entry : entries)
    {
        PhysicsBody& body = *entry.body;
        PxRigidDynamic* actor = body.GetKitActor();
        if (actor == nullptr || body.m_Interpolation.reset || actor->isSleeping())
            continue;
        const PxTransform pose = actor->getGlobalPose();
        const Vector3f current = ToVector(pose.p);
        const Quaternionf currentRotation = ToQuaternion(pose.q);
        Vector3f position;
        Quaternionf rotation;
        // Blends from the previous pose to the current one, so the display trails the simulation.
        // From x = 2 to x = 3 at fraction 0.25 gives 3 * 0.25 + 2 * 0.75 = 2.25.
        if (body.GetInterpolation() == 1)
        {
            const Vector3f& previous = body.m_Interpolation.previousPosition;
            position = current * fraction + previous * (1.0f - fraction);
            rotation = Slerp(body.m_Interpolation.previousRotation, currentRotation, fraction);
        }
        else if (body.GetInterpolation() == 2)
        {
            // Runs ahead of the kit pose by velocity times elapsed time: 10 units per second for
            // 0.005 s gives 0.05. It uses elapsed itself, not the clamped fraction.
            position = current + ToVector(actor->getLinearVelocity()) * float(elapsed);
            const PxVec3 omega = actor->getAngularVelocity();
            const float speed = std::sqrt(omega.x * omega.x + omega.y * omega.y + omega.z * omega.z);
            Quaternionf delta = Quaternionf::identity();
            // Below this speed the axis cannot be found by a meaningful division, so the turn
            // stays the identity.
            if (speed > 0.00001f)
            {
                const float half = speed * float(elapsed) * 0.5f;
                // Dividing by speed makes omega a unit axis while scaling it by the sine. For
                // omega (0, 2, 0) and 0.01 s, half is 0.01, so y is sin(0.01) and w is cos(0.01):
                // a turn of 0.02 radians.
                const float s = std::sin(half) / speed;
                const Quaternionf turn(omega.x * s, omega.y * s, omega.z * s, std::cos(half));
                const float length = std::sqrt(turn.x * turn.x + turn.y * turn.y + turn.z * turn.z + turn.w * turn.w);
                if (length >= 0.00001f)
                    delta = turn;
            }
            // The kit gives angular velocity in world space, so the turn goes on the left; on the
            // right it would act about the body's own axes.
            rotation = delta * currentRotation;
        }
        else
            continue;
        body.GetBodyTransform().SetPositionAndRotation(position, rotation);
    }
    ClearOwnTransformChanges();
}
