/*
 * Feeds a wheel's settings into a PhysX no-drive vehicle shared by the wheels of one rigid body,
 * and computes the tyre forces itself. Create finds the body, then either reuses a disabled wheel
 * slot or has RebuildVehicle replace the vehicle with one a wheel larger; DestroyShape disables
 * the slot and frees the vehicle with its last enabled wheel. m_WheelIndex and m_AttachedRigidbody
 * tie a collider to its slot, and while either is unset the setters only store. Once joined, the
 * setters also push to the kit and wake the body. The friction curves are the exception: the kit
 * holds a pointer to them, and the tyre function reads them in place.
 */
#include "Modules/Vehicles/WheelCollider.h"

#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsStatics.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Modules/Physics/Rigidbody.h"
#include "PhysX/PxVehicle.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Interfaces/IVehicles.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(WheelCollider, 146, kTypeNoFlags, &WheelCollider::InitializeClass, nullptr,
                                      nullptr)

using namespace physx;

namespace
{
const char kLogSource[] = "./Modules/Vehicles/WheelCollider";
const char kNeedsRigidbody[] = "WheelCollider requires an attached Rigidbody to function.";
const char kCouldNotCreateActor[] =
    "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?";
const char kTooManyWheels[] = "Could not create wheel collider.  Maximum number of wheels per actor is 20.";
// Floor for the scaled radius and suspension travel, so that neither reaches the kit as zero.
constexpr float kMinScaled = 0.00001f;
constexpr float kMinMass = 0.00001f;
constexpr float kMinDampingRate = 0.001f;
// Straight down in the body's own frame; suspension travel and force points are measured along it.
const PxVec3 kTravelDirection(0.0f, -1.0f, 0.0f);

PxVec3 ToPx3(const Vector3f& v)
{
    return PxVec3(v.x, v.y, v.z);
}

// NaN is tested first because std::clamp would hand it back unchanged.
float ClampTarget(float target)
{
    return std::isnan(target) ? 0.0f : std::clamp(target, 0.0f, 1.0f);
}

// The upper 16 bits of query word 2 carry the vehicle index + 1.
uint32_t StampWord2(uint32_t word2, int vehicleIndex)
{
    // The lower half is kept, so a wheel can be restamped when its vehicle gets a new index: word
    // 0x0005 with index 2 gives 0x00030005. Index -1, used for no vehicle, leaves the upper half
    // zero.
    return (word2 & 0xFFFFu) | (uint32_t(vehicleIndex + 1) << 16);
}

// Zeroed, in the air, on no surface, at an identity pose.
PxWheelQueryResult* NewWheelQueryResults(int count)
{
    void* memory = ZORVA_MALLOC(kMemPhysics, sizeof(PxWheelQueryResult) * size_t(count));
    auto* results = static_cast<PxWheelQueryResult*>(memory);
    // The memory is raw, so each element is constructed in place.
    for (int i = 0; i < count; ++i)
        new (results + i) PxWheelQueryResult();
    return results;
}

// Takes null, which is what a body without a vehicle yet passes in.
void FreeWheelQueryResults(PxWheelQueryResult* results)
{
    if (results != nullptr)
        ZORVA_FREE(kMemPhysics, results);
}

int SceneHandleOf(const PhysicsScene* scene)
{
    // -1 stands for no scene in the calls to the vehicles service.
    return scene != nullptr ? scene->GetHandle() : -1;
}
} // namespace

// Maps a non-negative slip to a friction value in three pieces that join without a jump. With the
// extremum at (0.4, 1) and the asymptote at (0.8, 0.5), slip 0.2 gives 0.625, slip 0.6 gives 0.75,
// and 0.8 or more gives 0.5.
float EvaluateWheelFrictionCurve(const WheelFrictionCurve& curve, float slip)
{
    // An extremum slip of 0 never enters this branch, so the division below it cannot be by zero.
    if (slip < curve.extremumSlip)
    {
        const float x = slip / curve.extremumSlip;
        // The cubic is 1 with zero slope at x = 1, so the curve reaches its peak flat and passes
        // smoothly into the next piece.
        return (x + x * x - x * x * x) * curve.extremumValue;
    }
    if (slip < curve.asymptoteSlip)
    {
        // Equal extremum and asymptote slips skip this branch, which keeps the divisor above zero.
        const float x = (slip - curve.extremumSlip) / (curve.asymptoteSlip - curve.extremumSlip);
        return curve.extremumValue + (curve.asymptoteValue - curve.extremumValue) * (3.0f * x * x - 2.0f * x * x * x);
    }
    return curve.asymptoteValue;
}

// The kit calls this for a wheel's tyre, with the pointer given to setTireForceShaderData. The
// curves are looked up by slip magnitude and the sign is put back afterwards: the longitudinal
// force follows the sign of its slip, the lateral force opposes it.
void ComputeWheelTireForce(const void* shaderData, float, float longSlip, float latSlip, float, float,
                           float wheelRadius, float, float, float, float tireLoad, float, float, float& wheelTorque,
                           float& tireLongForceMag, float& tireLatForceMag, float& tireAlignMoment)
{
    // The ten floats of the forward curve and the sideways curve that follows it.
    WheelFrictionCurve forward, sideways;
    // The pointer is the address of m_ForwardFriction, so m_SidewaysFriction must stay directly
    // behind it in the class. A field put between them would be read as part of the sideways
    // curve.
    std::memcpy(&forward, shaderData, sizeof(forward));
    std::memcpy(&sideways, static_cast<const char*>(shaderData) + sizeof(forward), sizeof(sideways));
    const float fx = (longSlip < 0.0f ? -1.0f : 1.0f) * EvaluateWheelFrictionCurve(forward, std::fabs(longSlip));
    const float fy = -(latSlip < 0.0f ? -1.0f : 1.0f) * EvaluateWheelFrictionCurve(sideways, std::fabs(latSlip));
    // Each force as a share of its curve's peak; the squares then sum to more than 1 when the
    // combined grip exceeds the ellipse.
    const float ex = fx / forward.extremumValue, ey = fy / sideways.extremumValue;
    const float c = ex * ex + ey * ey;
    float longForce = fx * tireLoad, latForce = fy * tireLoad;
    // The friction ellipse.
    if (c > 1.0f)
    {
        // Both forces shrink by the same factor, which keeps their direction. With both at their
        // peak c is 2, and each drops to about 0.707 of its value.
        const float root = std::sqrt(c);
        longForce /= root;
        latForce /= root;
    }
    // Stiffness comes after the ellipse, so it scales the final force and has no say in whether
    // the limit applies.
    tireLongForceMag = longForce * forward.stiffness;
    tireLatForceMag = latForce * sideways.stiffness;
    // The ground's reaction turns the wheel against the longitudinal force, hence the minus sign.
    wheelTorque = -(tireLongForceMag * wheelRadius);
    tireAlignMoment = 0.0f;
}

WheelCollider::WheelCollider(MemLabelId label, ObjectCreationMode mode) : Collider(label, mode) {}

// Layer changes refresh only the query filter of the wheel, while a forced recreate goes through
// the collider base.
void WheelCollider::InitializeClass()
{
    RegisterMessageCallback<&WheelCollider::RefreshWheelLayer>(kLayersChanged);
    RegisterMessageCallback<&Collider::ForceRecreate>(kForceRecreateCollider);
}

template <class TransferFunction> void WheelCollider::Transfer(TransferFunction& transfer)
{
    // The collider base's own fields (material, trigger) do not belong to a wheel.
    Component::Transfer(transfer);
    transfer.Transfer(m_Center, "m_Center", MetaInlineStyle);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_SuspensionSpring, "m_SuspensionSpring");
    transfer.Transfer(m_SuspensionDistance, "m_SuspensionDistance");
    transfer.Transfer(m_ForceAppPointDistance, "m_ForceAppPointDistance");
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_WheelDampingRate, "m_WheelDampingRate");
    transfer.Transfer(m_ForwardFriction, "m_ForwardFriction");
    transfer.Transfer(m_SidewaysFriction, "m_SidewaysFriction");
    // The enabled flag is transferred here because the collider base's own transfer is bypassed.
    // It takes a single byte, hence the alignment after it.
    transfer.Transfer(EnabledField(), "m_Enabled", MetaBooleanByte | MetaHideInEditor);
    transfer.Align();
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(WheelCollider)

void WheelCollider::PushAllSettings()
{
    // Each setter pushes only a changed value: the stored ones go through as if new.
    const Vector3f centre = m_Center;
    const float radius = m_Radius, distance = m_SuspensionDistance, point = m_ForceAppPointDistance;
    const float mass = m_Mass, damping = m_WheelDampingRate;
    const JointSpring spring = m_SuspensionSpring;
    const WheelFrictionCurve forward = m_ForwardFriction, sideways = m_SidewaysFriction;
    // NaN differs from every value, itself included, so each comparing setter takes its store
    // branch and applies its limits again: a loaded radius of -1 ends as 0. All the setters below
    // must run, since a skipped one would leave its NaN in the field.
    m_Center = Vector3f(NAN, NAN, NAN);
    m_Radius = m_SuspensionDistance = m_ForceAppPointDistance = m_Mass = m_WheelDampingRate = NAN;
    m_SuspensionSpring.spring = NAN;
    m_ForwardFriction.stiffness = m_SidewaysFriction.stiffness = NAN;
    SetCenter(centre);
    SetRadius(radius);
    SetSuspensionSpring(spring);
    SetSuspensionDistance(distance);
    SetForceAppPointDistance(point);
    SetMass(mass);
    SetWheelDampingRate(damping);
    SetForwardFriction(forward);
    SetSidewaysFriction(sideways);
}

void WheelCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Without a slot there is nothing to push; Create reads the fields when the wheel joins a
    // vehicle.
    if (m_WheelIndex != -1)
        PushAllSettings();
    Super::AwakeFromLoad(mode);
}

void WheelCollider::CheckConsistency()
{
    Super::CheckConsistency();
    // Outside 0 to 1 the target would make the compression or the droop share of the travel
    // negative.
    m_SuspensionSpring.targetPosition = ClampTarget(m_SuspensionSpring.targetPosition);
}

// Writes the fields directly and does not touch the kit. ResetAfterAdd repeats the same numbers,
// so a default must be changed in both.
void WheelCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Radius = 0.5f;
    m_SuspensionSpring = JointSpring{35000.0f, 4500.0f, 0.5f};
    m_SuspensionDistance = 0.3f;
    m_ForceAppPointDistance = 0.0f;
    m_Mass = 20.0f;
    m_WheelDampingRate = 0.25f;
    m_ForwardFriction = WheelFrictionCurve{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    m_SidewaysFriction = WheelFrictionCurve{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
}

void WheelCollider::ResetAfterAdd()
{
    // Through the setters, so that a wheel already in a vehicle takes the defaults.
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
    SetRadius(0.5f);
    SetSuspensionSpring(JointSpring{35000.0f, 4500.0f, 0.5f});
    SetSuspensionDistance(0.3f);
    SetForceAppPointDistance(0.0f);
    SetMass(20.0f);
    SetWheelDampingRate(0.25f);
    SetForwardFriction(WheelFrictionCurve{0.4f, 1.0f, 0.8f, 0.5f, 1.0f});
    SetSidewaysFriction(WheelFrictionCurve{0.2f, 1.0f, 0.5f, 0.75f, 1.0f});
}

void WheelCollider::Deactivate(int operation)
{
    Super::Deactivate(operation);
    DestroyShape();
}

PhysicsBody* WheelCollider::GetAttachedRigidbody() const
{
    return m_AttachedRigidbody;
}

// Looks on the wheel's own object first, then up the parents, and returns the nearest body. The
// ignored body is passed over, so the search can continue to one further up.
Rigidbody* WheelCollider::FindWheelRigidbody(const PhysicsBody* ignoredBody) const
{
    if (m_GameObject == nullptr)
        return nullptr;
    Rigidbody* own = m_GameObject->QueryComponent<Rigidbody>();
    if (own != nullptr && static_cast<PhysicsBody*>(own) != ignoredBody)
        return own;
    Transform* transform = m_GameObject->QueryComponent<Transform>();
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
    {
        Rigidbody* body = parent->GetGameObject().QueryComponent<Rigidbody>();
        if (body != nullptr && static_cast<PhysicsBody*>(body) != ignoredBody)
            return body;
    }
    return nullptr;
}

// Only the vertical scale counts for a wheel's lengths. The absolute value lets a mirrored object
// keep positive ones, and without a transform the scale is 1.
float WheelCollider::ScaleY() const
{
    Transform* transform = GetTransformPtr();
    return transform != nullptr ? std::fabs(transform->GetLossyScale().y) : 1.0f;
}

float WheelCollider::ScaledRadius() const
{
    const float scaled = std::fabs(m_Radius * ScaleY());
    // NaN compares false: a scale that is no number leaves the smallest wheel, not a NaN one.
    return scaled > kMinScaled ? scaled : kMinScaled;
}

float WheelCollider::ScaledSuspensionDistance() const
{
    const float scaled = std::fabs(m_SuspensionDistance * ScaleY());
    return scaled > kMinScaled ? scaled : kMinScaled;
}

// Not floored like the other two lengths: zero is a valid distance and leaves the forces acting at
// the bottom of the wheel.
float WheelCollider::ScaledForceAppPointDistance() const
{
    return m_ForceAppPointDistance * ScaleY();
}

// The gate in front of the pushes to the kit: non-null only when the wheel has a slot and its body
// has both an actor and a vehicle. The actor may therefore be used without another check after a
// non-null result.
PxVehicleNoDrive* WheelCollider::JoinedVehicle() const
{
    if (m_WheelIndex == -1 || m_AttachedRigidbody == nullptr || m_AttachedRigidbody->GetKitActor() == nullptr)
        return nullptr;
    return m_AttachedRigidbody->GetVehicle();
}

void WheelCollider::WakeBody() const
{
    // PhysX does not allow wakeUp on an actor that is in no scene.
    PxRigidDynamic* actor = m_AttachedRigidbody != nullptr ? m_AttachedRigidbody->GetKitActor() : nullptr;
    if (actor != nullptr && actor->getScene() != nullptr)
        actor->wakeUp();
}

void WheelCollider::CreateIfNeeded()
{
    if (m_WheelIndex == -1 && m_GameObject != nullptr && m_GameObject->IsActive() && GetEnabled())
        Create(nullptr);
}

// Returns true whenever the nearest body differs from the attached one, even if the wheel is
// inactive or disabled and nothing was created.
bool WheelCollider::RefreshAttachment()
{
    if (m_AttachedRigidbody == FindWheelRigidbody(nullptr))
        return false;
    if (m_GameObject != nullptr && m_GameObject->IsActive() && GetEnabled())
        Create(nullptr);
    return true;
}

// Also serves to move a wheel: a slot it already holds is given up first. If no body or actor is
// found it logs and leaves m_WheelIndex at -1, so a later CreateIfNeeded tries again.
void WheelCollider::Create(PhysicsBody* ignoredBody)
{
    CompletePendingJobs();
    if (m_WheelIndex != -1)
        DestroyShape();
    Rigidbody* body = FindWheelRigidbody(ignoredBody);
    if (body == nullptr)
    {
        DebugStringToFile(kNeedsRigidbody, kLogSource, 0, kLogModeScriptingWarning, GetInstanceID());
        return;
    }
    body->CreateActorIfNeeded();
    // Set before any wheel set-up, because JoinedVehicle reaches the vehicle through this pointer.
    m_AttachedRigidbody = body;
    if (body->GetKitActor() == nullptr)
    {
        DebugStringToFile(kCouldNotCreateActor, kLogSource, 0, kLogModeError, GetInstanceID());
        return;
    }
    // Comes after DestroyShape, which clears the scene, and before the scene handle is needed for
    // the vehicles service.
    SetPhysicsScene(m_GameObject != nullptr ? PhysicsManager::GetPhysicsSceneOfGameObject(*m_GameObject) : nullptr);
    if (PxVehicleNoDrive* vehicle = body->GetVehicle())
    {
        PxVehicleWheelsSimData& data = vehicle->mWheelsSimData;
        for (PxU32 i = 0; i < data.getNbWheels(); ++i)
        {
            // A slot left by a destroyed wheel is taken over, which spares the rebuild and leaves
            // the other wheels' slots as they are.
            if (!data.getIsWheelDisabled(i))
                continue;
            SetupWheel(*body, *vehicle, int(i));
            if (IVehicles* vehicles = GetIVehicles())
                vehicles->MarkVehicle(SceneHandleOf(GetPhysicsScene()), body->GetVehicleIndex());
            return;
        }
    }
    RebuildVehicle(*body);
}

// Fills one slot completely. The body must already own the vehicle, since the geometry and sprung
// mass steps look it up through the body.
void WheelCollider::SetupWheel(Rigidbody& body, PxVehicleNoDrive& vehicle, int slot)
{
    PxVehicleWheelsSimData& data = vehicle.mWheelsSimData;
    const PxU32 i = PxU32(slot);
    const float r = ScaledRadius(), d = ScaledSuspensionDistance(), t = m_SuspensionSpring.targetPosition;
    const float kitMass = body.GetKitActor()->getMass();
    data.enableWheel(i);
    // Five substeps below a forward speed of 5, one above it.
    data.setSubStepCount(5.0f, 5, 1);
    // Must precede UpdateWheelGeometry, which does nothing while the index is -1.
    m_WheelIndex = slot;

    PxVehicleSuspensionData suspension;
    suspension.mSpringStrength = m_SuspensionSpring.spring;
    suspension.mSpringDamperRate = m_SuspensionSpring.damper;
    // The target splits the travel around the rest position: a distance of 0.3 with target 0.25
    // gives 0.225 of compression and 0.075 of droop.
    suspension.mMaxCompression = d * (1.0f - t);
    suspension.mMaxDroop = d * t;
    // A stand-by value; UpdateSprungMasses below replaces it with this wheel's share.
    suspension.mSprungMass = kitMass;
    data.setSuspensionData(i, suspension);

    PxVehicleWheelData wheel;
    wheel.mRadius = r;
    wheel.mWidth = 0.1f;
    wheel.mMass = std::max(m_Mass, kMinMass);
    // Inertia of a solid disc, half the mass times the radius squared: 20 at radius 0.5 gives 2.5.
    wheel.mMOI = r * r * (wheel.mMass * 0.5f);
    wheel.mDampingRate = m_WheelDampingRate;
    wheel.mMaxBrakeTorque = 1500.0f;
    data.setWheelData(i, wheel);

    // The kit's default tyre: the tyre function does not read it.
    data.setTireData(i, PxVehicleTireData());
    // UpdateWheelGeometry reads this direction back from the kit, so it has to be set first.
    data.setSuspTravelDirection(i, kTravelDirection);
    UpdateWheelGeometry();
    // The way back from a slot to its collider; UpdateSprungMasses uses it to refresh the geometry
    // of every enabled wheel.
    vehicle.mWheelsDynData.setUserData(i, this);
    // -1 means that no shape of the actor is posed along with the wheel.
    data.setWheelShapeMapping(i, -1);
    uint32_t low, high;
    ColliderToFilterWords(this, low, high);
    // Layer in word 0, the collider's filter words in 1 and 3, and the vehicle stamp in word 2.
    // RefreshWheelLayer and RebuildVehicle rewrite single words and rely on this layout.
    data.setSceneQueryFilterData(
        i, PxFilterData(m_GameObject != nullptr ? m_GameObject->GetLayer() : 0, low,
                        StampWord2(0, body.GetVehicleIndex()), high));
    UpdateSprungMasses(vehicle, kitMass);
    // The kit keeps the address rather than a copy, so later changes to either curve take effect
    // without a push.
    vehicle.mWheelsDynData.setTireForceShaderData(i, &m_ForwardFriction);
}

// A kit vehicle has a fixed number of wheels, so adding one means allocating a vehicle with n + 1
// slots, carrying the old wheels over in the same slots and freeing the old vehicle last. With no
// vehicle yet n is 0, and the copying loops do nothing.
void WheelCollider::RebuildVehicle(Rigidbody& body)
{
    PxVehicleNoDrive* old = body.GetVehicle();
    const int n = old != nullptr ? int(old->getNbWheels()) : 0;
    const int oldIndex = body.GetVehicleIndex();
    // The existing vehicle stays untouched, and this wheel remains without a slot.
    if (n == kMaxWheels)
    {
        DebugStringToFile(kTooManyWheels, kLogSource, 0, kLogModeError, GetInstanceID());
        return;
    }
    PxVehicleNoDrive* vehicle = PxVehicleNoDrive::allocate(PxU32(n + 1));
    if (vehicle == nullptr)
        return;

    PxWheelQueryResult* results = NewWheelQueryResults(n + 1);
    PxWheelQueryResult* oldResults = body.GetWheelQueryResults();
    // The old wheels keep their last query results; the new wheel starts from the constructed
    // default.
    for (int j = 0; j < n && oldResults != nullptr; ++j)
        results[j] = oldResults[j];
    FreeWheelQueryResults(oldResults);
    body.SetWheelQueryResults(results);

    const int handle = SceneHandleOf(GetPhysicsScene());
    IVehicles* vehicles = GetIVehicles();
    // The new vehicle is registered while the old one still is, so it gets an index of its own. It
    // goes to the body before SetupWheel, because the wheels find their vehicle there. Without a
    // service the index is -1.
    body.SetVehicle(vehicle, vehicles != nullptr ? vehicles->AddVehicle(handle, vehicle, n + 1, results) : -1);
    m_WheelIndex = n;

    PxVehicleWheelsSimData& data = vehicle->mWheelsSimData;
    data.setMinLongSlipDenominator(4.0f);
    if (old != nullptr)
        data.setTireLoadFilterData(old->mWheelsSimData.getTireLoadFilterData());
    for (int j = 0; j < n; ++j)
    {
        data.copy(old->mWheelsSimData, PxU32(j), PxU32(j));
        vehicle->mWheelsDynData.setUserData(PxU32(j), old->mWheelsDynData.getUserData(PxU32(j)));
        PxFilterData filter = old->mWheelsSimData.getSceneQueryFilterData(PxU32(j));
        // The old stamp names the old vehicle's index and would no longer match.
        filter.word2 = StampWord2(filter.word2, body.GetVehicleIndex());
        data.setSceneQueryFilterData(PxU32(j), filter);
    }
    SetupWheel(body, *vehicle, n);
    vehicle->setup(GetPhysicsKit(), body.GetKitActor(), data);
    // Zeroes the wheels' motion, so the old rotation speeds and angles are copied only afterwards;
    // done before, wheels already rolling would stop whenever another is added.
    vehicle->setToRestState();
    for (int j = 0; j < n; ++j)
    {
        PxVehicleWheelsDynData& dyn = vehicle->mWheelsDynData;
        dyn.setWheelRotationSpeed(PxU32(j), old->mWheelsDynData.getWheelRotationSpeed(PxU32(j)));
        dyn.setWheelRotationAngle(PxU32(j), old->mWheelsDynData.getWheelRotationAngle(PxU32(j)));
        dyn.setTireForceShaderData(PxU32(j), old->mWheelsDynData.getTireForceShaderData(PxU32(j)));
    }
    vehicle->mWheelsDynData.setTireForceShaderData(PxU32(n), &m_ForwardFriction);
    vehicle->mWheelsDynData.setTireForceShaderFunction(&ComputeWheelTireForce);
    if (old != nullptr)
    {
        // Uses the index saved at the top, since the body now reports the new vehicle's.
        if (vehicles != nullptr)
            vehicles->RemoveVehicle(handle, old, oldIndex);
        old->free();
    }
}

// Disables the slot instead of removing it, so the other wheels keep their indices and Create can
// reuse it. Without a slot it only clears the scene, so repeated calls do no harm.
void WheelCollider::DestroyShape()
{
    if (m_WheelIndex != -1)
    {
        Rigidbody* body = m_AttachedRigidbody;
        PxVehicleNoDrive* vehicle = body != nullptr ? body->GetVehicle() : nullptr;
        if (vehicle != nullptr)
        {
            PxVehicleWheelsSimData& data = vehicle->mWheelsSimData;
            const PxU32 slot = PxU32(m_WheelIndex);
            // Stops the kit vehicle from leading back to a collider that has left it.
            vehicle->mWheelsDynData.setUserData(slot, nullptr);
            data.disableWheel(slot);
            data.setSceneQueryFilterData(slot, PxFilterData(0, 0, 0, 0));
            bool anyEnabled = false;
            for (PxU32 i = 0; i < data.getNbWheels(); ++i)
                anyEnabled = anyEnabled || !data.getIsWheelDisabled(i);
            // The last enabled wheel takes the vehicle with it. The service is told first, while
            // the vehicle, its index and the scene handle are still valid; the query results are
            // freed after that.
            if (!anyEnabled)
            {
                if (IVehicles* vehicles = GetIVehicles())
                    vehicles->RemoveVehicle(SceneHandleOf(GetPhysicsScene()), vehicle, body->GetVehicleIndex());
                vehicle->free();
                body->SetVehicle(nullptr, -1);
                FreeWheelQueryResults(body->GetWheelQueryResults());
                body->SetWheelQueryResults(nullptr);
            }
        }
        m_WheelIndex = -1;
        m_AttachedRigidbody = nullptr;
    }
    SetPhysicsScene(nullptr);
}

// Computes the wheel's centre and force points relative to the body's centre of mass, in the
// body's frame, as the kit expects them. It relies on the body's current pose and mass centre, so
// it must run again when these or the wheel's own pose change.
void WheelCollider::UpdateWheelGeometry()
{
    PxVehicleNoDrive* vehicle = JoinedVehicle();
    Transform* transform = GetTransformPtr();
    if (vehicle == nullptr || transform == nullptr)
        return;
    PxVehicleWheelsSimData& data = vehicle->mWheelsSimData;
    const PxU32 i = PxU32(m_WheelIndex);
    const float d = ScaledSuspensionDistance(), t = m_SuspensionSpring.targetPosition;
    const float f = ScaledForceAppPointDistance(), r = ScaledRadius();
    const PxVec3 dir = data.getSuspTravelDirection(i);
    Transform& bodyTransform = m_AttachedRigidbody->GetBodyTransform();
    Vector3f bodyPosition;
    Quaternionf bodyRotation;
    bodyTransform.GetPositionAndRotation(bodyPosition, bodyRotation);
    const PxVec3 massCentre = m_AttachedRigidbody->GetKitActor()->getCMassLocalPose().p;
    const Vector3f com = bodyPosition + RotateVectorByQuat(bodyRotation, Vector3f(massCentre.x, massCentre.y, massCentre.z));
    const Vector3f p = transform->TransformPoint(m_Center);
    // The inverse rotation brings the world offset into the body's frame; scale is already
    // contained in it through TransformPoint.
    const PxVec3 offset = ToPx3(RotateVectorByQuat(Conjugate(bodyRotation), p - com));
    // m_Center marks the fully compressed position, and the rest position lies below it by the
    // compression share. At height 0 with distance 0.3 and target 0.5 the centre goes to -0.15.
    const PxVec3 centre = offset + dir * (d * (1.0f - t));
    data.setWheelCentreOffset(i, centre);
    // Continuing that example, radius 0.5 and no force distance put the point at -0.65, the bottom
    // of the wheel; a force distance of 0.5 raises it to the wheel's centre.
    const PxVec3 point = centre + dir * (r - f);
    data.setTireForceAppPointOffset(i, point);
    data.setSuspForceAppPointOffset(i, point);
}

// Shares the body's mass among the enabled wheels by their positions. Moving or adding one wheel
// changes the shares of the others, so all of them are refreshed and rewritten.
void WheelCollider::UpdateSprungMasses(PxVehicleNoDrive& vehicle, float totalMass)
{
    PxVehicleWheelsSimData& data = vehicle.mWheelsSimData;
    PxVec3 offsets[kMaxWheels];
    PxU32 slots[kMaxWheels];
    PxU32 count = 0;
    for (PxU32 j = 0; j < data.getNbWheels() && count < PxU32(kMaxWheels); ++j)
    {
        if (data.getIsWheelDisabled(j))
            continue;
        if (auto* wheel = static_cast<WheelCollider*>(vehicle.mWheelsDynData.getUserData(j)))
            wheel->UpdateWheelGeometry();
        offsets[count] = data.getWheelCentreOffset(j);
        // The arrays are packed without the disabled wheels, so each entry remembers its slot for
        // writing back.
        slots[count] = j;
        ++count;
    }
    if (count == 0)
        return;
    PxReal masses[kMaxWheels];
    // The offsets are relative to the centre of mass, which is why it is passed as the origin; 1
    // selects Y as the gravity axis.
    PxVehicleComputeSprungMasses(count, offsets, PxVec3(0, 0, 0), totalMass, 1, masses);
    bool negative = false;
    for (PxU32 k = 0; k < count; ++k)
        negative = negative || masses[k] < 0.0f;
    for (PxU32 k = 0; k < count; ++k)
    {
        PxVehicleSuspensionData suspension = data.getSuspensionData(slots[k]);
        // A negative share appears when the wheels do not surround the centre of mass. One is
        // enough to give all wheels an equal part: 1500 over four wheels gives 375 each.
        const float mass = negative ? totalMass / float(count) : masses[k];
        suspension.mSprungMass = std::max(mass, kMinMass);
        data.setSuspensionData(slots[k], suspension);
    }
}

void WheelCollider::ApplyPose(bool)
{
    PxVehicleNoDrive* vehicle = JoinedVehicle();
    if (vehicle == nullptr)
        return;
    UpdateWheelGeometry();
    UpdateSprungMasses(*vehicle, m_AttachedRigidbody->GetKitActor()->getMass());
    PushWheelData(*vehicle);
    PushSuspension(*vehicle);
    WakeBody();
}

// Builds on the centre offset already in the kit, so it suits changes of radius or force distance,
// which do not move the centre.
void WheelCollider::PushForcePoints(PxVehicleNoDrive& vehicle)
{
    PxVehicleWheelsSimData& data = vehicle.mWheelsSimData;
    const PxU32 i = PxU32(m_WheelIndex);
    const PxVec3 point = data.getWheelCentreOffset(i) + data.getSuspTravelDirection(i) *
                                                            (ScaledRadius() - ScaledForceAppPointDistance());
    data.setTireForceAppPointOffset(i, point);
    data.setSuspForceAppPointOffset(i, point);
}

void WheelCollider::PushSuspension(PxVehicleNoDrive& vehicle)
{
    PxVehicleWheelsSimData& data = vehicle.mWheelsSimData;
    const PxU32 i = PxU32(m_WheelIndex);
    const float d = ScaledSuspensionDistance(), t = m_SuspensionSpring.targetPosition;
    // Read back first so that the sprung mass from UpdateSprungMasses survives the write.
    PxVehicleSuspensionData suspension = data.getSuspensionData(i);
    suspension.mSpringStrength = m_SuspensionSpring.spring;
    suspension.mSpringDamperRate = m_SuspensionSpring.damper;
    suspension.mMaxCompression = d * (1.0f - t);
    suspension.mMaxDroop = d * t;
    data.setSuspensionData(i, suspension);
}

void WheelCollider::PushWheelData(PxVehicleNoDrive& vehicle)
{
    PxVehicleWheelsSimData& data = vehicle.mWheelsSimData;
    const PxU32 i = PxU32(m_WheelIndex);
    const float r = ScaledRadius();
    // Read back first to keep the fields not set here, such as the width and brake torque from
    // SetupWheel.
    PxVehicleWheelData wheel = data.getWheelData(i);
    wheel.mRadius = r;
    wheel.mMass = std::max(m_Mass, kMinMass);
    wheel.mMOI = r * r * (wheel.mMass * 0.5f);
    wheel.mDampingRate = m_WheelDampingRate;
    data.setWheelData(i, wheel);
}

void WheelCollider::SetCenter(const Vector3f& centre)
{
    if (!(centre == m_Center))
        m_Center = centre;
    if (JoinedVehicle() != nullptr)
        ApplyPose(false);
}

void WheelCollider::SetRadius(float radius)
{
    // NaN, infinite and negative radii become 0, which ScaledRadius then raises to its floor for
    // the kit.
    if (radius != m_Radius)
        m_Radius = std::isfinite(radius) && radius > 0.0f ? radius : 0.0f;
    if (PxVehicleNoDrive* vehicle = JoinedVehicle())
    {
        PushForcePoints(*vehicle);
        PushWheelData(*vehicle);
        WakeBody();
    }
}

void WheelCollider::SetSuspensionSpring(const JointSpring& spring)
{
    const JointSpring stored{spring.spring, spring.damper, ClampTarget(spring.targetPosition)};
    if (std::memcmp(&stored, &m_SuspensionSpring, sizeof(stored)) != 0)
        m_SuspensionSpring = stored;
    if (PxVehicleNoDrive* vehicle = JoinedVehicle())
    {
        // The target position also moves the wheel's rest centre, so the geometry is pushed along
        // with the spring.
        UpdateWheelGeometry();
        PushSuspension(*vehicle);
        WakeBody();
    }
}

void WheelCollider::SetSuspensionDistance(float distance)
{
    if (distance != m_SuspensionDistance)
        m_SuspensionDistance = std::isfinite(distance) && distance > 0.0f ? distance : 0.0f;
    if (PxVehicleNoDrive* vehicle = JoinedVehicle())
    {
        UpdateWheelGeometry();
        PushSuspension(*vehicle);
        WakeBody();
    }
}

void WheelCollider::SetForceAppPointDistance(float distance)
{
    if (distance != m_ForceAppPointDistance)
        m_ForceAppPointDistance = distance;
    if (PxVehicleNoDrive* vehicle = JoinedVehicle())
    {
        PushForcePoints(*vehicle);
        WakeBody();
    }
}

void WheelCollider::SetMass(float mass)
{
    // std::max with NaN as its first argument returns NaN, hence the separate test.
    if (mass != m_Mass)
        m_Mass = std::isnan(mass) ? kMinMass : std::max(mass, kMinMass);
    if (PxVehicleNoDrive* vehicle = JoinedVehicle())
    {
        PushWheelData(*vehicle);
        WakeBody();
    }
}

void WheelCollider::SetWheelDampingRate(float rate)
{
    if (rate != m_WheelDampingRate)
        m_WheelDampingRate = std::isnan(rate) ? kMinDampingRate : std::max(rate, kMinDampingRate);
    if (PxVehicleNoDrive* vehicle = JoinedVehicle())
    {
        PushWheelData(*vehicle);
        WakeBody();
    }
}

// Only a wake is needed: the tyre function reads the stored curve, but a sleeping body would not
// react to the change.
void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve)
{
    m_ForwardFriction = curve;
    if (JoinedVehicle() != nullptr)
        WakeBody();
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve)
{
    m_SidewaysFriction = curve;
    if (JoinedVehicle() != nullptr)
        WakeBody();
}

void WheelCollider::RefreshWheelLayer()
{
    PxVehicleNoDrive* vehicle = JoinedVehicle();
    if (vehicle == nullptr || m_GameObject == nullptr)
        return;
    PxVehicleWheelsSimData& data = vehicle->mWheelsSimData;
    PxFilterData filter = data.getSceneQueryFilterData(PxU32(m_WheelIndex));
    // Replaces the layer alone; the vehicle stamp and the collider's filter words stay as they
    // were.
    filter.word0 = m_GameObject->GetLayer();
    data.setSceneQueryFilterData(PxU32(m_WheelIndex), filter);
}
