/*
 * Keeps the project-wide physics settings, loads and saves them, and pushes on those that the kit
 * scenes, the default material or the cloth module hold copies of. Loading runs Transfer, which
 * sends a read through TransferValidated, and AwakeFromLoad then applies the result. Several
 * setters, and the field part of Reset, do nothing while the kit is missing. The scene registry
 * and the default handle live in the shared physics statics, so scenes can be looked up without a
 * manager instance. Layer masks, ignored collider pairs and the queue of pending messages are
 * handled here as well.
 */
#include "Modules/Physics/PhysicsManager.h"

#include "Modules/Physics/PhysicMaterial.h"
#include "Modules/Physics/PhysicsStatics.h"
#include "Modules/Physics/Collider.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Interfaces/ICloth.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/SceneManager/ZorvaScene.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(PhysicsManager, 55, kTypeNoFlags, &PhysicsManager::InitializeClass, nullptr,
                                     &PhysicsManager::CleanupClass)

namespace
{
// Both solver counts are held to this range, so a stored 0 becomes 1 and a stored 300 becomes 255.
constexpr int32_t kMinSolverIterations = 1;
constexpr int32_t kMaxSolverIterations = 255;

bool KitLoaded()
{
    return GetPhysicsKit() != nullptr;
}
} // namespace

PhysicsManager* GetPhysicsManagerPtr()
{
    return static_cast<PhysicsManager*>(GetManagerPtrFromContext(ManagerContext::kPhysicsManager));
}

// Dereferences without a test, so call it only where the manager is known to exist; code that may
// run earlier or later takes the pointer form and checks it.
PhysicsManager& GetPhysicsManager()
{
    return *GetPhysicsManagerPtr();
}

PhysicsManager::PhysicsManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_LayerCollisionMatrix(label), m_PendingMessages(label),
      m_PendingJobFences(kMemPhysics)
{
    // One word per layer and one bit per opposite layer. With all bits set, each layer starts out
    // colliding with all 32, itself included.
    m_LayerCollisionMatrix.resize_initialized(kLayerCount, 0xFFFFFFFFu);
    // The gate is shared state outside the manager, so a new manager has to bring it into line
    // with its own flag.
    GetPhysicsKitErrorGate().reportKitErrors = m_ReportKitErrors;
    if (KitLoaded())
        ResolveDefaultMaterial();
}

PhysicsManager::~PhysicsManager() = default;

void PhysicsManager::InitializeClass()
{
    StartPhysicsModule();
}

void PhysicsManager::CleanupClass()
{
    StopPhysicsModule();
}

void PhysicsManager::PrepareDestroy()
{
    // The queue is dropped unread: nothing is left to describe once the manager goes.
    m_PendingMessages.clear_dealloc();
    Super::PrepareDestroy();
}

void PhysicsManager::Reset()
{
    Super::Reset();
    // Without the kit only the base class is reset and the fields below keep their values.
    if (!KitLoaded())
        return;
    m_Gravity = Vector3f(0.0f, -9.81f, 0.0f);
    m_BounceThreshold = 2.0f;
    m_ClothInterCollisionSettingsToggle = false;
    m_ClothInterCollisionDistance = 0.0f;
    m_ClothInterCollisionStiffness = 0.0f;
    // Emptied first so that the resize fills all 32 words; on a full matrix it would add nothing
    // and the old masks would stay.
    m_LayerCollisionMatrix.clear_dealloc();
    m_LayerCollisionMatrix.resize_initialized(kLayerCount, 0xFFFFFFFFu);
    m_DefaultSolverIterations = 6;
    m_DefaultSolverVelocityIterations = 1;
    m_SleepThreshold = 0.005f;
    m_DefaultContactOffset = 0.01f;
    m_QueriesHitBackfaces = false;
    m_QueriesHitTriggers = true;
    m_EnableAdaptiveForce = false;
    m_AutoSimulation = true;
    m_AutoSyncTransforms = false;
    m_ReuseCollisionCallbacks = false;
    m_ContactsGeneration = 1;
    m_ContactPairsMode = 0;
    m_BroadphaseType = 0;
    m_WorldBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(250.0f, 250.0f, 250.0f));
    m_WorldSubdivisions = 8;
    m_FrictionType = 0;
    m_EnableEnhancedDeterminism = false;
    m_EnableUnifiedHeightmaps = true;
    // The reference is cleared before it is resolved, because the cached pointer is derived from
    // it and would otherwise still point at the old material.
    m_DefaultMaterial = PhysicMaterialReference();
    ResolveDefaultMaterial();
    m_ClothGravity = Vector3f(0.0f, -9.81f, 0.0f);
}

template <class TransferFunction> void PhysicsManager::Transfer(TransferFunction& transfer)
{
    // The order of the fields is the stored layout. The writing branch below and TransferValidated
    // must list the same fields in the same order, with the alignment at the same place, or a
    // stream without field names would be read back shifted.
    Super::Transfer(transfer);
    transfer.SetVersion(13);
    if (transfer.IsReading())
        TransferValidated(transfer);
    else
    {
        transfer.Transfer(m_Gravity, "m_Gravity", MetaInlineStyle);
        transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
        transfer.Transfer(m_BounceThreshold, "m_BounceThreshold");
        transfer.Transfer(m_SleepThreshold, "m_SleepThreshold");
        transfer.Transfer(m_DefaultContactOffset, "m_DefaultContactOffset");
        transfer.Transfer(m_DefaultSolverIterations, "m_DefaultSolverIterations");
        transfer.Transfer(m_DefaultSolverVelocityIterations, "m_DefaultSolverVelocityIterations");
        transfer.Transfer(m_QueriesHitBackfaces, "m_QueriesHitBackfaces");
        transfer.Transfer(m_QueriesHitTriggers, "m_QueriesHitTriggers");
        transfer.Transfer(m_EnableAdaptiveForce, "m_EnableAdaptiveForce");
        transfer.Align();
        transfer.Transfer(m_ClothInterCollisionDistance, "m_ClothInterCollisionDistance");
        transfer.Transfer(m_ClothInterCollisionStiffness, "m_ClothInterCollisionStiffness");
        transfer.Transfer(m_ContactsGeneration, "m_ContactsGeneration");
    }
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", 1);
    transfer.Align();
    // Set before the field itself is read, so a stored value still wins and true remains only
    // where data of version 7 or older has none.
    if (transfer.IsReading() && transfer.IsVersionAtMost(7))
        m_AutoSyncTransforms = true;
    transfer.Transfer(m_AutoSimulation, "m_AutoSimulation");
    transfer.Transfer(m_AutoSyncTransforms, "m_AutoSyncTransforms");
    transfer.Transfer(m_ReuseCollisionCallbacks, "m_ReuseCollisionCallbacks");
    transfer.Transfer(m_ClothInterCollisionSettingsToggle, "m_ClothInterCollisionSettingsToggle", 0x800000);
    transfer.Align();
    transfer.Transfer(m_ClothGravity, "m_ClothGravity", MetaInlineStyle);
    transfer.Transfer(m_ContactPairsMode, "m_ContactPairsMode");
    transfer.Transfer(m_BroadphaseType, "m_BroadphaseType");
    transfer.Transfer(m_WorldBounds, "m_WorldBounds");
    transfer.Transfer(m_WorldSubdivisions, "m_WorldSubdivisions");
    transfer.Transfer(m_FrictionType, "m_FrictionType");
    transfer.Transfer(m_EnableEnhancedDeterminism, "m_EnableEnhancedDeterminism");
    transfer.Transfer(m_EnableUnifiedHeightmaps, "m_EnableUnifiedHeightmaps");
    transfer.Align();
    // Data up to version 10 gets 7 instead of the member's initial 50, with nothing read. Versions
    // 11 and 12 hold the value under the misspelt name, which has to stay as it is to match them;
    // reads of later data and all writes use the correct name.
    if (transfer.IsReading() && transfer.IsVersionAtMost(10))
        m_DefaultMaxAngularSpeed = 7.0f;
    else if (transfer.IsVersion(11) || transfer.IsVersion(12))
        transfer.Transfer(m_DefaultMaxAngularSpeed, "m_DefaultMaxAngluarSpeed");
    else
        transfer.Transfer(m_DefaultMaxAngularSpeed, "m_DefaultMaxAngularSpeed");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(PhysicsManager)

// The readers' part up to the contacts generation: the values go through the setters and clamps.
template <class TransferFunction> void PhysicsManager::TransferValidated(TransferFunction& transfer)
{
    transfer.Transfer(m_Gravity, "m_Gravity", MetaInlineStyle);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_BounceThreshold, "m_BounceThreshold");
    // The value is read into a local that starts as the current setting, so the setter alone
    // decides what is stored. The solver counts and cloth values below follow the same pattern.
    float sleepThreshold = m_SleepThreshold;
    transfer.Transfer(sleepThreshold, "m_SleepThreshold");
    SetSleepThreshold(sleepThreshold);
    float contactOffset = m_DefaultContactOffset;
    transfer.Transfer(contactOffset, "m_DefaultContactOffset");
    // The setter is called only for a changed value. A stored 0, negative number or NaN differs
    // from the current offset, so it reaches the setter, which logs an error and keeps the old
    // one.
    if (contactOffset != m_DefaultContactOffset)
        SetDefaultContactOffset(contactOffset);
    int32_t iterations = m_DefaultSolverIterations;
    transfer.Transfer(iterations, "m_DefaultSolverIterations");
    SetDefaultSolverIterations(iterations);
    int32_t velocityIterations = m_DefaultSolverVelocityIterations;
    transfer.Transfer(velocityIterations, "m_DefaultSolverVelocityIterations");
    SetDefaultSolverVelocityIterations(velocityIterations);
    transfer.Transfer(m_QueriesHitBackfaces, "m_QueriesHitBackfaces");
    // Version 1 data holds the same flag under another name, so the old name must remain here for
    // it to be found.
    if (transfer.IsVersion(1))
        transfer.Transfer(m_QueriesHitTriggers, "m_RaycastsHitTriggers");
    else
        transfer.Transfer(m_QueriesHitTriggers, "m_QueriesHitTriggers");
    transfer.Transfer(m_EnableAdaptiveForce, "m_EnableAdaptiveForce");
    transfer.Align();
    float clothDistance = m_ClothInterCollisionDistance;
    transfer.Transfer(clothDistance, "m_ClothInterCollisionDistance");
    SetClothInterCollisionDistance(clothDistance);
    float clothStiffness = m_ClothInterCollisionStiffness;
    transfer.Transfer(clothStiffness, "m_ClothInterCollisionStiffness");
    SetClothInterCollisionStiffness(clothStiffness);
    // Version 3 data holds a flag in place of the number: true is taken as generation 1 and false
    // as 0.
    if (transfer.IsVersion(3))
    {
        bool pcm = false;
        transfer.Transfer(pcm, "m_EnablePCM");
        m_ContactsGeneration = pcm ? 1 : 0;
    }
    else
        transfer.Transfer(m_ContactsGeneration, "m_ContactsGeneration");
}

void PhysicsManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!KitLoaded())
        return;
    // Gravity, bounce threshold and the material reference were read straight into their fields,
    // so the scenes and the cached pointer learn of them only here.
    ApplyToScenes();
    ResolveDefaultMaterial();
    // All three values are sent whether they changed or not. The distance and stiffness setters
    // pass on changes only, and the loaded cloth gravity did not go through a setter.
    if (ICloth* cloth = GetICloth())
    {
        cloth->SetClothGravity(m_ClothGravity);
        cloth->SetInterCollisionDistance(m_ClothInterCollisionDistance);
        cloth->SetInterCollisionStiffness(m_ClothInterCollisionStiffness);
    }
}

void PhysicsManager::ApplyToScenes()
{
    // Runs over the registered scenes, not just the default one, and passes over an entry that has
    // no kit scene. SetGravity relies on this to reach scenes that already exist.
    for (auto& entry : GetPhysicsStatics().registry)
        if (physx::PxScene* kitScene = entry.second->GetKitScene())
        {
            kitScene->setGravity(physx::PxVec3(m_Gravity.x, m_Gravity.y, m_Gravity.z));
            kitScene->setBounceThresholdVelocity(m_BounceThreshold);
        }
}

// Refreshes the raw pointer that GetCachedDefaultMaterial hands out, so it has to run again after
// each change of m_DefaultMaterial.
void PhysicsManager::ResolveDefaultMaterial()
{
    m_CachedDefaultMaterial = object_cast<PhysicMaterial>(Object::IDToPointer(m_DefaultMaterial.instanceID));
    if (m_CachedDefaultMaterial != nullptr)
    {
        m_CachedDefaultMaterial->ApplyAsKitDefault();
        return;
    }
    // Without a default material the kit's first material takes the material defaults.
    physx::PxPhysics* physics = GetPhysicsKit();
    physx::PxMaterial* first = nullptr;
    // At most one pointer is asked for, starting at index 0, and the call returns how many it
    // wrote. Anything but 1 means there is no material to set up.
    if (physics == nullptr || physics->getMaterials(&first, 1, 0) != 1)
        return;
    first->setDynamicFriction(0.6f);
    first->setStaticFriction(0.6f);
    first->setRestitution(0.0f);
    // PhysX uses the higher-ranked combine mode of the two touching materials, and averaging ranks
    // lowest. It therefore applies only if the other material averages too: friction 0.6 against
    // 0.2 then gives 0.4.
    first->setFrictionCombineMode(physx::PxCombineMode::eAVERAGE);
    first->setRestitutionCombineMode(physx::PxCombineMode::eAVERAGE);
}

void PhysicsManager::SetDefaultContactOffset(float offset)
{
    if (!KitLoaded())
        return;
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // along with 0 and negative offsets.
    if (!(offset > 0.0f))
    {
        ErrorString("The default contact offset must be greater than zero");
        return;
    }
    m_DefaultContactOffset = offset;
}

void PhysicsManager::SetSleepThreshold(float threshold)
{
    if (KitLoaded())
        m_SleepThreshold = threshold;
}

void PhysicsManager::SetDefaultSolverIterations(int32_t count)
{
    if (KitLoaded())
        m_DefaultSolverIterations = std::clamp(count, kMinSolverIterations, kMaxSolverIterations);
}

void PhysicsManager::SetDefaultSolverVelocityIterations(int32_t count)
{
    if (KitLoaded())
        m_DefaultSolverVelocityIterations = std::clamp(count, kMinSolverIterations, kMaxSolverIterations);
}

// The cloth module keeps its scene's copies.
void PhysicsManager::SetClothInterCollisionDistance(float distance)
{
    // An equal value is not sent to the cloth module again. Without the kit the new value is
    // dropped, not kept for later.
    if (!KitLoaded() || distance == m_ClothInterCollisionDistance)
        return;
    m_ClothInterCollisionDistance = distance;
    if (ICloth* cloth = GetICloth())
        cloth->SetInterCollisionDistance(distance);
}

void PhysicsManager::SetClothInterCollisionStiffness(float stiffness)
{
    if (!KitLoaded() || stiffness == m_ClothInterCollisionStiffness)
        return;
    m_ClothInterCollisionStiffness = stiffness;
    if (ICloth* cloth = GetICloth())
        cloth->SetInterCollisionStiffness(stiffness);
}

// Unlike the two setters above, this one stores the value even without the kit and forwards it
// even when it is unchanged.
void PhysicsManager::SetClothGravity(const Vector3f& gravity)
{
    m_ClothGravity = gravity;
    if (ICloth* cloth = GetICloth())
        cloth->SetClothGravity(gravity);
}

void PhysicsManager::SetReportKitErrors(bool report)
{
    m_ReportKitErrors = report;
    GetPhysicsKitErrorGate().reportKitErrors = report;
}

bool PhysicsManager::GetIgnoreLayerCollision(int layer1, int layer2) const
{
    // The check guards both the index and the shift below: shifting a 32-bit word by a negative
    // count or by 32 and more is undefined.
    if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount)
    {
        ErrorStringMsg("layer numbers must be between 0 and %d", kLayerCount - 1);
        return false;
    }
    // A stored matrix shorter than 32 words leaves the missing layers colliding.
    if (size_t(layer1) >= m_LayerCollisionMatrix.size())
        return false;
    // A clear bit means ignored. For layers 3 and 8 the test looks at bit 8, mask 0x100, of word
    // 3, and answers true when that bit is 0.
    return (m_LayerCollisionMatrix[layer1] & (1u << layer2)) == 0;
}

void PhysicsManager::IgnoreLayerCollision(int layer1, int layer2, bool ignore)
{
    if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount)
    {
        ErrorStringMsg("layer numbers must be between 0 and %d", kLayerCount - 1);
        return;
    }
    // A short matrix is filled up before it is indexed. The added words have all bits set, so the
    // layers they stand for go on colliding.
    if (m_LayerCollisionMatrix.size() < size_t(kLayerCount))
        m_LayerCollisionMatrix.resize_initialized(kLayerCount, 0xFFFFFFFFu);
    // Both directions are written so that the answer does not depend on the order of the
    // arguments. Ignoring layers 2 and 5 clears bit 5 (0x20) of word 2 and bit 2 (0x4) of word 5;
    // equal layers just get the same bit written twice.
    for (auto [a, b] : {std::pair<int, int>(layer1, layer2), std::pair<int, int>(layer2, layer1)})
    {
        if (ignore)
            m_LayerCollisionMatrix[a] &= ~(1u << b);
        else
            m_LayerCollisionMatrix[a] |= 1u << b;
    }
}

void PhysicsManager::IgnoreCollision(Collider* a, Collider* b, bool ignore)
{
    // A pair already in the wanted state is left alone, so repeated calls do not touch the
    // colliders.
    if (a == nullptr || b == nullptr || GetIgnoreCollision(a, b) == ignore)
        return;
    // Each collider keeps its own record of the pair, and both must change together to keep the
    // relation symmetric.
    a->IgnoreCollisionWith(*b, ignore);
    b->IgnoreCollisionWith(*a, ignore);
}

bool PhysicsManager::GetIgnoreCollision(const Collider* a, const Collider* b) const
{
    return CollidersIgnoreEachOther(a, b);
}

int32_t PhysicsManager::CreatePhysicsScene()
{
    return CreateRegisteredPhysicsScene();
}

// An unknown handle is left alone.
void PhysicsManager::DestroyPhysicsScene(int32_t handle)
{
    DestroyRegisteredPhysicsScene(handle);
}

bool PhysicsManager::IsDefaultPhysicsScene(int32_t handle) const
{
    return handle == GetPhysicsStatics().defaultHandle;
}

int32_t PhysicsManager::GetDefaultPhysicsSceneHandle() const
{
    return GetPhysicsStatics().defaultHandle;
}

// Searches the registry for the handle and returns null when it is not there, so callers have to
// test the result.
PhysicsScene* PhysicsManager::GetPhysicsScene(PhysicsSceneHandle handle)
{
    // The default scene is made with the kit, on its first use.
    GetPhysicsKit();
    for (auto& entry : GetPhysicsStatics().registry)
        if (entry.first == handle)
            return entry.second;
    return nullptr;
}

PhysicsScene* PhysicsManager::GetPhysicsSceneOfGameObject(GameObject& gameObject)
{
    // Queries ask from jobs too (the flares' visibility): the root is found along the parents, which jobs never
    // change, not through the hierarchy, whose pending job fence only the main thread may complete.
    Transform* root = gameObject.QueryComponent<Transform>();
    // Climbs until a transform has no parent, since the scene is asked of the root. An object
    // without a transform skips the climb and ends up with the default scene.
    while (root != nullptr && root->GetParent() != nullptr)
        root = root->GetParent();
    // Any step that fails, be it no transform, no scene or a handle that is not registered, falls
    // through to the default scene. The result can still be null if that one is not registered
    // either.
    if (root != nullptr)
        if (ZorvaScene* scene = root->GetSceneOfRoot())
            if (PhysicsScene* own = GetPhysicsScene(scene->GetPhysicsSceneHandle()))
                return own;
    return GetPhysicsScene(GetPhysicsStatics().defaultHandle);
}

void PhysicsManager::QueuePhysicsMessage(const core::string& message, int32_t instanceID, bool warning, int32_t slot)
{
    // A record is identified by instance ID and slot together, and a replaced one keeps its place
    // in the queue. ID 0 names no object, so those messages are never merged: two queued with ID 0
    // and slot 0 stay two records.
    for (PhysicsPendingMessage& pending : m_PendingMessages)
        if (pending.instanceID == instanceID && pending.slot == slot && instanceID != 0)
        {
            pending.message = message;
            pending.warning = warning;
            return;
        }
    PhysicsPendingMessage& pending = m_PendingMessages.emplace_back();
    pending.message = message;
    pending.instanceID = instanceID;
    pending.slot = slot;
    pending.warning = warning;
}

void PhysicsManager::UnqueuePhysicsMessage(int32_t instanceID, int32_t slot)
{
    // Stopping at the first match is enough for a real object, as queuing keeps one record per ID
    // and slot. For ID 0 only the oldest match goes. Returning right after the erase also means
    // the shifted indices are not used.
    for (size_t i = 0; i < m_PendingMessages.size(); ++i)
        if (m_PendingMessages[i].instanceID == instanceID && m_PendingMessages[i].slot == slot)
        {
            m_PendingMessages.erase(m_PendingMessages.begin() + i);
            return;
        }
}

ZORVA_DECLARE_CLASS_REGISTRATION(PhysicMaterial)
ZORVA_DECLARE_CLASS_REGISTRATION(Collider)
ZORVA_DECLARE_CLASS_REGISTRATION(CapsuleCollider)
ZORVA_DECLARE_CLASS_REGISTRATION(BoxCollider)
ZORVA_DECLARE_CLASS_REGISTRATION(SphereCollider)
ZORVA_DECLARE_CLASS_REGISTRATION(MeshCollider)
ZORVA_DECLARE_CLASS_REGISTRATION(Rigidbody)
ZORVA_DECLARE_CLASS_REGISTRATION(CharacterController)
ZORVA_DECLARE_CLASS_REGISTRATION(ConstantForce)
ZORVA_DECLARE_CLASS_REGISTRATION(Joint)
ZORVA_DECLARE_CLASS_REGISTRATION(HingeJoint)
ZORVA_DECLARE_CLASS_REGISTRATION(SpringJoint)
ZORVA_DECLARE_CLASS_REGISTRATION(FixedJoint)
ZORVA_DECLARE_CLASS_REGISTRATION(CharacterJoint)
ZORVA_DECLARE_CLASS_REGISTRATION(ConfigurableJoint)

void RegisterPhysicsClasses()
{
    // Calls the registration functions declared above; a new component class needs both a
    // declaration there and a call here.
    RegisterClass_PhysicMaterial("Physics");
    RegisterClass_Rigidbody("Physics");
    RegisterClass_Collider("Physics");
    RegisterClass_CharacterController("Physics");
    RegisterClass_MeshCollider("Physics");
    RegisterClass_CapsuleCollider("Physics");
    RegisterClass_BoxCollider("Physics");
    RegisterClass_SphereCollider("Physics");
    RegisterClass_ConstantForce("Physics");
    RegisterClass_Joint("Physics");
    RegisterClass_HingeJoint("Physics");
    RegisterClass_SpringJoint("Physics");
    RegisterClass_FixedJoint("Physics");
    RegisterClass_CharacterJoint("Physics");
    RegisterClass_ConfigurableJoint("Physics");
    RegisterClass_PhysicsManager("Physics");
}
