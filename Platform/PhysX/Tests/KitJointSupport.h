/*
 * Builds a PhysX foundation, physics and scene for one test, fills the scene with boxes and joints
 * and steps it synchronously. JointKit registers its Breaks member with the scene, so a constraint
 * that breaks during Step leaves a record the test can read afterwards. Box and Keep note what
 * they hand out and the destructor releases it, so a test must not release those pointers itself.
 */
#pragma once
// A kit with one scene stepped inline, for the joint tests.

#include "Modules/Physics/PhysXGlue.h"
#include "PhysX/PxJoint.h"
#include "PhysX/PxPhysics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kit_joint_support
{
using namespace physx;

constexpr float kStep = 0.02f;

inline PxFilterFlags SolidShader(PxFilterObjectAttributes, PxFilterData, PxFilterObjectAttributes, PxFilterData,
                                 PxPairFlags& pairFlags, const void*, PxU32)
{
    // Filter data is ignored, which leaves it to a joint's own collision flag whether its two
    // boxes touch.
    pairFlags = PxPairFlags(PxPairFlag::eCONTACT_DEFAULT);
    return PxFilterFlags();
}

struct Breaks final : PxSimulationEventCallback
{
    void onConstraintBreak(PxConstraintInfo* constraints, PxU32 count) override
    {
        // The array belongs to the caller, so the records are copied; they pile up over the kit's
        // life.
        broken.insert(broken.end(), constraints, constraints + count);
    }
    void onWake(PxActor**, PxU32) override {}
    void onSleep(PxActor**, PxU32) override {}
    void onAdvance(const PxRigidActor* const*, const PxTransform*, PxU32) override {}
    void onContact(const PxContactPairHeader&, const PxContactPair*, PxU32) override {}
    void onTrigger(PxTriggerPair*, PxU32) override {}
    std::vector<PxConstraintInfo> broken;
};

// A kit with one scene stepped inline at 0.02 s; boxes of mass 1 that never sleep.
class JointKit
{
public:
    explicit JointKit(const PxVec3& gravity = PxVec3(0, -9.81f, 0))
    {
        foundation = PxCreateFoundation(PX_FOUNDATION_VERSION, allocator, errors);
        physics = PxCreatePhysics(PX_PHYSICS_VERSION, *foundation, PxTolerancesScale());
        material = physics->createMaterial(0.5f, 0.5f, 0);
        PxSceneDesc desc(physics->getTolerancesScale());
        desc.gravity = gravity;
        desc.filterShader = SolidShader;
        desc.simulationEventCallback = &breaks;
        scene = physics->createScene(desc);
    }
    ~JointKit()
    {
        // Joints go while their actors still exist, and the foundation goes last because the
        // physics was created from it.
        for (PxJoint* joint : joints)
            joint->release();
        for (PxRigidActor* actor : actors)
            actor->release();
        scene->release();
        physics->release();
        foundation->release();
    }
    PxRigidDynamic* Box(const PxVec3& position, float half = 0.5f)
    {
        PxRigidDynamic* box = physics->createRigidDynamic(PxTransform(position));
        box->createShape(PxBoxGeometry(half, half, half), *material);
        // Boxes at rest stay simulated, so a joint changed between steps takes effect without a
        // wake call.
        box->setSleepThreshold(0);
        box->setAngularDamping(0);
        scene->addActor(*box);
        actors.push_back(box);
        return box;
    }
    template <class T> T* Keep(T* joint)
    {
        // Null passes through unrecorded, so tests can assert on it and the destructor has no null
        // to release.
        if (joint != nullptr)
            joints.push_back(joint);
        return joint;
    }
    void Step(int steps = 1)
    {
        for (int i = 0; i < steps; ++i)
        {
            ASSERT_TRUE(scene->simulate(kStep));
            // Waits for the step to finish, so poses and break records are current on return.
            ASSERT_TRUE(scene->fetchResults(true));
        }
    }

    NovodexAllocator allocator;
    ErrorStream errors;
    PxFoundation* foundation;
    PxPhysics* physics;
    PxMaterial* material;
    PxScene* scene;
    Breaks breaks;
    std::vector<PxRigidActor*> actors;
    std::vector<PxJoint*> joints;
};

inline PxQuat AboutX(float angle)
{
    // Half the angle: 0.4 gives x = sin 0.2 = 0.199 and w = cos 0.2 = 0.980.
    return PxQuat(std::sin(angle * 0.5f), 0, 0, std::cos(angle * 0.5f));
}

// The joint's frame at the world origin with x along the world's x: the box hangs one below it.
inline PxTransform HangFrame()
{
    return PxTransform(PxVec3(0, 1, 0));
}

} // namespace kit_joint_support
