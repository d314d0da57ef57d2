/*
 * Puts itself in the `physics` slot of `GetPhysicsSDK()` when built and puts the former kit back
 * when destroyed, so code that takes the kit from that slot in between calls this object. Calls
 * are forwarded to the wrapped kit, except that a create call whose refusal flag is set returns
 * null without reaching it. The flags are read at each call, so a test can turn a refusal on and
 * off midway. Nested instances must go in reverse order of construction, since each puts back the
 * kit it found.
 */
#pragma once
// The kit's physics object behind one that refuses static actors or materials on demand, in the module's
// kit slot for as long as it lives: the refusals a full kit would give, without filling it.

#include "Modules/Physics/PhysicsStatics.h"
#include "PhysX/PxPhysics.h"

namespace physicstest
{
class RefusingKit final : public physx::PxPhysics
{
public:
    // The initialiser reads the slot before the body overwrites it. The slot must already hold a
    // kit, as the pointer is dereferenced here.
    RefusingKit() : m_Kit(*GetPhysicsSDK().physics) { GetPhysicsSDK().physics = this; }
    ~RefusingKit() override { GetPhysicsSDK().physics = &m_Kit; }
    RefusingKit(const RefusingKit&) = delete;
    RefusingKit& operator=(const RefusingKit&) = delete;

    // Left empty so that a release through the slot does not end the wrapped kit, which the
    // destructor still has to put back.
    void release() override {}
    physx::PxFoundation& getFoundation() override { return m_Kit.getFoundation(); }
    const physx::PxTolerancesScale& getTolerancesScale() const override { return m_Kit.getTolerancesScale(); }
    physx::PxScene* createScene(const physx::PxSceneDesc& desc) override { return m_Kit.createScene(desc); }
    physx::PxRigidStatic* createRigidStatic(const physx::PxTransform& pose) override
    {
        return refuseStatics ? nullptr : m_Kit.createRigidStatic(pose);
    }
    physx::PxRigidDynamic* createRigidDynamic(const physx::PxTransform& pose) override
    {
        return m_Kit.createRigidDynamic(pose);
    }
    physx::PxMaterial* createMaterial(physx::PxReal staticFriction, physx::PxReal dynamicFriction,
                                      physx::PxReal restitution) override
    {
        // A refused material is not made in the wrapped kit either, so `getNbMaterials` does not
        // count it.
        return refuseMaterials ? nullptr : m_Kit.createMaterial(staticFriction, dynamicFriction, restitution);
    }
    physx::PxU32 getNbMaterials() const override { return m_Kit.getNbMaterials(); }
    physx::PxU32 getMaterials(physx::PxMaterial** buffer, physx::PxU32 size, physx::PxU32 start) const override
    {
        return m_Kit.getMaterials(buffer, size, start);
    }
    physx::PxHeightField* createHeightField(const physx::PxHeightFieldDesc& desc) override
    {
        return m_Kit.createHeightField(desc);
    }
    bool usesUnifiedHeightFields() const override { return m_Kit.usesUnifiedHeightFields(); }
    void setUnifiedHeightFields(bool unified) override { m_Kit.setUnifiedHeightFields(unified); }
    physx::PxTriangleMesh* createTriangleMesh(physx::PxInputData& stream) override
    {
        return m_Kit.createTriangleMesh(stream);
    }
    physx::PxConvexMesh* createConvexMesh(physx::PxInputData& stream) override { return m_Kit.createConvexMesh(stream); }
    physx::PxU32 getNbTriangleMeshes() const override { return m_Kit.getNbTriangleMeshes(); }
    physx::PxU32 getNbConvexMeshes() const override { return m_Kit.getNbConvexMeshes(); }
    physx::PxPhysicsInsertionCallback& getPhysicsInsertionCallback() override
    {
        return m_Kit.getPhysicsInsertionCallback();
    }

    bool refuseStatics = false;
    bool refuseMaterials = false;

private:
    physx::PxPhysics& m_Kit;
};
} // namespace physicstest
