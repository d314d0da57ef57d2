#pragma once
// The asset that gives colliders friction and bounciness. It owns one kit material, made when the asset is
// awoken and released when it is destroyed or the kit shuts down; the physics manager's default material is
// copied into the kit's first material as well, which colliders without a material of their own use.

#include "PhysX/PxPhysics.h"
#include "Runtime/BaseClasses/NamedObject.h"

#include <cstdint>

class PhysicMaterial final : public NamedObject
{
    ZORVA_DECLARE_OBJECT(PhysicMaterial, NamedObject)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    PhysicMaterial(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();

    void PrepareDestroy() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;

    // Pushes the settings into `target`, or into the own kit material when null (nothing when both are null).
    void ApplyToKitMaterial(physx::PxMaterial* target) const;
    // The settings into the kit's first material.
    void ApplyAsKitDefault() const;
    void ReleaseKitMaterial();
    physx::PxMaterial* GetKitMaterial() const { return m_KitMaterial; }

    float GetDynamicFriction() const { return m_DynamicFriction; }
    float GetStaticFriction() const { return m_StaticFriction; }
    float GetBounciness() const { return m_Bounciness; }
    // 0 average, 1 minimum, 2 multiply, 3 maximum.
    int32_t GetFrictionCombine() const { return m_FrictionCombine; }
    int32_t GetBounceCombine() const { return m_BounceCombine; }
    void SetDynamicFriction(float value) { m_DynamicFriction = value; }
    void SetStaticFriction(float value) { m_StaticFriction = value; }
    void SetBounciness(float value) { m_Bounciness = value; }
    void SetFrictionCombine(int32_t mode) { m_FrictionCombine = mode; }
    void SetBounceCombine(int32_t mode) { m_BounceCombine = mode; }

private:
    int32_t m_FrictionCombine = 0;
    int32_t m_BounceCombine = 0;
    float m_DynamicFriction = 0.6f;
    float m_StaticFriction = 0.6f;
    float m_Bounciness = 0.0f;
    physx::PxMaterial* m_KitMaterial = nullptr;
};

// Every material releases its kit material (the kit shuts down).
void ReleaseAllKitMaterials();
