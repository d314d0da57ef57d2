#pragma once
// The kit's joints over Bullet's constraints: private to the kit's own files. A joint's Bullet constraint is
// bound to two Bullet bodies for good, so it is built again when the joint's actors change; it joins its
// scene's world for one step at a time, when both actors are in that scene, which keeps a joint whose actor
// left the scene (or changed its centre of mass) from ever reaching the solver stale.

#include "PhysX/PxJoint.h"
#include "PhysX/PxKitObjects.h"

namespace physx
{
namespace kit
{
class JointCore : public PxConstraint
{
public:
    explicit JointCore(PxU32 type);
    ~JointCore() override;

    virtual PxJoint& Owner() = 0;

    // PxConstraint
    void getForce(PxVec3& linear, PxVec3& angular) const override
    {
        linear = m_Force;
        angular = m_Torque;
    }
    PxConstraintFlags getFlags() const override { return m_Flags; }
    void setMinResponseThreshold(PxReal threshold) override { m_MinResponse = threshold; }
    PxReal getMinResponseThreshold() const override { return m_MinResponse; }

    // What the joints share.
    bool SetActors(PxRigidActor* actor0, PxRigidActor* actor1);
    void SetFrame(int side, const PxTransform& pose);
    void SetBreakForce(PxReal force, PxReal torque);
    void SetFlag(PxConstraintFlag::Enum flag, bool value);
    void SetScale(PxReal& slot, PxReal value, const char* what);

    // The scene's step: the joint joins the world when it acts in that scene, and leaves it after the step,
    // measuring its force; true from FinishStep when the joint broke and reports it.
    bool PrepareStep(Scene& scene, PxReal stepLength);
    bool FinishStep(Scene& scene, PxReal stepLength);
    void ForgetActor(const PxRigidActor* actor);
    // The joint's frame of one side in world space at the actors' current poses.
    PxTransform WorldFrame(int side) const;
    // Frame 1 in frame 0.
    PxTransform RelativeFrame() const { return Inverse(WorldFrame(0)).transform(WorldFrame(1)); }
    // The velocity of side 1 against side 0, linear at frame 1's origin and angular, in world axes.
    void RelativeVelocity(PxVec3& linear, PxVec3& angular) const;
    static PxTransform Inverse(const PxTransform& t);

    PxU32 type;
    PxRigidActor* actors[2] = {nullptr, nullptr};
    PxTransform frames[2];
    PxReal breakForce = 3.4028235e38f, breakTorque = 3.4028235e38f;
    PxReal invMassScale[2] = {1, 1}, invInertiaScale[2] = {1, 1};
    JointCore* next = nullptr;
    JointCore* previous = nullptr;

protected:
    // A fresh Bullet constraint on the two bodies with the Bullet frames; Configure then brings it up to the
    // joint's settings before each step.
    virtual btTypedConstraint* Build(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                     const btTransform& frameB) = 0;
    virtual void SetBulletFrames(btTypedConstraint& constraint, const btTransform& frameA,
                                 const btTransform& frameB) = 0;
    virtual void Configure(btTypedConstraint& constraint, PxReal stepLength) = 0;
    // The kit frame turned to what the Bullet constraint takes as its frame.
    virtual btTransform BulletAxes() const { return btTransform::getIdentity(); }
    // The settings call for another kind of Bullet constraint than the one built.
    virtual bool WantsRebuild() const { return false; }
    // After a step that left the joint whole.
    virtual void AfterStep() {}
    void DropConstraint();

    btTypedConstraint* m_Constraint = nullptr;

private:
    btTransform BulletFrame(int side) const;

    PxConstraintFlags m_Flags;
    PxReal m_MinResponse = 0;
    PxVec3 m_Force, m_Torque;
    btRigidBody* m_Bodies[2] = {nullptr, nullptr};
    btRigidBody* m_WorldBody = nullptr;
    btJointFeedback m_Feedback;
};

// The joints whose actors may be in the scene, for its step; the scene's solver for their mass scales.
void CollectJoints(btAlignedObjectArray<JointCore*>& joints);
void ForgetJointsOf(const PxRigidActor* actor);
btSequentialImpulseConstraintSolver* NewJointSolver();

} // namespace kit
} // namespace physx
