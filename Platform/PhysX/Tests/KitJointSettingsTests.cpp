// What the joints' limit contact distance, preprocessing and minimum response threshold do to the simulation:
// each against the same joint without it.

#include "Modules/Physics/PhysXGlue.h"
#include "PhysX/PxJoint.h"
#include "PhysX/PxPhysics.h"
#include "Platform/PhysX/Tests/KitJointSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace kit_joint_settings_tests
{
using namespace physx;
using namespace kit_joint_support;

// A box spun at 20 rad/s (0.4 rad a step) towards the upper end 0.5 of its twist limit, without gravity: how
// little it passed the limit at most. A contact distance of a whole step's turn holds it at the limit; one of
// 0.01 lets it pass within the step before it is pulled back.
float TwistHeldAtTheLimit(bool sixAxis, bool wideContact)
{
    JointKit kit(PxVec3(0, 0, 0));
    PxRigidDynamic* box = kit.Box(PxVec3(0, 0, 1), 0.2f);
    PxJointAngularLimitPair limit(-0.5f, 0.5f, wideContact ? 0.45f : 0.01f);
    std::function<float()> angle;
    if (sixAxis)
    {
        PxD6Joint* six = kit.Keep(PxD6JointCreate(*kit.physics, nullptr, PxTransform(), box, PxTransform(PxVec3(0, 0, -1))));
        six->setMotion(PxD6Axis::eTWIST, PxD6Motion::eLIMITED);
        six->setTwistLimit(limit);
        angle = [six] { return six->getTwist(); };
    }
    else
    {
        PxRevoluteJoint* hinge =
            kit.Keep(PxRevoluteJointCreate(*kit.physics, nullptr, PxTransform(), box, PxTransform(PxVec3(0, 0, -1))));
        hinge->setLimit(limit);
        hinge->setRevoluteJointFlag(PxRevoluteJointFlag::eLIMIT_ENABLED, true);
        angle = [hinge] { return hinge->getAngle(); };
    }
    // Turning as a whole about the joint's axis: the box's centre moves with it.
    box->setAngularVelocity(PxVec3(20, 0, 0));
    box->setLinearVelocity(PxVec3(0, -20, 0));
    float highest = -10;
    for (int i = 0; i < 6; ++i)
    {
        kit.Step(1);
        highest = std::max(highest, angle());
    }
    return -(highest - 0.5f);
}

// A box hung from the world by a fixed joint at a point well off its centre (a long arm couples the joint's
// linear and angular rows), solved with one iteration a step: how little the joint's two points drifted apart
// at most over a second. Preprocessing makes the joint's rows
// independent, so that one pass satisfies them together.
float AnchorHeld(bool preprocessing)
{
    JointKit kit;
    PxRigidDynamic* box = kit.Box(PxVec3(0, 0, 0));
    box->setSolverIterationCounts(1, 1);
    const PxVec3 anchor(2.0f, 2.0f, 0.0f);
    PxFixedJoint* joint = kit.Keep(PxFixedJointCreate(*kit.physics, nullptr, PxTransform(anchor), box, PxTransform(anchor)));
    joint->setConstraintFlag(PxConstraintFlag::eDISABLE_PREPROCESSING, !preprocessing);
    box->setAngularVelocity(PxVec3(0, 0, 10));
    float widest = 0;
    for (int i = 0; i < 50; ++i)
    {
        kit.Step(1);
        widest = std::max(widest, (box->getGlobalPose().transform(anchor) - anchor).magnitude());
    }
    return -widest;
}

// A box of 10^9 kg held at its centre by a fixed joint: how little it fell in a second. Its rows' response
// is below 10^-8, so a joint with that minimum response threshold leaves them out and the box falls.
float HeavyBoxHeld(bool noThreshold)
{
    JointKit kit;
    PxRigidDynamic* box = kit.Box(PxVec3(0, 0, 0));
    box->setMass(1e9f);
    box->setMassSpaceInertiaTensor(PxVec3(1.6e8f, 1.6e8f, 1.6e8f));
    PxFixedJoint* joint = kit.Keep(PxFixedJointCreate(*kit.physics, nullptr, PxTransform(), box, PxTransform()));
    joint->getConstraint()->setMinResponseThreshold(noThreshold ? 0.0f : 1e-8f);
    kit.Step(50);
    return box->getGlobalPose().p.y;
}

TEST(KitJointSettingsTest, EachSettingChangesTheSimulationItsWay)
{
    struct Case
    {
        const char* name;
        std::function<float(bool)> measure;
        float atLeast;
    };
    const Case cases[] = {
        {"a revolute limit acts from its contact distance",
         [](bool wide) { return TwistHeldAtTheLimit(false, wide); }, 0.15f},
        {"a six-axis twist limit acts from its contact distance",
         [](bool wide) { return TwistHeldAtTheLimit(true, wide); }, 0.15f},
        {"preprocessing holds a joint in one solver pass", AnchorHeld, 0.03f},
        {"a minimum response threshold leaves out rows weaker than it", HeavyBoxHeld, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const float with = c.measure(true), without = c.measure(false);
        EXPECT_GT(with - without, c.atLeast) << "with " << with << ", without " << without;
    }
}

// The engine turns preprocessing off as the flag with a threshold of 10^-8: a body of ordinary mass stays held.
TEST(KitJointSettingsTest, DisabledPreprocessingWithItsThresholdStillHoldsAnOrdinaryBody)
{
    JointKit kit;
    PxRigidDynamic* box = kit.Box(PxVec3(0, 0, 0));
    PxFixedJoint* joint = kit.Keep(PxFixedJointCreate(*kit.physics, nullptr, PxTransform(), box, PxTransform()));
    joint->setConstraintFlag(PxConstraintFlag::eDISABLE_PREPROCESSING, true);
    joint->getConstraint()->setMinResponseThreshold(1e-8f);
    kit.Step(50);
    EXPECT_NEAR(0.0f, box->getGlobalPose().p.y, 0.01f);
}
} // namespace kit_joint_settings_tests
