/*
 * Gives joint tests a ready scene with box bodies that advances in steps of 0.02 s. A test builds
 * bodies, adds its joint to one of them, steps if it needs motion, and reads the result back from
 * the live kit joint through its two actor slots.
 */
#pragma once
// The 3D joint tests' fixture: box bodies on the physics test's scene, fixed steps, and the kit joint's actors
// and frames.

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/Joint.h"
#include "Modules/Physics/Public/Tests/PhysicsTestSupport.h"
#include "Modules/Physics/Rigidbody.h"
#include "PhysX/PxJoint.h"
#include "Runtime/Transform/Transform.h"

namespace physicstest
{
class JointFixture : public PhysicsTest
{
protected:
    static constexpr float kJointStep = 0.02f;

    void SetUp() override
    {
        PhysicsTest::SetUp();
        Manager();
    }
    Rigidbody& BoxBody(const char* name, const Vector3f& position, float mass = 1.0f)
    {
        GameObject& go = MakeObject(name);
        go.QueryComponent<Transform>()->SetPosition(position);
        AddComponent<BoxCollider>(go);
        Rigidbody& body = AddComponent<Rigidbody>(go);
        body.SetMass(mass);
        return body;
    }
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            Manager().Simulate(DefaultScene().GetHandle(), kJointStep);
    }
    // In PhysX a null actor means that side is attached to the world. The joint must have its kit
    // joint, and side must be 0 or 1.
    static physx::PxRigidActor* Actor(Joint& joint, int side)
    {
        physx::PxRigidActor* actors[2] = {nullptr, nullptr};
        joint.GetKitJoint()->getActors(actors[0], actors[1]);
        return actors[side];
    }
    // The pose is relative to the actor in that slot.
    static physx::PxTransform Frame(Joint& joint, int side)
    {
        return joint.GetKitJoint()->getLocalPose(side == 0 ? physx::PxJointActorIndex::eACTOR0
                                                           : physx::PxJointActorIndex::eACTOR1);
    }
};
} // namespace physicstest
