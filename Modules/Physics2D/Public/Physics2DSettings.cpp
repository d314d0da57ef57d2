/*
 * Keeps the project's 2D physics settings and the 2D material: both read and write their data
 * through Transfer, hold values in range in CheckConsistency and return to defaults in Reset.
 * After a load, AwakeFromLoad clamps what Transfer read, then hands gravity to the physics manager
 * and the solver tunables to the world code; Reset hands over the tunables as well. The layer
 * matrix holds one 32-bit word per layer in which a set bit means the two layers collide, and its
 * setter writes both halves so that either word answers for a pair.
 */
#include "Modules/Physics2D/Public/Physics2DSettings.h"

#include "External/Box2D/Box2D/Jobs/WorldTuning2D.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(Physics2DSettings, 19, kTypeNoFlags, &Physics2DSettings::InitializeClass,
                                     nullptr, &Physics2DSettings::CleanupClass)
ZORVA_IMPLEMENT_OBJECT(PhysicsMaterial2D, 62, kTypeNoFlags)

namespace
{
// The lower bound lies above zero, so a tunable stored as 0 or as a negative number comes out as
// 0.0001 and not as zero.
constexpr float kMinTuning = 0.0001f;
constexpr float kMaxTuning = 1000000.0f;
constexpr int kLayerCount = 32;

void ClampTuning(float& value)
{
    value = std::clamp(value, kMinTuning, kMaxTuning);
}
} // namespace

template <class TransferFunction> void PhysicsJobOptions2D::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(useMultithreading, "useMultithreading");
    transfer.Transfer(useConsistencySorting, "useConsistencySorting");
    // Pads after the two flags so that the counts start aligned. Reading and writing share this
    // function, so both sides see the same padding.
    transfer.Align();
    transfer.Transfer(m_InterpolationPosesPerJob, "m_InterpolationPosesPerJob");
    transfer.Transfer(m_NewContactsPerJob, "m_NewContactsPerJob");
    transfer.Transfer(m_CollideContactsPerJob, "m_CollideContactsPerJob");
    transfer.Transfer(m_ClearFlagsPerJob, "m_ClearFlagsPerJob");
    transfer.Transfer(m_ClearBodyForcesPerJob, "m_ClearBodyForcesPerJob");
    transfer.Transfer(m_SyncDiscreteFixturesPerJob, "m_SyncDiscreteFixturesPerJob");
    transfer.Transfer(m_SyncContinuousFixturesPerJob, "m_SyncContinuousFixturesPerJob");
    transfer.Transfer(m_FindNearestContactsPerJob, "m_FindNearestContactsPerJob");
    transfer.Transfer(m_UpdateTriggerContactsPerJob, "m_UpdateTriggerContactsPerJob");
    transfer.Transfer(m_IslandSolverCostThreshold, "m_IslandSolverCostThreshold");
    transfer.Transfer(m_IslandSolverBodyCostScale, "m_IslandSolverBodyCostScale");
    transfer.Transfer(m_IslandSolverContactCostScale, "m_IslandSolverContactCostScale");
    transfer.Transfer(m_IslandSolverJointCostScale, "m_IslandSolverJointCostScale");
    transfer.Transfer(m_IslandSolverBodiesPerJob, "m_IslandSolverBodiesPerJob");
    transfer.Transfer(m_IslandSolverContactsPerJob, "m_IslandSolverContactsPerJob");
}

void PhysicsJobOptions2D::Clamp()
{
    // Pointers let one loop clamp the inherited counts and the derived one in place. A count added
    // to Transfer needs an entry here too, or it keeps whatever the data held.
    int32_t* counts[] = {&m_InterpolationPosesPerJob,     &m_NewContactsPerJob,
                         &m_CollideContactsPerJob,        &m_ClearFlagsPerJob,
                         &m_ClearBodyForcesPerJob,        &m_SyncDiscreteFixturesPerJob,
                         &m_SyncContinuousFixturesPerJob, &m_FindNearestContactsPerJob,
                         &m_UpdateTriggerContactsPerJob,  &m_IslandSolverCostThreshold,
                         &m_IslandSolverBodyCostScale,    &m_IslandSolverContactCostScale,
                         &m_IslandSolverJointCostScale,   &m_IslandSolverBodiesPerJob,
                         &m_IslandSolverContactsPerJob};
    // The floor of 1 keeps a batch size or cost scale from being zero: 0 becomes 1, and 5000000
    // becomes 1000000.
    for (int32_t* count : counts)
        *count = std::clamp<int32_t>(*count, 1, 1000000);
}

Physics2DSettings* GetPhysics2DSettings()
{
    // The cast is unchecked and relies on this slot holding a Physics2DSettings; a null slot stays
    // null through it.
    return static_cast<Physics2DSettings*>(GetManagerPtrFromContext(ManagerContext::kPhysics2DSettings));
}

// The matrix starts empty here and gets its 32 words from Reset or from loaded data. Until then
// GetIgnoreLayerCollision reports valid layers as colliding.
Physics2DSettings::Physics2DSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_LayerCollisionMatrix(label)
{
}

void Physics2DSettings::InitializeClass()
{
    // Data stored under the first name is read into the field that Transfer names second. Dropping
    // one of these lines would lose that setting when older data is loaded.
    RegisterAllowNameConversion("Physics2DSettings", "m_RaycastsHitTriggers", "m_QueriesHitTriggers");
    RegisterAllowNameConversion("Physics2DSettings", "m_RaycastsStartInColliders", "m_QueriesStartInColliders");
    RegisterAllowNameConversion("Physics2DSettings", "m_MinPenetrationForPenalty", "m_DefaultContactOffset");
    PhysicsManager2D::Initialize();
}

void Physics2DSettings::CleanupClass()
{
    PhysicsManager2D::Cleanup();
}

template <class TransferFunction> void Physics2DSettings::Transfer(TransferFunction& transfer)
{
    // The strings are the keys the data is stored under, so a renamed field must keep its string
    // or gain a name conversion in InitializeClass.
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    // Data from before the field synchronised before every query.
    if (transfer.IsReading() && transfer.IsVersionAtMost(3))
        m_AutoSyncTransforms = true;
    transfer.Transfer(m_Gravity, "m_Gravity");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_VelocityIterations, "m_VelocityIterations");
    transfer.Transfer(m_PositionIterations, "m_PositionIterations");
    transfer.Transfer(m_VelocityThreshold, "m_VelocityThreshold");
    transfer.Transfer(m_MaxLinearCorrection, "m_MaxLinearCorrection");
    transfer.Transfer(m_MaxAngularCorrection, "m_MaxAngularCorrection");
    transfer.Transfer(m_MaxTranslationSpeed, "m_MaxTranslationSpeed");
    transfer.Transfer(m_MaxRotationSpeed, "m_MaxRotationSpeed");
    transfer.Transfer(m_BaumgarteScale, "m_BaumgarteScale");
    transfer.Transfer(m_BaumgarteTimeOfImpactScale, "m_BaumgarteTimeOfImpactScale");
    transfer.Transfer(m_TimeToSleep, "m_TimeToSleep");
    transfer.Transfer(m_LinearSleepTolerance, "m_LinearSleepTolerance");
    transfer.Transfer(m_AngularSleepTolerance, "m_AngularSleepTolerance");
    transfer.Transfer(m_DefaultContactOffset, "m_DefaultContactOffset");
    transfer.Transfer(m_JobOptions, "m_JobOptions", 0x800000);
    transfer.Align();
    transfer.Transfer(m_AutoSimulation, "m_AutoSimulation");
    transfer.Transfer(m_QueriesHitTriggers, "m_QueriesHitTriggers");
    transfer.Transfer(m_QueriesStartInColliders, "m_QueriesStartInColliders");
    transfer.Transfer(m_CallbacksOnDisable, "m_CallbacksOnDisable");
    transfer.Transfer(m_ReuseCollisionCallbacks, "m_ReuseCollisionCallbacks");
    // Must stay below the version check: for old data the field already holds true, and a value
    // found in the data still replaces it.
    transfer.Transfer(m_AutoSyncTransforms, "m_AutoSyncTransforms");
    // Closes the run of six bools, so that the matrix after them starts aligned.
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", 1);
    transfer.Align();
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Physics2DSettings)

void Physics2DSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // At least one iteration of each kind is kept; there is no upper limit here.
    m_VelocityIterations = std::max<int32_t>(m_VelocityIterations, 1);
    m_PositionIterations = std::max<int32_t>(m_PositionIterations, 1);
    for (float* value : {&m_VelocityThreshold, &m_MaxLinearCorrection, &m_MaxAngularCorrection,
                         &m_MaxTranslationSpeed, &m_MaxRotationSpeed, &m_BaumgarteScale,
                         &m_BaumgarteTimeOfImpactScale, &m_TimeToSleep, &m_LinearSleepTolerance,
                         &m_AngularSleepTolerance})
        ClampTuning(*value);
    // Kept out of the loop above because its upper bound is 1 and not 1000000: a stored 5 becomes
    // 1.
    m_DefaultContactOffset = std::clamp(m_DefaultContactOffset, kMinTuning, 1.0f);
    m_JobOptions.Clamp();
}

void Physics2DSettings::Reset()
{
    // These values repeat the member initialisers in the class, so a changed default has to be
    // changed in both places.
    Super::Reset();
    m_Gravity = Vector2f(0.0f, -9.81f);
    m_DefaultMaterial = PPtr<PhysicsMaterial2D>();
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    m_VelocityThreshold = 1.0f;
    m_MaxLinearCorrection = 0.2f;
    m_MaxAngularCorrection = 8.0f;
    m_MaxTranslationSpeed = 100.0f;
    m_MaxRotationSpeed = 360.0f;
    m_BaumgarteScale = 0.2f;
    m_BaumgarteTimeOfImpactScale = 0.75f;
    m_TimeToSleep = 0.5f;
    m_LinearSleepTolerance = 0.01f;
    m_AngularSleepTolerance = 2.0f;
    m_DefaultContactOffset = 0.01f;
    m_JobOptions = PhysicsJobOptions2D();
    m_AutoSimulation = true;
    m_QueriesHitTriggers = true;
    m_QueriesStartInColliders = true;
    m_CallbacksOnDisable = true;
    m_ReuseCollisionCallbacks = false;
    m_AutoSyncTransforms = false;
    // The old words are dropped first because the resize fills only the words it adds; without
    // this, pairs ignored before the reset would stay ignored. With all bits set, each layer
    // collides with all 32.
    m_LayerCollisionMatrix.clear_dealloc();
    m_LayerCollisionMatrix.resize_initialized(kLayerCount, 0xFFFFFFFFu);
    // Published without a CheckConsistency call, since the defaults above already lie within its
    // ranges.
    PublishTuning();
}

void Physics2DSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Must run before the publishing below, or the world code would receive the values as stored
    // and not as clamped.
    CheckConsistency();
    // Gravity is not part of the tuning record and goes to the manager directly. With no manager
    // this step is skipped, while the tunables are still published.
    if (PhysicsManager2D* manager = GetPhysicsManager2DPtr())
        manager->SetGravity(m_Gravity);
    PublishTuning();
}

bool Physics2DSettings::GetIgnoreLayerCollision(int layerA, int layerB) const
{
    // The range check guards both the array index and the shift, as shifting a 32-bit word by 32
    // or more is undefined.
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount)
    {
        ErrorStringMsg("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and %d", kLayerCount - 1);
        return false;
    }
    // A matrix shorter than its 32 words (hand-made data) leaves the missing layers colliding.
    if (static_cast<size_t>(layerA) >= m_LayerCollisionMatrix.size())
        return false;
    // Only the word of layerA is read, which relies on the setter keeping the matrix symmetric. If
    // word 8 is 0xFFFFFDFF, bit 9 is clear and layers 8 and 9 ignore each other.
    return (m_LayerCollisionMatrix[layerA] & (1u << layerB)) == 0;
}

void Physics2DSettings::SetIgnoreLayerCollision(int layerA, int layerB, bool ignore)
{
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount)
        return;
    // Words already present keep their bits and the added ones are all set, matching the getter,
    // which treats absent layers as colliding.
    if (m_LayerCollisionMatrix.size() < size_t(kLayerCount))
        m_LayerCollisionMatrix.resize_initialized(size_t(kLayerCount), 0xFFFFFFFFu);
    // Ignoring layers 3 and 5 clears bit 5 of word 3, then bit 3 of word 5. When both layers are
    // the same, the second pass repeats the first without effect.
    for (int pass = 0; pass < 2; ++pass)
    {
        const int row = pass == 0 ? layerA : layerB;
        const int column = pass == 0 ? layerB : layerA;
        if (ignore)
            m_LayerCollisionMatrix[size_t(row)] &= ~(1u << column);
        else
            m_LayerCollisionMatrix[size_t(row)] |= 1u << column;
    }
}

void Physics2DSettings::PublishTuning() const
{
    WorldTuning2D tuning;
    // Copies only the part shared with the world's record; m_InterpolationPosesPerJob belongs to
    // the derived type and is left behind.
    static_cast<WorldJobOptions2D&>(tuning) = m_JobOptions;
    // The record keeps degrees; the world converts them with the same factor when it publishes its step values.
    tuning.m_VelocityThreshold = m_VelocityThreshold;
    tuning.m_MaxLinearCorrection = m_MaxLinearCorrection;
    tuning.m_MaxAngularCorrection = m_MaxAngularCorrection;
    tuning.m_MaxTranslationSpeed = m_MaxTranslationSpeed;
    tuning.m_MaxRotationSpeed = m_MaxRotationSpeed;
    tuning.m_BaumgarteScale = m_BaumgarteScale;
    tuning.m_BaumgarteTimeOfImpactScale = m_BaumgarteTimeOfImpactScale;
    tuning.m_TimeToSleep = m_TimeToSleep;
    tuning.m_LinearSleepTolerance = m_LinearSleepTolerance;
    tuning.m_AngularSleepTolerance = m_AngularSleepTolerance;
    tuning.m_DefaultContactOffset = m_DefaultContactOffset;
    SetWorldTuning2D(tuning);
}

PhysicsMaterial2D::PhysicsMaterial2D(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

template <class TransferFunction> void PhysicsMaterial2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Friction, "friction");
    transfer.Transfer(m_Bounciness, "bounciness");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(PhysicsMaterial2D)

void PhysicsMaterial2D::CheckConsistency()
{
    Super::CheckConsistency();
    // Zero is allowed here, unlike for the solver tunables, so a material can be without friction
    // or bounce.
    m_Friction = std::clamp(m_Friction, 0.0f, 100000.0f);
    m_Bounciness = std::clamp(m_Bounciness, 0.0f, 100000.0f);
}

void PhysicsMaterial2D::Reset()
{
    Super::Reset();
    m_Friction = 0.4f;
    m_Bounciness = 0.0f;
}
