/*
 * Keeps a kit material in step with the asset's serialized settings. Loading fills the fields,
 * waking creates the kit material and pushes the fields into it, and the manager's default is
 * pushed into the kit's first material too. Values are limited on their way to the kit, so the
 * fields keep what was loaded or set.
 */
#include "Modules/Physics/PhysicMaterial.h"

#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsStatics.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <string>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(PhysicMaterial, 134, kTypeNoFlags, &PhysicMaterial::InitializeClass, nullptr,
                                     nullptr)

namespace
{
using namespace physx;

// One step below the largest float: the kit keeps the largest one for "unlimited".
constexpr float kMaxFriction = 3.4028233e38f;

// NaN reaches the kit as 0, as a negative value does: the solver must never see it.
float Clamped(float value, float high)
{
    // With a limit of 1, 1.5 becomes 1 and -2 becomes 0.
    return value > 0.0f ? (value < high ? value : high) : 0.0f;
}

// Damaged data may hold any number; the kit knows four modes, and averages when it knows none.
PxCombineMode::Enum CombineMode(int32_t mode)
{
    // The range is checked before the cast, so a stored 7 becomes average.
    return mode >= PxCombineMode::eAVERAGE && mode <= PxCombineMode::eMAX ? PxCombineMode::Enum(mode)
                                                                          : PxCombineMode::eAVERAGE;
}
} // namespace

PhysicMaterial::PhysicMaterial(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

void PhysicMaterial::InitializeClass()
{
    // Data saved under the old spelling still loads; the new name must match the one used in
    // Transfer.
    RegisterAllowNameConversion("PhysicMaterial", "bouncyness", "bounciness");
}

template <class TransferFunction> void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DynamicFriction, "dynamicFriction");
    transfer.Transfer(m_StaticFriction, "staticFriction");
    transfer.Transfer(m_Bounciness, "bounciness");
    transfer.Transfer(m_FrictionCombine, "frictionCombine");
    transfer.Transfer(m_BounceCombine, "bounceCombine");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(PhysicMaterial)

void PhysicMaterial::PrepareDestroy()
{
    ReleaseKitMaterial();
    Super::PrepareDestroy();
}

void PhysicMaterial::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    PxPhysics* physics = GetPhysicsKit();
    // Without the kit the asset keeps its settings but has no kit material.
    if (physics == nullptr)
        return;
    // Waking again reuses the material, so shapes that refer to it stay valid.
    if (m_KitMaterial == nullptr)
    {
        m_KitMaterial = physics->createMaterial(Clamped(m_StaticFriction, kMaxFriction),
                                                Clamped(m_DynamicFriction, kMaxFriction), Clamped(m_Bounciness, 1.0f));
        if (m_KitMaterial == nullptr)
            DebugStringToFile("Could not create Material. Maybe you have too many materials in your scene. Only 65535 "
                              "are allowed.",
                              __FILE__, __LINE__, kLogModeError, GetInstanceID());
    }
    // Creation takes only friction and bounciness, so the combine modes are set here. The call
    // also refreshes a material that already existed, and does nothing when creation failed.
    ApplyToKitMaterial(nullptr);
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr && manager->GetCachedDefaultMaterial() == this)
        ApplyAsKitDefault();
}

void PhysicMaterial::Reset()
{
    Super::Reset();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    const PhysicMaterial* fallback = manager != nullptr ? manager->GetCachedDefaultMaterial() : nullptr;
    // A new material starts as a copy of the project's default: "Ice" gives "Ice (Instance)". The
    // default itself cannot copy from itself and takes the fixed values below.
    if (fallback != nullptr && fallback != this)
    {
        SetName((std::string(fallback->GetName()) + " (Instance)").c_str());
        m_FrictionCombine = fallback->m_FrictionCombine;
        m_BounceCombine = fallback->m_BounceCombine;
        m_DynamicFriction = fallback->m_DynamicFriction;
        m_StaticFriction = fallback->m_StaticFriction;
        m_Bounciness = fallback->m_Bounciness;
        return;
    }
    m_FrictionCombine = 0;
    m_BounceCombine = 0;
    m_DynamicFriction = 0.6f;
    m_StaticFriction = 0.6f;
    m_Bounciness = 0.0f;
}

// The setters change only the fields; the kit sees new values when this runs.
void PhysicMaterial::ApplyToKitMaterial(PxMaterial* target) const
{
    PxMaterial* material = target != nullptr ? target : m_KitMaterial;
    if (material == nullptr)
        return;
    material->setDynamicFriction(Clamped(m_DynamicFriction, kMaxFriction));
    material->setStaticFriction(Clamped(m_StaticFriction, kMaxFriction));
    material->setRestitution(Clamped(m_Bounciness, 1.0f));
    material->setFrictionCombineMode(CombineMode(m_FrictionCombine));
    material->setRestitutionCombineMode(CombineMode(m_BounceCombine));
}

void PhysicMaterial::ApplyAsKitDefault() const
{
    PxPhysics* physics = GetPhysicsKit();
    PxMaterial* first = nullptr;
    // The count is 0 when the kit has no material yet, and then nothing is written.
    if (physics != nullptr && physics->getMaterials(&first, 1, 0) == 1)
        ApplyToKitMaterial(first);
}

void PhysicMaterial::ReleaseKitMaterial()
{
    if (m_KitMaterial != nullptr)
        m_KitMaterial->release();
    // Cleared so that a repeated release does nothing and a later wake can create a new one.
    m_KitMaterial = nullptr;
}

// The assets themselves stay alive; only their kit materials go, so GetKitMaterial returns null
// afterwards.
void ReleaseAllKitMaterials()
{
    dynamic_array<Object*> found(kMemTempAlloc);
    FindObjectsOfType(TypeOf<PhysicMaterial>(), found, false);
    for (Object* object : found)
        static_cast<PhysicMaterial*>(object)->ReleaseKitMaterial();
}
