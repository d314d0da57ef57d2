// The kit's fixed, revolute, six-axis and distance joints over Bullet's constraints. Bullet brings the rows;
// this layer brings what the kit's joints do beyond them: breaking by force and by torque against the
// measured feedback, the inverse mass and inertia scales inside the joint's rows, the minimum response
// threshold and preprocessing of the rows, limits that bounce from a threshold speed and act from their
// contact distance, and the distance band, for which Bullet has no constraint.

#include "PhysX/PxJointCore.h"
#include "PhysX/PxScene.h"

#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace physx
{
namespace kit
{
namespace
{
// The largest finite float. Limits that a caller may give as infinite are cut to it before they
// are multiplied by the step length or handed to Bullet, so that the arithmetic stays finite.
constexpr PxReal kLargest = 3.4028235e38f;

// Every live joint, linked through the joints themselves: a static container would outlive the kit's
// allocator.
JointCore* g_FirstJoint = nullptr;

// The last test refuses a zero quaternion, by whose length Normalized would divide; this check
// therefore has to come before it.
bool Finite(const PxTransform& t)
{
    return std::isfinite(t.p.x) && std::isfinite(t.p.y) && std::isfinite(t.p.z) && std::isfinite(t.q.x) &&
           std::isfinite(t.q.y) && std::isfinite(t.q.z) && std::isfinite(t.q.w) &&
           t.q.x * t.q.x + t.q.y * t.q.y + t.q.z * t.q.z + t.q.w * t.q.w > 0;
}

PxQuat Normalized(const PxQuat& q)
{
    const PxReal length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return PxQuat(q.x / length, q.y / length, q.z / length, q.w / length);
}

// A null actor stands for the world. The null is passed on as it is, so each user of a core has to
// test for it.
ActorCore* CoreOrNull(PxRigidActor* actor)
{
    return actor != nullptr ? &CoreOfRigid(*actor) : nullptr;
}

// The twist about x of a rotation, in (-pi, pi].
PxReal TwistAngle(const PxQuat& q)
{
    // q and -q are one rotation, and the one with w >= 0 gives the short way round. For x = w =
    // -0.7071 the flip leads to 2 * atan2(0.7071, 0.7071) = pi/2; without it the result would be
    // -3 pi/2.
    const PxReal w = q.w < 0 ? -q.w : q.w;
    const PxReal x = q.w < 0 ? -q.x : q.x;
    return 2.0f * std::atan2(x, w);
}

// Only such an actor can be moved by a joint: PrepareStep turns away a joint that has none, and
// projection sets the pose of no other.
bool IsDynamicMover(const ActorCore* core)
{
    return core != nullptr && core->dynamic && !core->kinematic;
}

// ---- the solver: joint rows with scaled inverse masses, left out below the response threshold, preprocessed

struct RowScale
{
    // Only the linear scales are kept for the row solver, because ScaleRows multiplies the inertia
    // scales into the rows' angular components beforehand. Index 0 is body A and index 1 body B.
    btScalar linear[2];
};
// The scales of the group being solved; steps run one at a time.
btAlignedObjectArray<RowScale>* g_RowScales = nullptr;
// SolveRow is a plain function without an object, so the function it hands rows on to is reached
// through a global, as the scales are. It is set when the solver puts SolveRow in place.
btSingleConstraintRowSolver g_PlainRowSolver = nullptr;

// Bullet's generic row, with each side's inverse mass scaled; rows of joints without scales, and friction
// rows, go to Bullet's own. Joint rows never carry a friction index, so a negative one names the scales.
btScalar SolveRow(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c)
{
    if (c.m_frictionIndex >= 0)
        return g_PlainRowSolver(a, b, c);
    // The coding is its own inverse: the scales at index 0 are stored as -1 and those at index 3
    // as -4, and -1 - (-4) gives 3 again. Zero and above stay free for Bullet.
    const RowScale& scale = (*g_RowScales)[-1 - c.m_frictionIndex];
    const btScalar applied = btScalar(c.m_appliedImpulse);
    btScalar delta = c.m_rhs - applied * c.m_cfm;
    const btScalar va = c.m_contactNormal1.dot(a.internalGetDeltaLinearVelocity()) +
                        c.m_relpos1CrossNormal.dot(a.internalGetDeltaAngularVelocity());
    const btScalar vb = c.m_contactNormal2.dot(b.internalGetDeltaLinearVelocity()) +
                        c.m_relpos2CrossNormal.dot(b.internalGetDeltaAngularVelocity());
    delta -= (va + vb) * c.m_jacDiagABInv;
    // The limits hold for the impulse summed over the iterations, not for a single change. With 4
    // applied, a change of 3 and an upper limit of 5, the sum is kept at 5 and the bodies get 1; a
    // later iteration can take some of it back.
    const btScalar sum = applied + delta;
    btScalar kept = sum;
    if (sum < c.m_lowerLimit)
        kept = c.m_lowerLimit;
    else if (sum > c.m_upperLimit)
        kept = c.m_upperLimit;
    delta = kept - applied;
    c.m_appliedImpulse = kept;
    // The linear scale is applied here because the bodies' inverse masses are shared with rows
    // that have no scales; the angular components already carry theirs.
    a.internalApplyImpulse(c.m_contactNormal1 * a.internalGetInvMass() * scale.linear[0], c.m_angularComponentA, delta);
    b.internalApplyImpulse(c.m_contactNormal2 * b.internalGetInvMass() * scale.linear[1], c.m_angularComponentB, delta);
    // The result is the change expressed as a speed. A row that was left out has a zero inverse
    // and must not be divided by.
    return c.m_jacDiagABInv != 0 ? delta / c.m_jacDiagABInv : 0;
}

// Bullet's sequential impulse solver with the joint rows reworked after Bullet has made them.
// convertJoints finds each constraint's joint through its user pointer and edits the rows in the
// pool; the group setup then puts SolveRow in place of Bullet's generic row function, so that the
// marked rows are solved with their scales.
class JointSolver final : public btSequentialImpulseConstraintSolver
{
public:
protected:
    btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                          int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                          const btContactSolverInfo& info, btIDebugDraw* draw) override
    {
        // Emptied and published before the base call, because Bullet converts the joints inside
        // that call and ScaleRows fills the list then. Clearing it afterwards would leave the rows
        // with indices into an empty list.
        m_RowScales.resize(0);
        g_RowScales = &m_RowScales;
        const btScalar result = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
            bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, draw);
        // Bullet picks its row functions again for every group.
        if (getActiveConstraintRowSolverGeneric() != &SolveRow)
        {
            // Taken only when it is not SolveRow itself: remembering SolveRow as the plain
            // function would make it call itself without end for each row it passes on.
            g_PlainRowSolver = getActiveConstraintRowSolverGeneric();
            setConstraintRowSolverGeneric(&SolveRow);
        }
        return result;
    }

    void convertJoints(btTypedConstraint** constraints, int count, const btContactSolverInfo& info) override
    {
        btSequentialImpulseConstraintSolver::convertJoints(constraints, count, info);
        int row = 0;
        for (int i = 0; i < count; ++i)
        {
            // The rows of all constraints lie one after another in the pool, so the running index
            // has to move past each constraint, also one without a joint behind it. Otherwise
            // later joints would edit rows that are not theirs.
            const int rows = m_tmpConstraintSizesPool[i].m_numConstraintRows;
            const JointCore* joint = static_cast<const JointCore*>(constraints[i]->getUserConstraintPtr());
            if (rows > 0 && joint != nullptr)
            {
                // With all four scales at 1 the rows keep the index Bullet gave them and go
                // through Bullet's own row function.
                if (joint->invMassScale[0] != 1 || joint->invMassScale[1] != 1 || joint->invInertiaScale[0] != 1 ||
                    joint->invInertiaScale[1] != 1)
                    ScaleRows(*constraints[i], *joint, row, rows);
                // The order matters. Coupling reads the scales and angular components that
                // ScaleRows writes, and Orthogonalize needs the final rows with their inverses, so
                // it comes last and passes over the rows left out here.
                KeepResponsiveRows(*constraints[i], *joint, row, rows, info);
                if (!joint->getFlags().isSet(PxConstraintFlag::eDISABLE_PREPROCESSING))
                    Orthogonalize(row, rows);
            }
            row += rows;
        }
    }

private:
    // One body's part of a row's inverse effective mass. With an inverse mass of 0.5, a unit
    // linear direction, no angular part and a mass scale of 2 it is 1 instead of 0.5: the body
    // answers the row as if it were half as heavy.
    static btScalar Effective(const btRigidBody& body, const btVector3& linear, const btVector3& angular,
                              btScalar massScale, btScalar inertiaScale)
    {
        return massScale * body.getInvMass() * linear.length2() +
               inertiaScale * (body.getInvInertiaTensorWorld() * angular).dot(angular);
    }

    void ScaleRows(const btTypedConstraint& constraint, const JointCore& joint, int first, int count)
    {
        const btRigidBody& a = constraint.getRigidBodyA();
        const btRigidBody& b = constraint.getRigidBodyB();
        // All rows of one joint share one set of scales, whose index is its place in the list
        // before it is added.
        const int index = m_RowScales.size();
        RowScale scale;
        scale.linear[0] = joint.invMassScale[0];
        scale.linear[1] = joint.invMassScale[1];
        m_RowScales.push_back(scale);
        for (int r = first; r < first + count; ++r)
        {
            btSolverConstraint& c = m_tmpSolverNonContactConstraintPool[r];
            const btScalar plain = Effective(a, c.m_contactNormal1, c.m_relpos1CrossNormal, 1, 1) +
                                   Effective(b, c.m_contactNormal2, c.m_relpos2CrossNormal, 1, 1);
            const btScalar scaled = Effective(a, c.m_contactNormal1, c.m_relpos1CrossNormal, joint.invMassScale[0],
                                              joint.invInertiaScale[0]) +
                                    Effective(b, c.m_contactNormal2, c.m_relpos2CrossNormal, joint.invMassScale[1],
                                              joint.invInertiaScale[1]);
            // The row's right side and softness were made for the plain effective mass.
            const btScalar ratio = scaled > SIMD_EPSILON ? plain / scaled : 0;
            c.m_angularComponentA *= joint.invInertiaScale[0];
            c.m_angularComponentB *= joint.invInertiaScale[1];
            // A row Bullet left out as too weak stays out for KeepResponsiveRows to judge.
            c.m_jacDiagABInv = c.m_jacDiagABInv != 0 && scaled > SIMD_EPSILON ? 1 / scaled : 0;
            // Bullet made the right side as a wanted speed over the plain effective mass. With
            // plain 2 and scaled 4, a speed of 8 stands here as 4; the ratio of 0.5 makes it 2,
            // which is 8 / 4, so the row still asks for the same speed.
            c.m_rhs *= ratio;
            c.m_cfm *= ratio;
            c.m_rhsPenetration *= ratio;
            c.m_frictionIndex = -1 - index;
        }
    }

    // The change of row c's rate per unit impulse of row q, as the row solver applies it.
    btScalar Coupling(const btSolverConstraint& c, const btSolverConstraint& q) const
    {
        // The impulse belongs to row q, so q's bodies, scales and angular components are used,
        // while row c only measures the resulting speeds. The linear and angular factors are
        // included because internalApplyImpulse multiplies by them too. Given one row twice, the
        // result is that row's response.
        const btSolverBody& a = m_tmpSolverBodyPool[q.m_solverBodyIdA];
        const btSolverBody& b = m_tmpSolverBodyPool[q.m_solverBodyIdB];
        btScalar scaleA = 1, scaleB = 1;
        if (q.m_frictionIndex < 0)
        {
            const RowScale& scale = m_RowScales[-1 - q.m_frictionIndex];
            scaleA = scale.linear[0];
            scaleB = scale.linear[1];
        }
        return c.m_contactNormal1.dot(q.m_contactNormal1 * a.internalGetInvMass() * a.m_linearFactor * scaleA) +
               c.m_relpos1CrossNormal.dot(q.m_angularComponentA * a.m_angularFactor) +
               c.m_contactNormal2.dot(q.m_contactNormal2 * b.internalGetInvMass() * b.m_linearFactor * scaleB) +
               c.m_relpos2CrossNormal.dot(q.m_angularComponentB * b.m_angularFactor);
    }

    static void DropRow(btSolverConstraint& c)
    {
        // Both limits at zero hold the summed impulse at zero, and the zero inverse marks the row
        // as left out for the code that divides by it or tests it. The row stays in the pool, so
        // the positions of the other rows do not shift.
        c.m_jacDiagABInv = 0;
        c.m_rhs = 0;
        c.m_rhsPenetration = 0;
        c.m_lowerLimit = c.m_upperLimit = 0;
    }

    // The minimum response threshold: a row whose response (the rate a unit impulse along it gives) is below
    // it is left out. Bullet leaves out every row below its float epsilon; those above the threshold are made
    // again here, from the constraint's rows written once more.
    void KeepResponsiveRows(btTypedConstraint& constraint, const JointCore& joint, int first, int count,
                            const btContactSolverInfo& info)
    {
        const btScalar threshold = joint.getMinResponseThreshold();
        bool remake = false;
        for (int r = first; r < first + count; ++r)
        {
            btSolverConstraint& c = m_tmpSolverNonContactConstraintPool[r];
            const btScalar response = Coupling(c, c);
            // A threshold of zero drops nothing. A row that Bullet zeroed although it still has
            // some response, as between very heavy bodies, asks for the second pass below.
            if (threshold > 0 && response < threshold)
                DropRow(c);
            else if (c.m_jacDiagABInv == 0 && response > 0)
                remake = true;
        }
        if (!remake)
            return;
        m_Scratch.resize(count);
        for (int j = 0; j < count; ++j)
        {
            // Bullet clears its rows and opens their limits in this way before a constraint writes
            // them. A constraint may leave fields at these defaults, so the scratch rows have to
            // start out the same.
            std::memset(static_cast<void*>(&m_Scratch[j]), 0, sizeof(btSolverConstraint));
            m_Scratch[j].m_lowerLimit = -SIMD_INFINITY;
            m_Scratch[j].m_upperLimit = SIMD_INFINITY;
        }
        btTypedConstraint::btConstraintInfo2 rows;
        rows.fps = 1 / info.m_timeStep;
        rows.erp = info.m_erp;
        // Bullet's row struct serves as the target memory: each pointer names a field of the first
        // scratch row, and rowskip, the struct's size in scalars, leads to the same field of the
        // next. The constraint error lands in m_rhs and is turned into the final right side
        // further down.
        rows.m_J1linearAxis = m_Scratch[0].m_contactNormal1;
        rows.m_J1angularAxis = m_Scratch[0].m_relpos1CrossNormal;
        rows.m_J2linearAxis = m_Scratch[0].m_contactNormal2;
        rows.m_J2angularAxis = m_Scratch[0].m_relpos2CrossNormal;
        rows.rowskip = sizeof(btSolverConstraint) / sizeof(btScalar);
        rows.m_constraintError = &m_Scratch[0].m_rhs;
        m_Scratch[0].m_cfm = info.m_globalCfm;
        rows.m_damping = info.m_damping;
        rows.cfm = &m_Scratch[0].m_cfm;
        rows.m_lowerLimit = &m_Scratch[0].m_lowerLimit;
        rows.m_upperLimit = &m_Scratch[0].m_upperLimit;
        rows.m_numIterations = info.m_numIterations;
        // The constraint must write as many rows as it announced in getInfo1, since the scratch
        // has room for exactly count. LayerRows are made once in getInfo1 and written out from
        // there, so a second call gives the same ones.
        constraint.getInfo2(&rows);
        const btRigidBody& bodyA = constraint.getRigidBodyA();
        const btRigidBody& bodyB = constraint.getRigidBodyB();
        for (int j = 0; j < count; ++j)
        {
            btSolverConstraint& c = m_tmpSolverNonContactConstraintPool[first + j];
            const btScalar response = Coupling(c, c);
            // Rows that Bullet kept are left as they are, rows without a response cannot be
            // solved, and rows below the threshold were dropped above and must not come back.
            if (c.m_jacDiagABInv != 0 || !(response > 0) || (threshold > 0 && response < threshold))
                continue;
            const btSolverBody& a = m_tmpSolverBodyPool[c.m_solverBodyIdA];
            const btSolverBody& b = m_tmpSolverBodyPool[c.m_solverBodyIdB];
            const btVector3 zero(0, 0, 0);
            // The speed along the row at the start of the solve: the bodies' velocities plus what
            // this step's outside forces add. Those impulses are read only from a solver body that
            // has a real body behind it; the fixed one counts as zero.
            const btScalar rate =
                c.m_contactNormal1.dot(bodyA.getLinearVelocity() + (a.m_originalBody ? a.m_externalForceImpulse : zero)) +
                c.m_relpos1CrossNormal.dot(bodyA.getAngularVelocity() +
                                           (a.m_originalBody ? a.m_externalTorqueImpulse : zero)) +
                c.m_contactNormal2.dot(bodyB.getLinearVelocity() + (b.m_originalBody ? b.m_externalForceImpulse : zero)) +
                c.m_relpos2CrossNormal.dot(bodyB.getAngularVelocity() +
                                           (b.m_originalBody ? b.m_externalTorqueImpulse : zero));
            c.m_jacDiagABInv = 1 / response;
            // The right side is an impulse: the speed the constraint asks for, less the damped
            // present speed, over the response. With 3 asked, a rate of 1, a damping factor of 1
            // and a response of 0.5 it is 2 / 0.5 = 4.
            c.m_rhs = (m_Scratch[j].m_rhs - rate * info.m_damping) * c.m_jacDiagABInv;
        }
    }

    // Preprocessing: the joint's equality rows are made independent of each other in the bodies' masses
    // (each one less what the rows before it already do), so that one pass of the row solver satisfies them
    // together; a row that the others already hold is left out.
    void Orthogonalize(int first, int count)
    {
        m_Kept.resize(0);
        m_Targets.resize(0);
        for (int r = first; r < first + count; ++r)
        {
            btSolverConstraint& c = m_tmpSolverNonContactConstraintPool[r];
            // Equality rows are those open on both sides and without softness. A row with a limit
            // has to keep its own direction, since its clamped impulse would mean something else
            // once other rows were mixed into it.
            if (c.m_lowerLimit > -kUnbounded || c.m_upperLimit < kUnbounded || c.m_cfm != 0 || c.m_jacDiagABInv == 0)
                continue;
            const btScalar own = Coupling(c, c);
            // The speed the row asks for, taken back out of its impulse form, because the inverse
            // it was multiplied by changes below.
            btScalar target = c.m_rhs / c.m_jacDiagABInv;
            for (int k = 0; k < m_Kept.size(); ++k)
            {
                const btSolverConstraint& q = m_tmpSolverNonContactConstraintPool[m_Kept[k]];
                // The share is how much of row c an impulse on q already does. With a coupling of
                // 0.5 and a response of 2 for q it is 0.25, and taking a quarter of q away leaves
                // a coupling of 0.5 - 0.25 * 2 = 0: impulses on q no longer disturb c.
                const btScalar share = Coupling(c, q) * q.m_jacDiagABInv;
                c.m_contactNormal1 -= q.m_contactNormal1 * share;
                c.m_relpos1CrossNormal -= q.m_relpos1CrossNormal * share;
                c.m_angularComponentA -= q.m_angularComponentA * share;
                c.m_contactNormal2 -= q.m_contactNormal2 * share;
                c.m_relpos2CrossNormal -= q.m_relpos2CrossNormal * share;
                c.m_angularComponentB -= q.m_angularComponentB * share;
                // The asked speed loses the same share. Once q reaches its target and the reduced
                // row its own, the row as it was first written has what it asked for.
                target -= m_Targets[k] * share;
            }
            const btScalar response = Coupling(c, c);
            // When no more than a millionth of the row's own response is left, the earlier rows
            // already hold it, and dividing by the remainder would blow rounding up into a huge
            // impulse. The negated comparison drops a NaN as well.
            if (!(response > own * 1e-6f))
            {
                DropRow(c);
                continue;
            }
            c.m_jacDiagABInv = 1 / response;
            c.m_rhs = target * c.m_jacDiagABInv;
            // m_Kept and m_Targets grow together, so that entry k of both speaks of the same row.
            m_Kept.push_back(r);
            m_Targets.push_back(target);
        }
    }

    // Bullet opens a side of a row with SIMD_INFINITY, which lies beyond this bound.
    static constexpr btScalar kUnbounded = 1e30f;
    btAlignedObjectArray<RowScale> m_RowScales;
    btAlignedObjectArray<btSolverConstraint> m_Scratch;
    btAlignedObjectArray<int> m_Kept;
    btAlignedObjectArray<btScalar> m_Targets;
};

// The quarter turn carries z onto x. A joint frame multiplied by it on the right therefore has its
// new z axis where the joint's x axis was, and both frames must get the same turn for the hinge to
// line up.
btTransform RotationY90()
{
    // Bullet's hinge turns about its frames' z axis, the kit's revolute joint about x.
    return btTransform(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI));
}

// The setters that call this return with the old value still in place, so a refused value leaves
// the joint as it was.
void ErrorOnJoint(const char* message)
{
    ReportError(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, message);
}
} // namespace

// The joints' mass scales, response thresholds and preprocessing act in this solver's overrides,
// so they have an effect only in a world that is stepped with it.
btSequentialImpulseConstraintSolver* NewJointSolver()
{
    return New<JointSolver>();
}

// The list comes out with the newest joint first, because a joint is linked in at the head. The
// pointers hold only until the joint behind them is released.
void CollectJoints(btAlignedObjectArray<JointCore*>& joints)
{
    joints.resize(0);
    for (JointCore* joint = g_FirstJoint; joint != nullptr; joint = joint->next)
        joints.push_back(joint);
}

void ForgetJointsOf(const PxRigidActor* actor)
{
    for (JointCore* joint = g_FirstJoint; joint != nullptr; joint = joint->next)
        joint->ForgetActor(actor);
}

// ---- what the joints share

JointCore::JointCore(PxU32 jointType) : type(jointType)
{
    m_Flags = PxConstraintFlags(PxConstraintFlag::eREPORTING) | PxConstraintFlag::eVISUALIZATION;
    // Linking at the head needs no walk. The newest joint has no previous one, which the
    // destructor takes as the sign to move g_FirstJoint itself.
    next = g_FirstJoint;
    if (next != nullptr)
        next->previous = this;
    g_FirstJoint = this;
}

JointCore::~JointCore()
{
    // The constraint may refer to m_WorldBody, so it has to go before that body does.
    DropConstraint();
    Delete(m_WorldBody);
    (previous != nullptr ? previous->next : g_FirstJoint) = next;
    if (next != nullptr)
        next->previous = previous;
}

void JointCore::DropConstraint()
{
    if (m_Constraint != nullptr)
    {
        ActorCore* a = CoreOrNull(actors[0]);
        ActorCore* b = CoreOrNull(actors[1]);
        // A joint is only in a world during a step, and released between them; wake what it held.
        if (a != nullptr && a->dynamic)
            a->body->activate(true);
        if (b != nullptr && b->dynamic)
            b->body->activate(true);
    }
    Delete(m_Constraint);
    m_Constraint = nullptr;
    m_Bodies[0] = m_Bodies[1] = nullptr;
}

PxTransform JointCore::Inverse(const PxTransform& t)
{
    // With a unit quaternion, p = q * x + t turns round into x = q' * p - q' * t, where q' is the
    // conjugate; hence the rotated negative offset.
    const PxQuat q = t.q.getConjugate();
    return PxTransform(q.rotate(PxVec3(-t.p.x, -t.p.y, -t.p.z)), q);
}

bool JointCore::SetActors(PxRigidActor* actor0, PxRigidActor* actor1)
{
    if ((actor0 == nullptr && actor1 == nullptr) || actor0 == actor1)
    {
        ErrorOnJoint("PxJoint::setActors: the actors must be two, or one and the world.");
        return false;
    }
    actors[0] = actor0;
    actors[1] = actor1;
    return true;
}

// A new frame needs no rebuild, since PrepareStep brings both frames into the constraint at each
// step. It is normalised here so that later products and inverses stay pure rotations.
void JointCore::SetFrame(int side, const PxTransform& pose)
{
    if (!Finite(pose))
    {
        ErrorOnJoint("PxJoint::setLocalPose: the pose is not valid.");
        return;
    }
    frames[side] = PxTransform(pose.p, Normalized(pose.q));
}

void JointCore::SetBreakForce(PxReal force, PxReal torque)
{
    // Written the negated way, the tests refuse NaN as well. Infinity passes, and no finite load
    // then breaks the joint.
    if (!(force >= 0) || !(torque >= 0))
    {
        ErrorOnJoint("PxJoint::setBreakForce: the limits must be zero or above.");
        return;
    }
    breakForce = force;
    breakTorque = torque;
}

void JointCore::SetFlag(PxConstraintFlag::Enum flag, bool value)
{
    if (value)
        m_Flags |= flag;
    else
        m_Flags.clear(flag);
}

void JointCore::SetScale(PxReal& slot, PxReal value, const char* what)
{
    // Zero is allowed: in the joint's rows the body then does not give way in that respect. The
    // slot is one of the joint's own scales, which the solver reads at the next step.
    if (!(value >= 0) || !std::isfinite(value))
    {
        ErrorOnJoint(what);
        return;
    }
    slot = value;
}

void JointCore::ForgetActor(const PxRigidActor* actor)
{
    for (int s = 0; s < 2; ++s)
        if (actors[s] == actor)
        {
            // The constraint still names the actor's body: it goes before the body does.
            Delete(m_Constraint);
            m_Constraint = nullptr;
            m_Bodies[0] = m_Bodies[1] = nullptr;
            actors[s] = nullptr;
        }
}

// On the world's side the stored frame is already a world pose; otherwise it is relative to the
// actor and moves with it.
PxTransform JointCore::WorldFrame(int side) const
{
    if (actors[side] == nullptr)
        return frames[side];
    return actors[side]->getGlobalPose().transform(frames[side]);
}

// The result is side 1 less side 0, in world axes. Both bodies are measured at the same point, the
// origin of frame 1, so two bodies turning together as one show no linear speed between them. A
// side without a dynamic body counts as at rest.
void JointCore::RelativeVelocity(PxVec3& linear, PxVec3& angular) const
{
    const PxVec3 point = WorldFrame(1).p;
    btVector3 v[2], w[2];
    for (int s = 0; s < 2; ++s)
    {
        const ActorCore* core = actors[s] != nullptr ? &CoreOfRigid(*actors[s]) : nullptr;
        if (core == nullptr || !core->dynamic)
        {
            v[s] = w[s] = btVector3(0, 0, 0);
            continue;
        }
        v[s] = core->body->getVelocityInLocalPoint(ToBt(point) - core->body->getCenterOfMassPosition());
        w[s] = core->body->getAngularVelocity();
    }
    linear = FromBt(v[1] - v[0]);
    angular = FromBt(w[1] - w[0]);
}

// Bullet's body origin is the centre of mass, so the actor's frame is expressed anew from there;
// BulletAxes turns it for a constraint whose main axis differs, such as the hinge. The world's
// side needs no such change, because m_WorldBody is made with the identity pose.
btTransform JointCore::BulletFrame(int side) const
{
    const ActorCore* core = actors[side] != nullptr ? &CoreOfRigid(*actors[side]) : nullptr;
    const btTransform local = ToBt(frames[side]) * BulletAxes();
    return core != nullptr ? core->MassFrame().inverse() * local : local;
}

// Puts the joint into the world for one step and tells whether it did. FinishStep takes
// m_Constraint out again, so it may follow only a true result. Settings and frames are read anew
// here, which is why the setters need not touch the constraint.
bool JointCore::PrepareStep(Scene& scene, PxReal stepLength)
{
    if (m_Flags.isSet(PxConstraintFlag::eBROKEN))
        return false;
    ActorCore* cores[2] = {CoreOrNull(actors[0]), CoreOrNull(actors[1])};
    if (cores[0] == nullptr && cores[1] == nullptr)
        return false;
    // An actor outside this scene leaves the joint idle, not broken: a later step that finds its
    // actors in the scene takes it up.
    for (int s = 0; s < 2; ++s)
        if (cores[s] != nullptr && cores[s]->scene != &scene)
            return false;
    // Between two sides that no impulse can move there is nothing to solve.
    if (!IsDynamicMover(cores[0]) && !IsDynamicMover(cores[1]))
        return false;
    btRigidBody* bodies[2];
    // Each joint has a world body of its own: Bullet's shared one would keep constraint references allocated
    // by whichever kit stepped last.
    if (m_WorldBody == nullptr && (cores[0] == nullptr || cores[1] == nullptr))
        m_WorldBody = New<btRigidBody>(btScalar(0), nullptr, nullptr);
    for (int s = 0; s < 2; ++s)
        bodies[s] = cores[s] != nullptr ? cores[s]->body : m_WorldBody;
    // A Bullet constraint holds references to its two bodies, which cannot be changed once it is
    // made, so other bodies mean a new constraint. Without such a reason the old one is kept from
    // step to step.
    if (m_Constraint != nullptr && (m_Bodies[0] != bodies[0] || m_Bodies[1] != bodies[1] || WantsRebuild()))
    {
        Delete(m_Constraint);
        m_Constraint = nullptr;
    }
    const btTransform frameA = BulletFrame(0), frameB = BulletFrame(1);
    if (m_Constraint == nullptr)
    {
        m_Constraint = Build(*bodies[0], *bodies[1], frameA, frameB);
        if (m_Constraint == nullptr)
            return false;
        // JointSolver finds the joint's scales, threshold and flags through this pointer.
        m_Constraint->setUserConstraintPtr(this);
        m_Bodies[0] = bodies[0];
        m_Bodies[1] = bodies[1];
    }
    else
        SetBulletFrames(*m_Constraint, frameA, frameB);
    Configure(*m_Constraint, stepLength);
    // Bullet does not solve a sleeping island. Without the clearing, FinishStep would then read
    // the forces of an earlier step again.
    m_Feedback.m_appliedForceBodyA.setZero();
    m_Feedback.m_appliedTorqueBodyA.setZero();
    m_Feedback.m_appliedForceBodyB.setZero();
    m_Feedback.m_appliedTorqueBodyB.setZero();
    m_Constraint->setJointFeedback(&m_Feedback);
    m_Constraint->enableFeedback(true);
    const bool collide = m_Flags.isSet(PxConstraintFlag::eCOLLISION_ENABLED);
    if (!collide && cores[0] != nullptr && cores[1] != nullptr)
    {
        // A pair that touched before collision was switched off keeps its contacts until its algorithm goes.
        btBroadphaseProxy* pa = bodies[0]->getBroadphaseHandle();
        btBroadphaseProxy* pb = bodies[1]->getBroadphaseHandle();
        btOverlappingPairCache* pairs = scene.World().getPairCache();
        // A body that is not in the broadphase has no handle, and without handles there is no pair
        // to look up. Cleaning the pair deletes its algorithm, and the old contact points go with
        // it.
        if (pa != nullptr && pb != nullptr)
            if (btBroadphasePair* pair = pairs->findPair(pa, pb))
                if (pair->m_algorithm != nullptr)
                    pairs->cleanOverlappingPair(*pair, scene.World().getDispatcher());
    }
    // The second argument switches collision off between the linked bodies. It matters only with
    // two actors, as the joint's world body is not added to the scene here.
    scene.World().addConstraint(m_Constraint, !collide && cores[0] != nullptr && cores[1] != nullptr);
    return true;
}

// The constraint leaves the world but stays allocated for the next step. The result is true only
// when the joint broke in this step and its reporting flag is set.
bool JointCore::FinishStep(Scene& scene, PxReal stepLength)
{
    (void)stepLength;
    scene.World().removeConstraint(m_Constraint);
    const btVector3 force = m_Feedback.m_appliedForceBodyA;
    // Bullet measures the torque about body A's centre of mass; the joint's is about its own point.
    const btRigidBody& a = m_Constraint->getRigidBodyA();
    const btVector3 point = a.getCenterOfMassTransform() * BulletFrame(0).getOrigin();
    // With an arm of (1, 0, 0) and a force of (0, 10, 0), the force alone gives (0, 0, 10) about
    // the centre of mass. Taking that off leaves the torque at the joint itself, so a plain pull
    // far from the centre is not taken for a twist.
    const btVector3 torque = m_Feedback.m_appliedTorqueBodyA - (point - a.getCenterOfMassPosition()).cross(force);
    m_Force = FromBt(force);
    m_Torque = FromBt(torque);
    // Both must hold for the joint to last, and a load equal to its limit still does. A NaN load
    // fails the comparison and breaks the joint. AfterStep, where projection runs, is passed over
    // for a joint that has just broken.
    if (force.length() <= breakForce && torque.length() <= breakTorque)
    {
        AfterStep();
        return false;
    }
    // PrepareStep tests this flag and turns the joint away from the next step on.
    m_Flags |= PxConstraintFlag::eBROKEN;
    return m_Flags.isSet(PxConstraintFlag::eREPORTING);
}

namespace
{
// The joint interface over the shared core.
template <class Interface> class Joint : public Interface, public JointCore
{
public:
    explicit Joint(PxU32 jointType) : JointCore(jointType) {}
    PxJoint& Owner() override { return *this; }
    // Destruction unlinks the joint and deletes its constraint, so no pointer to the joint may be
    // used after this call.
    void release() override { Delete(this); }
    PxU32 getConcreteType() const override { return type; }
    void setActors(PxRigidActor* actor0, PxRigidActor* actor1) override
    {
        if (SetActors(actor0, actor1))
            DropConstraint();
    }
    void getActors(PxRigidActor*& actor0, PxRigidActor*& actor1) const override
    {
        actor0 = actors[0];
        actor1 = actors[1];
    }
    void setLocalPose(PxJointActorIndex::Enum actor, const PxTransform& pose) override
    {
        SetFrame(actor == PxJointActorIndex::eACTOR1 ? 1 : 0, pose);
    }
    PxTransform getLocalPose(PxJointActorIndex::Enum actor) const override
    {
        return frames[actor == PxJointActorIndex::eACTOR1 ? 1 : 0];
    }
    void setBreakForce(PxReal force, PxReal torque) override { SetBreakForce(force, torque); }
    void getBreakForce(PxReal& force, PxReal& torque) const override
    {
        force = breakForce;
        torque = breakTorque;
    }
    void setConstraintFlag(PxConstraintFlag::Enum flag, bool value) override { SetFlag(flag, value); }
    PxConstraintFlags getConstraintFlags() const override { return getFlags(); }
    void setInvMassScale0(PxReal scale) override
    {
        SetScale(invMassScale[0], scale, "PxJoint::setInvMassScale0: the scale must be finite and not negative.");
    }
    PxReal getInvMassScale0() const override { return invMassScale[0]; }
    void setInvInertiaScale0(PxReal scale) override
    {
        SetScale(invInertiaScale[0], scale, "PxJoint::setInvInertiaScale0: the scale must be finite and not negative.");
    }
    PxReal getInvInertiaScale0() const override { return invInertiaScale[0]; }
    void setInvMassScale1(PxReal scale) override
    {
        SetScale(invMassScale[1], scale, "PxJoint::setInvMassScale1: the scale must be finite and not negative.");
    }
    PxReal getInvMassScale1() const override { return invMassScale[1]; }
    void setInvInertiaScale1(PxReal scale) override
    {
        SetScale(invInertiaScale[1], scale, "PxJoint::setInvInertiaScale1: the scale must be finite and not negative.");
    }
    PxReal getInvInertiaScale1() const override { return invInertiaScale[1]; }
    // The constraint is the joint object itself, seen through another base, so it lives and dies
    // with the joint. The cast is needed because this const getter hands out a pointer that is not
    // const.
    PxConstraint* getConstraint() const override { return const_cast<Joint*>(this); }
};

template <class T>
T* CreateJoint(PxRigidActor* actor0, const PxTransform& frame0, PxRigidActor* actor1, const PxTransform& frame1,
               const char* name)
{
    // Everything is checked before the joint exists, so a refusal leaves nothing to clean up and
    // the SetFrame calls below are given valid frames. At least one side must be an actor; a null
    // on the other side means the world.
    if ((actor0 == nullptr && actor1 == nullptr) || actor0 == actor1 || !Finite(frame0) || !Finite(frame1))
    {
        ReportError(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, name);
        return nullptr;
    }
    T* joint = New<T>();
    if (joint == nullptr)
        return nullptr;
    joint->actors[0] = actor0;
    joint->actors[1] = actor1;
    joint->SetFrame(0, frame0);
    joint->SetFrame(1, frame1);
    return joint;
}

// A bouncing limit keeps its restitution only for approach speeds from the threshold up, and never gains.
btScalar BounceAt(const PxJointLimitParameters& limit, PxReal speed)
{
    // With a restitution of 0.5 and a threshold of 2, a speed of -3 gives 0.5 and a speed of 1
    // gives 0. The sign does not count, so one threshold serves both ends of a linear limit.
    if (!(limit.restitution > 0) || !(std::fabs(speed) >= limit.bounceThreshold))
        return 0;
    return std::min(limit.restitution, 1.0f);
}

// ---- rows of the layer's own after a Bullet constraint's

// A body's velocities at the end of the step with this step's forces alone.
btVector3 PredictedAngular(const btRigidBody& body, btScalar h)
{
    return body.getAngularVelocity() + body.getInvInertiaTensorWorld() * body.getTotalTorque() * h;
}

btVector3 PredictedAt(const btRigidBody& body, const btVector3& arm, btScalar h)
{
    // Bullet keeps a step's forces apart from the body's velocity until the solve, so a row that
    // reckons with the speed at the step's end has to add them itself. A body at rest under a
    // gravity of 9.81 moves at 0.1635 after a step of 1/60.
    const btVector3 linear = body.getLinearVelocity() + body.getTotalForce() * (body.getInvMass() * h);
    return linear + PredictedAngular(body, h).cross(arm);
}

bool LimitIsSoft(const PxJointLimitParameters& limit)
{
    // One value above zero is enough to make the limit a spring, and AddLimit then takes no notice
    // of restitution or contact distance.
    return limit.stiffness > 0 || limit.damping > 0;
}

// Rows along directions, angular or linear at one point; a positive impulse moves side 1 along the direction
// against side 0. A hard row keeps the rate along it at most at its bound; a fixed one applies its impulse;
// an equal one holds the rate at its bound. Made while Bullet counts the constraint's rows, written after its
// own.
class LayerRows
{
public:
    // Starts a new list for one step. The bodies are held by pointer and read again in Write, so
    // they have to stay in place between the two calls. Linear rows act at this point on both
    // bodies.
    void Begin(const btRigidBody& a, const btRigidBody& b, const btVector3& point, btScalar stepLength)
    {
        m_A = &a;
        m_B = &b;
        m_Point = point;
        m_StepLength = stepLength;
        m_Count = 0;
    }
    int Count() const { return m_Count; }

    // A limit that side 1 passes by moving along the direction, already passed by the excess (below zero
    // while short of it). A hard limit keeps the step from ending past it and bounces from its threshold
    // speed up; it acts from within its contact distance of the limit (a negative distance: from anywhere),
    // so that farther off the joint may pass it within a step and is pulled back in the next. A soft one only
    // pulls back once passed, as an implicit spring over the step.
    void AddLimit(const btVector3& direction, bool linear, btScalar excess, const PxJointLimitParameters& limit)
    {
        if (m_Count >= kCapacity)
            return;
        const btScalar h = m_StepLength;
        const btScalar rate = Rate(direction, linear);
        // The bound lets side 1 just reach the limit within the step. With h = 0.1, a joint that
        // is 0.1 short of it may move at up to 1, and one that is 0.05 past it has to come back at
        // 0.5 or faster.
        Row row{direction, linear, kAtMost, -excess / h};
        if (LimitIsSoft(limit))
        {
            if (excess <= 0)
                return;
            const btScalar k = limit.stiffness, c = limit.damping;
            // The spring is taken at the step's end: the impulse J solves J = h * (-k * (excess +
            // h * v) - c * v) with v = rate + inverse mass * J, which keeps stiff springs from
            // overshooting. With k = 100, c = 0, h = 0.1, excess 0.1, rate 0 and inverse mass 1, J
            // = -1 / 2 = -0.5.
            const btScalar impulse =
                h * (-k * (excess + h * rate) - c * rate) / (1 + h * InverseMass(direction, linear) * (h * k + c));
            row.kind = kFixed;
            // For a joint that is already returning fast the formula gives an impulse outwards.
            // The limit may only pull back, so it is cut at zero.
            row.value = std::min<btScalar>(impulse, 0);
        }
        else
        {
            if (limit.contactDistance >= 0 && excess < -limit.contactDistance)
                return;
            // A bounce needs the joint to reach the limit within this step, at the threshold speed
            // or more. At a rate of 3 and a restitution of 0.5 the bound becomes -1.5; the lower
            // of the two bounds is kept, so that a deep excess still pulls back harder.
            if (limit.restitution > 0 && excess + h * rate >= 0 && rate >= limit.bounceThreshold)
                row.value = std::min(row.value, -std::min<btScalar>(limit.restitution, 1) * rate);
        }
        m_Rows[m_Count++] = row;
    }

    // A drive: the force of a spring towards the error's end and of a damper towards the target rate, taken
    // at the step's end, within the force limit.
    void AddDrive(const btVector3& direction, bool linear, btScalar error, btScalar targetRate,
                  const PxD6JointDrive& drive)
    {
        if ((drive.stiffness <= 0 && drive.damping <= 0) || m_Count >= kCapacity)
            return;
        const btScalar inverseMass = InverseMass(direction, linear);
        // Where neither side gives way an impulse would do nothing, and an acceleration drive
        // would divide by almost zero.
        if (inverseMass < SIMD_EPSILON)
            return;
        btScalar k = drive.stiffness, c = drive.damping;
        // With an inverse mass of 0.5 along the row, a stiffness of 100 becomes 200 and the
        // acceleration per unit of error stays 100.
        if (drive.flags.isSet(PxD6JointDriveFlag::eACCELERATION))
        {
            // An acceleration drive acts alike whatever the bodies' mass along the row.
            k /= inverseMass;
            c /= inverseMass;
        }
        const btScalar h = m_StepLength;
        const btScalar rate = Rate(direction, linear);
        // The drive's limit is a force while the row carries an impulse: 600 over a step of 1/60
        // allows 10 either way.
        const btScalar limit = std::min(drive.forceLimit, kLargest) * h;
        // The same implicit step as for a soft limit, with the spring pulling towards the error's
        // end and the damper measured against the target rate. The impulse is settled here and
        // does not react to what the other rows do during the solve.
        btScalar impulse = h * (k * (error - h * rate) + c * (targetRate - rate)) / (1 + h * inverseMass * (h * k + c));
        impulse = std::clamp(impulse, -limit, limit);
        m_Rows[m_Count++] = Row{direction, linear, kFixed, impulse};
    }

    // A locked angle: back to zero within the step.
    void AddLock(const btVector3& direction, btScalar error)
    {
        // An error of 0.02 over a step of 0.02 asks for a rate of -1. Unlike a limit, an equal row
        // pushes both ways, and being open on both sides it can take part in Orthogonalize.
        if (m_Count < kCapacity)
            m_Rows[m_Count++] = Row{direction, false, kEqual, -error / m_StepLength};
    }

    // Side 0 gets the direction with a minus sign and side 1 with a plus, so the row measures side
    // 1's rate less side 0's, just as Rate does. A linear row also carries each body's arm to the
    // point; an angular one has no linear part.
    void Write(btTypedConstraint::btConstraintInfo2& info, int firstRow) const
    {
        const btVector3 armA = m_Point - m_A->getCenterOfMassPosition();
        const btVector3 armB = m_Point - m_B->getCenterOfMassPosition();
        for (int r = 0; r < m_Count; ++r)
        {
            const Row& row = m_Rows[r];
            const int at = (firstRow + r) * info.rowskip;
            const btVector3& n = row.direction;
            const btVector3 angularA = row.linear ? armA.cross(n) : n;
            const btVector3 angularB = row.linear ? armB.cross(n) : n;
            for (int k = 0; k < 3; ++k)
            {
                info.m_J1linearAxis[at + k] = row.linear ? -n[k] : 0;
                info.m_J1angularAxis[at + k] = -angularA[k];
                if (info.m_J2linearAxis != nullptr)
                    info.m_J2linearAxis[at + k] = row.linear ? n[k] : 0;
                info.m_J2angularAxis[at + k] = angularB[k];
            }
            if (row.kind == kFixed)
            {
                info.m_constraintError[at] = 0;
                // Equal limits force the summed impulse to this value whatever speeds the solver
                // sees, so the right side has no say in it.
                info.m_lowerLimit[at] = info.m_upperLimit[at] = row.value;
            }
            else
            {
                // With impulses from zero downwards the row can only move side 1 back against the
                // direction, which makes its value an upper bound. Opening the upper limit as well
                // turns it into an equality.
                info.m_constraintError[at] = row.value;
                info.m_lowerLimit[at] = -SIMD_INFINITY;
                info.m_upperLimit[at] = row.kind == kEqual ? SIMD_INFINITY : 0;
            }
            // Bullet presets its global softness here. These rows are hard or have their spring
            // worked out already, and any softness would also keep the locks out of Orthogonalize.
            info.cfm[at] = 0;
        }
    }

    // Rows are made from the speeds expected at the step's end before any joint or contact acts,
    // so a limit sees the approach that this step's forces are about to cause.
    btScalar Rate(const btVector3& direction, bool linear) const
    {
        const btScalar h = m_StepLength;
        if (!linear)
            return direction.dot(PredictedAngular(*m_B, h) - PredictedAngular(*m_A, h));
        return direction.dot(PredictedAt(*m_B, m_Point - m_B->getCenterOfMassPosition(), h) -
                             PredictedAt(*m_A, m_Point - m_A->getCenterOfMassPosition(), h));
    }

    // The speed between the two sides that a unit impulse along the direction gives. An arm across
    // the direction lets the bodies turn as well, so a point off their centres of mass gives way
    // more easily than the centres do.
    btScalar InverseMass(const btVector3& direction, bool linear) const
    {
        if (!linear)
            return (m_A->getInvInertiaTensorWorld() * direction).dot(direction) +
                   (m_B->getInvInertiaTensorWorld() * direction).dot(direction);
        const btVector3 a = (m_Point - m_A->getCenterOfMassPosition()).cross(direction);
        const btVector3 b = (m_Point - m_B->getCenterOfMassPosition()).cross(direction);
        return m_A->getInvMass() + m_B->getInvMass() + (m_A->getInvInertiaTensorWorld() * a).dot(a) +
               (m_B->getInvInertiaTensorWorld() * b).dot(b);
    }

private:
    enum RowKind
    {
        kAtMost,
        kFixed,
        kEqual
    };
    struct Row
    {
        btVector3 direction;
        bool linear;
        RowKind kind;
        btScalar value;
    };
    // A six-axis joint fills at most nine: three for a limited twist with its drive, one for each
    // swing, one for the cone and three for the linear drives. The Add methods silently leave out
    // a row that finds the list full.
    static constexpr int kCapacity = 16;

    const btRigidBody* m_A = nullptr;
    const btRigidBody* m_B = nullptr;
    btVector3 m_Point;
    btScalar m_StepLength = 1.0f / 60.0f;
    int m_Count = 0;
    Row m_Rows[kCapacity];
};

// ---- fixed

class FixedJoint final : public Joint<PxFixedJoint>
{
public:
    FixedJoint() : Joint(PxJointConcreteType::eFIXED) {}

protected:
    btTypedConstraint* Build(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                             const btTransform& frameB) override
    {
        return New<btFixedConstraint>(a, b, frameA, frameB);
    }
    void SetBulletFrames(btTypedConstraint& constraint, const btTransform& frameA, const btTransform& frameB) override
    {
        static_cast<btFixedConstraint&>(constraint).setFrames(frameA, frameB);
    }
    // A fixed joint has no settings of its own, so nothing but the frames is brought up to date
    // between steps.
    void Configure(btTypedConstraint&, PxReal) override {}
};

// ---- revolute: Bullet's hinge with its own limit off; the limit is rows of the layer's, which bounce and act
// from their contact distance (the hinge's limit has softness, bias and relaxation but no restitution, and acts
// only once passed)

class RevoluteConstraint final : public btHingeConstraint
{
public:
    RevoluteConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB)
        : btHingeConstraint(a, b, frameA, frameB, false)
    {
    }
    // Before each step: the limit when it is on, the joint's angle and its axis in the world.
    void SetLimit(const PxJointAngularLimitPair* limit, btScalar angle, const btVector3& axis, btScalar stepLength)
    {
        // The limit is copied, so the constraint does not depend on the caller's pointer
        // afterwards; a null switches the limit off.
        m_Limited = limit != nullptr;
        if (m_Limited)
            m_Limit = *limit;
        m_Angle = angle;
        m_Axis = axis;
        m_StepLength = stepLength;
    }
    void getInfo1(btConstraintInfo1* info) override
    {
        btHingeConstraint::getInfo1(info);
        m_BulletRows = info->m_numConstraintRows;
        // The rows are made here and not in getInfo2 because Bullet asks for their number first
        // and reserves the space by it. The limit's rows are angular, so the point given to Begin
        // has no effect on them.
        m_Rows.Begin(m_rbA, m_rbB, m_rbB.getCenterOfMassPosition(), m_StepLength);
        if (m_Limited)
        {
            // Each end is a limit that is passed in its own direction. At an angle of 1 between
            // ends of -0.8 and 0.8 the excess is 0.2 at the upper end and -1.8 at the lower, so
            // only the upper one is passed.
            m_Rows.AddLimit(m_Axis, false, m_Angle - m_Limit.upper, m_Limit);
            m_Rows.AddLimit(-m_Axis, false, m_Limit.lower - m_Angle, m_Limit);
        }
        info->m_numConstraintRows += m_Rows.Count();
    }
    void getInfo2(btConstraintInfo2* info) override
    {
        btHingeConstraint::getInfo2(info);
        // m_BulletRows was taken before the layer's rows were added to the count, so it is the
        // place right after the hinge's own rows.
        m_Rows.Write(*info, m_BulletRows);
    }

private:
    PxJointAngularLimitPair m_Limit;
    bool m_Limited = false;
    btScalar m_Angle = 0;
    btVector3 m_Axis = btVector3(1, 0, 0);
    btScalar m_StepLength = 1.0f / 60.0f;
    int m_BulletRows = 0;
    LayerRows m_Rows;
};

class RevoluteJoint final : public Joint<PxRevoluteJoint>
{
public:
    RevoluteJoint() : Joint(PxJointConcreteType::eREVOLUTE) {}

    PxReal getAngle() const override { return TwistAngle(RelativeFrame().q); }
    PxReal getVelocity() const override
    {
        PxVec3 linear, angular;
        RelativeVelocity(linear, angular);
        // The turning of side 1 against side 0 is read along frame 0's x axis, the axis about
        // which getAngle reads the twist.
        return angular.dot(WorldFrame(0).q.rotate(PxVec3(1, 0, 0)));
    }
    void setLimit(const PxJointAngularLimitPair& limit) override
    {
        // An interval of a single angle is allowed; a reversed or infinite one is not. The stored
        // value reaches the constraint through Configure at the next step.
        if (!std::isfinite(limit.lower) || !std::isfinite(limit.upper) || limit.lower > limit.upper ||
            !(limit.restitution >= 0) || !(limit.bounceThreshold >= 0))
        {
            ErrorOnJoint("PxRevoluteJoint::setLimit: the limit is not valid.");
            return;
        }
        m_Limit = limit;
    }
    PxJointAngularLimitPair getLimit() const override { return m_Limit; }
    void setDriveVelocity(PxReal velocity) override
    {
        if (!std::isfinite(velocity))
        {
            ErrorOnJoint("PxRevoluteJoint::setDriveVelocity: the velocity is not finite.");
            return;
        }
        m_DriveVelocity = velocity;
    }
    PxReal getDriveVelocity() const override { return m_DriveVelocity; }
    void setDriveForceLimit(PxReal limit) override
    {
        if (!(limit >= 0))
        {
            ErrorOnJoint("PxRevoluteJoint::setDriveForceLimit: the limit must be zero or above.");
            return;
        }
        m_DriveForceLimit = limit;
    }
    PxReal getDriveForceLimit() const override { return m_DriveForceLimit; }
    void setRevoluteJointFlag(PxRevoluteJointFlag::Enum flag, bool value) override
    {
        if (value)
            m_Flags |= flag;
        else
            m_Flags.clear(flag);
    }
    PxRevoluteJointFlags getRevoluteJointFlags() const override { return m_Flags; }

protected:
    btTransform BulletAxes() const override { return RotationY90(); }

    btTypedConstraint* Build(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                             const btTransform& frameB) override
    {
        return New<RevoluteConstraint>(a, b, frameA, frameB);
    }
    void SetBulletFrames(btTypedConstraint& constraint, const btTransform& frameA, const btTransform& frameB) override
    {
        static_cast<RevoluteConstraint&>(constraint).setFrames(frameA, frameB);
    }
    void Configure(btTypedConstraint& constraint, PxReal stepLength) override
    {
        const bool limited = m_Flags.isSet(PxRevoluteJointFlag::eLIMIT_ENABLED);
        bool drive = m_Flags.isSet(PxRevoluteJointFlag::eDRIVE_ENABLED);
        // Taken from the actors' motion before the step. With a drive velocity of 5, a
        // free-spinning joint at a speed of 6 gets no motor in this step and one at 4 does; with a
        // drive velocity of 0 any motion switches the motor off.
        const PxReal speed = getVelocity();
        // A free-spinning drive only speeds the joint up; it never brakes it.
        if (drive && m_Flags.isSet(PxRevoluteJointFlag::eDRIVE_FREESPIN) &&
            ((m_DriveVelocity >= 0 && speed > m_DriveVelocity) || (m_DriveVelocity <= 0 && speed < m_DriveVelocity)))
            drive = false;
        auto& hinge = static_cast<RevoluteConstraint&>(constraint);
        // A lower end above the upper one tells Bullet's hinge that it has no limit. The call
        // after it, with a capital S, is the layer's own and sets the limit that becomes rows.
        hinge.setLimit(1, -1);
        hinge.SetLimit(limited ? &m_Limit : nullptr, getAngle(), ToBt(WorldFrame(1).q.rotate(PxVec3(1, 0, 0))),
                       stepLength);
        // The hinge's angle runs opposite to the kit's.
        hinge.enableAngularMotor(drive, -m_DriveVelocity, std::min(m_DriveForceLimit, kLargest) * stepLength);
    }

private:
    PxJointAngularLimitPair m_Limit = PxJointAngularLimitPair(-SIMD_HALF_PI, SIMD_HALF_PI);
    PxReal m_DriveVelocity = 0;
    PxReal m_DriveForceLimit = kLargest;
    // Hides JointCore's member of the same name, which holds the constraint flags. Within this
    // class m_Flags means the revolute flags; the others are reached through SetFlag and
    // getConstraintFlags.
    PxRevoluteJointFlags m_Flags;
};

// ---- six-axis: Bullet's six-axis constraint keeps the linear axes (locked, limited with its stops and bounce,
// or free, with a spring past a soft limit); the angular locks and limits and every drive are rows of the
// layer's own, read from the joint's rotation as a swing after a twist, which Bullet's Euler angles are not.

// A rotation of frame 1 in frame 0 read as a swing (about an axis in the y-z plane) after a twist about x.
struct SwingTwist
{
    btScalar twist = 0;
    // The swing's rotation vector.
    btScalar swingY = 0, swingZ = 0;
};

// The rotation is taken apart as q = swing * twist. Negating q leaves the rotation as it is but
// keeps w at zero or above, so that the twist stays within half a turn either way.
SwingTwist ReadSwingTwist(btQuaternion q)
{
    if (q.w() < 0)
        q = -q;
    SwingTwist result;
    // n is the cosine of half the swing. It goes to zero when frame 1's x axis points opposite to
    // frame 0's, where x and w carry no twist to be read.
    const btScalar n = std::sqrt(q.x() * q.x() + q.w() * q.w());
    if (n < SIMD_EPSILON)
    {
        // Swung half round: any twist will do.
        result.swingY = SIMD_PI * q.y();
        result.swingZ = SIMD_PI * q.z();
        return result;
    }
    result.twist = 2 * std::atan2(q.x(), q.w());
    // The y and z parts of q times the inverse twist; the x part cancels out. For a quarter turn
    // about z, q is (0, 0, 0.7071, 0.7071): n and sz are 0.7071, the angle is 2 * atan2(0.7071,
    // 0.7071) and swingZ becomes 1.5708.
    const btScalar sy = (q.w() * q.y() - q.x() * q.z()) / n;
    const btScalar sz = (q.w() * q.z() + q.x() * q.y()) / n;
    const btScalar sine = std::sqrt(sy * sy + sz * sz);
    if (sine > SIMD_EPSILON)
    {
        const btScalar angle = 2 * std::atan2(sine, n);
        result.swingY = sy / sine * angle;
        result.swingZ = sz / sine * angle;
    }
    return result;
}

// The inverse of ReadSwingTwist, so the swing has to stand on the left, as it did when the
// rotation was taken apart. A swing near zero has no axis to divide out, and the twist alone is
// returned.
btQuaternion MakeSwingTwist(const SwingTwist& parts)
{
    const btQuaternion twist(btVector3(1, 0, 0), parts.twist);
    const btScalar angle = std::sqrt(parts.swingY * parts.swingY + parts.swingZ * parts.swingZ);
    if (angle < SIMD_EPSILON)
        return twist;
    return btQuaternion(btVector3(0, parts.swingY / angle, parts.swingZ / angle), angle) * twist;
}

// The rotation vector of a rotation, the short way round.
btVector3 RotationVector(btQuaternion q)
{
    if (q.w() < 0)
        q = -q;
    const btVector3 v(q.x(), q.y(), q.z());
    const btScalar sine = v.length();
    // For a tiny angle the sine of its half is nearly the half itself, so twice v is the rotation
    // vector and a division by almost zero is avoided.
    if (sine < SIMD_EPSILON)
        return v * 2;
    return v * (2 * std::atan2(sine, q.w()) / sine);
}

// The point of the ellipse with half axes a and b on the ray through (y, z), as a share of (y, z): below 1
// when the point is outside.
btScalar ConeShare(btScalar y, btScalar z, btScalar a, btScalar b)
{
    // With half axes 0.5 and 1 and the point (1, 0), f is 4 and the share 0.5, which brings y back
    // to 0.5 on the edge. Neither half axis may be zero, which setSwingLimit sees to for its
    // angles.
    const btScalar f = (y / a) * (y / a) + (z / b) * (z / b);
    return f > 1 ? 1 / std::sqrt(f) : 1;
}

// This overload gives a reference, through which AfterStep writes the allowed position axis by
// axis.
PxReal& Part(PxVec3& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

PxReal Part(const PxVec3& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

bool ValidLimitParameters(const PxJointLimitParameters& limit)
{
    // Infinity passes for the restitution, which is capped at 1 where it is used, for the bounce
    // threshold, which then lets nothing bounce, and for the contact distance, which then means
    // from anywhere. Stiffness and damping enter products and quotients and have to be finite.
    return limit.restitution >= 0 && limit.bounceThreshold >= 0 && limit.stiffness >= 0 && limit.damping >= 0 &&
           std::isfinite(limit.stiffness) && std::isfinite(limit.damping) && !std::isnan(limit.contactDistance);
}

class D6Joint;

class SixAxisConstraint final : public btGeneric6DofSpring2Constraint
{
public:
    // The constraint keeps a reference to the joint and reads its limits and drives when Bullet
    // asks for the rows. The joint owns the constraint, so the reference holds whenever rows are
    // made.
    SixAxisConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB,
                      const D6Joint& joint)
        : btGeneric6DofSpring2Constraint(a, b, frameA, frameB, RO_XYZ), m_Joint(joint)
    {
    }
    void SetStepLength(btScalar stepLength) { m_StepLength = stepLength; }
    void getInfo1(btConstraintInfo1* info) override;
    void getInfo2(btConstraintInfo2* info) override;

private:
    void AddRows();

    const D6Joint& m_Joint;
    btScalar m_StepLength = 1.0f / 60.0f;
    int m_BulletRows = 0;
    LayerRows m_Rows;
};

class D6Joint final : public Joint<PxD6Joint>
{
public:
    D6Joint() : Joint(PxJointConcreteType::eD6)
    {
        // A new six-axis joint has all its axes locked and so holds like a fixed one until
        // setMotion opens some of them.
        for (PxD6Motion::Enum& motion : m_Motions)
            motion = PxD6Motion::eLOCKED;
    }

    void setMotion(PxD6Axis::Enum axis, PxD6Motion::Enum motion) override
    {
        // The axis is used as an index into m_Motions, where 0 to 2 are the linear axes, 3 is the
        // twist and 4 and 5 are the swings.
        if (int(axis) < 0 || int(axis) > 5 || int(motion) < 0 || int(motion) > 2)
        {
            ErrorOnJoint("PxD6Joint::setMotion: no such axis or motion.");
            return;
        }
        m_Motions[axis] = motion;
    }
    PxD6Motion::Enum getMotion(PxD6Axis::Enum axis) const override
    {
        return int(axis) >= 0 && int(axis) <= 5 ? m_Motions[axis] : PxD6Motion::eLOCKED;
    }
    PxReal getTwist() const override { return TwistAngle(RelativeFrame().q); }
    PxReal getSwingYAngle() const override { return Parts().swingY; }
    PxReal getSwingZAngle() const override { return Parts().swingZ; }
    void setLinearLimit(const PxJointLinearLimit& limit) override
    {
        // An infinite value is let through, as Configure and AfterStep cut it to kLargest before
        // they use it.
        if (!(limit.value >= 0) || !ValidLimitParameters(limit))
        {
            ErrorOnJoint("PxD6Joint::setLinearLimit: the limit is not valid.");
            return;
        }
        linearLimit = limit;
    }
    PxJointLinearLimit getLinearLimit() const override { return linearLimit; }
    void setTwistLimit(const PxJointAngularLimitPair& limit) override
    {
        if (!std::isfinite(limit.lower) || !std::isfinite(limit.upper) || limit.lower > limit.upper ||
            !ValidLimitParameters(limit))
        {
            ErrorOnJoint("PxD6Joint::setTwistLimit: the limit is not valid.");
            return;
        }
        twistLimit = limit;
    }
    PxJointAngularLimitPair getTwistLimit() const override { return twistLimit; }
    void setSwingLimit(const PxJointLimitCone& limit) override
    {
        // Both angles have to lie strictly between zero and pi, because the cone's rows and
        // ConeShare divide by them. Written the negated way, the tests refuse NaN too.
        if (!(limit.yAngle > 0) || !(limit.zAngle > 0) || !(limit.yAngle < SIMD_PI) || !(limit.zAngle < SIMD_PI) ||
            !ValidLimitParameters(limit))
        {
            ErrorOnJoint("PxD6Joint::setSwingLimit: the limit is not valid.");
            return;
        }
        swingLimit = limit;
    }
    PxJointLimitCone getSwingLimit() const override { return swingLimit; }
    void setDrive(PxD6Drive::Enum index, const PxD6JointDrive& drive) override
    {
        if (int(index) < 0 || int(index) > 5)
        {
            ErrorOnJoint("PxD6Joint::setDrive: no such drive.");
            return;
        }
        // The force limit may be infinite, since AddDrive cuts it to the largest float. An
        // infinite stiffness or damping would turn the quotient there into NaN.
        if (!(drive.stiffness >= 0) || !(drive.damping >= 0) || !(drive.forceLimit >= 0) ||
            !std::isfinite(drive.stiffness) || !std::isfinite(drive.damping))
        {
            ErrorOnJoint("PxD6Joint::setDrive: the drive is not valid.");
            return;
        }
        drives[index] = drive;
    }
    PxD6JointDrive getDrive(PxD6Drive::Enum index) const override
    {
        return int(index) >= 0 && int(index) <= 5 ? drives[index] : PxD6JointDrive();
    }
    void setDrivePosition(const PxTransform& pose) override
    {
        if (!Finite(pose))
        {
            ErrorOnJoint("PxD6Joint::setDrivePosition: the pose is not valid.");
            return;
        }
        drivePose = PxTransform(pose.p, Normalized(pose.q));
    }
    PxTransform getDrivePosition() const override { return drivePose; }
    void setDriveVelocity(const PxVec3& linear, const PxVec3& angular) override
    {
        if (!std::isfinite(linear.x) || !std::isfinite(linear.y) || !std::isfinite(linear.z) ||
            !std::isfinite(angular.x) || !std::isfinite(angular.y) || !std::isfinite(angular.z))
        {
            ErrorOnJoint("PxD6Joint::setDriveVelocity: the velocity is not finite.");
            return;
        }
        driveLinear = linear;
        driveAngular = angular;
    }
    void getDriveVelocity(PxVec3& linear, PxVec3& angular) const override
    {
        linear = driveLinear;
        angular = driveAngular;
    }
    void setProjectionLinearTolerance(PxReal tolerance) override
    {
        if (!(tolerance >= 0))
        {
            ErrorOnJoint("PxD6Joint::setProjectionLinearTolerance: the tolerance must be zero or above.");
            return;
        }
        projectionLinear = tolerance;
    }
    PxReal getProjectionLinearTolerance() const override { return projectionLinear; }
    void setProjectionAngularTolerance(PxReal tolerance) override
    {
        if (!(tolerance >= 0) || !(tolerance <= SIMD_PI))
        {
            ErrorOnJoint("PxD6Joint::setProjectionAngularTolerance: the tolerance must be within [0, pi].");
            return;
        }
        projectionAngular = tolerance;
    }
    PxReal getProjectionAngularTolerance() const override { return projectionAngular; }

    bool Motion(int axis, PxD6Motion::Enum motion) const { return m_Motions[axis] == motion; }
    bool SwingCone() const { return Motion(4, PxD6Motion::eLIMITED) || Motion(5, PxD6Motion::eLIMITED); }
    // The cone's half axes as its rows take them: a swing that is not limited is held by Bullet or free.
    btScalar ConeY() const { return Motion(4, PxD6Motion::eLIMITED) ? swingLimit.yAngle : SIMD_PI; }
    btScalar ConeZ() const { return Motion(5, PxD6Motion::eLIMITED) ? swingLimit.zAngle : SIMD_PI; }

    PxJointLinearLimit linearLimit;
    PxJointAngularLimitPair twistLimit = PxJointAngularLimitPair(-SIMD_HALF_PI, SIMD_HALF_PI);
    PxJointLimitCone swingLimit;
    PxD6JointDrive drives[6];
    PxTransform drivePose;
    PxVec3 driveLinear = PxVec3(0, 0, 0), driveAngular = PxVec3(0, 0, 0);
    // With these tolerances projection has next to nothing to do even when its flags are set,
    // because the angle between two rotations does not exceed pi. It takes effect once a tolerance
    // is lowered.
    PxReal projectionLinear = 1e10f, projectionAngular = SIMD_PI;

protected:
    btTypedConstraint* Build(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                             const btTransform& frameB) override
    {
        return New<SixAxisConstraint>(a, b, frameA, frameB, *this);
    }
    void SetBulletFrames(btTypedConstraint& constraint, const btTransform& frameA, const btTransform& frameB) override
    {
        static_cast<SixAxisConstraint&>(constraint).setFrames(frameA, frameB);
    }
    void Configure(btTypedConstraint& constraint, PxReal stepLength) override
    {
        auto& six = static_cast<SixAxisConstraint&>(constraint);
        six.SetStepLength(stepLength);
        PxVec3 linear, angular;
        RelativeVelocity(linear, angular);
        const PxTransform relative = RelativeFrame();
        const PxTransform frame0 = WorldFrame(0);
        const btScalar extent = std::min(linearLimit.value, kLargest);
        for (int axis = 0; axis < 3; ++axis)
        {
            // The constraint is kept from step to step, so what an earlier step may have left,
            // such as the spring of a soft limit, is put back first.
            six.enableSpring(axis, false);
            six.setBounce(axis, 0);
            if (m_Motions[axis] == PxD6Motion::eLOCKED)
            {
                // Equal ends lock the axis for Bullet, while a lower end above the upper one, as
                // used below, sets it free.
                six.setLimit(axis, 0, 0);
                // Held as firmly as the angular locks, which correct within the step.
                six.setParam(BT_CONSTRAINT_STOP_ERP, 1, axis);
            }
            else if (m_Motions[axis] == PxD6Motion::eFREE)
                six.setLimit(axis, 1, -1);
            else
            {
                const btScalar at = Part(relative.p, axis);
                if (LimitIsSoft(linearLimit))
                {
                    // A soft limit leaves the axis free; past it a spring pulls back to the limit.
                    six.setLimit(axis, 1, -1);
                    // Up to the limit the axis is simply free, and the spring that the lines above
                    // switched off stays off.
                    if (std::fabs(at) <= extent)
                        continue;
                    six.enableSpring(axis, true);
                    six.setStiffness(axis, linearLimit.stiffness, false);
                    six.setDamping(axis, linearLimit.damping, false);
                    // The spring rests at the end that was passed, so its force grows from zero
                    // there and does not draw the joint to the middle.
                    six.setEquilibriumPoint(axis, at > 0 ? extent : -extent);
                }
                else
                {
                    six.setLimit(axis, -extent, extent);
                    // The bounce is decided by the speed along frame 0's own axis, on which the
                    // limit is measured. The three comparisons give a unit vector: for axis 1 it
                    // is (0, 1, 0).
                    const PxReal speed = linear.dot(frame0.q.rotate(PxVec3(axis == 0, axis == 1, axis == 2)));
                    six.setBounce(axis, BounceAt(linearLimit, speed));
                    six.setParam(BT_CONSTRAINT_STOP_ERP, 1, axis);
                }
            }
        }
        // Bullet's angular axes are all set free, without spring or motor, so that its Euler angle
        // rows do not work against the rows AddRows makes for the same turns.
        for (int axis = 3; axis < 6; ++axis)
        {
            six.enableSpring(axis, false);
            six.enableMotor(axis, false);
            six.setBounce(axis, 0);
            six.setLimit(axis, 1, -1);
        }
    }
    void AfterStep() override;

private:
    SwingTwist Parts() const
    {
        const PxQuat q = RelativeFrame().q;
        return ReadSwingTwist(btQuaternion(q.x, q.y, q.z, q.w));
    }

    PxD6Motion::Enum m_Motions[6];
};

void SixAxisConstraint::AddRows()
{
    const D6Joint& joint = m_Joint;
    // The base class brings these two transforms up to date in its getInfo1, which is why that
    // call has to come before AddRows.
    const btTransform& a = getCalculatedTransformA();
    const btTransform& b = getCalculatedTransformB();
    m_Rows.Begin(m_rbA, m_rbB, b.getOrigin(), m_StepLength);
    const btMatrix3x3& axesA = a.getBasis();
    const btQuaternion relative = a.getRotation().inverse() * b.getRotation();
    const SwingTwist parts = ReadSwingTwist(relative);
    // The twist acts about frame 1's x axis, which the swing has carried along, while the swing
    // rows use frame 0's y and z axes.
    const btVector3 twistAxis = b.getBasis().getColumn(0);
    if (joint.Motion(3, PxD6Motion::eLOCKED))
        m_Rows.AddLock(twistAxis, parts.twist);
    if (joint.Motion(4, PxD6Motion::eLOCKED))
        m_Rows.AddLock(axesA.getColumn(1), parts.swingY);
    if (joint.Motion(5, PxD6Motion::eLOCKED))
        m_Rows.AddLock(axesA.getColumn(2), parts.swingZ);
    if (joint.Motion(3, PxD6Motion::eLIMITED))
    {
        m_Rows.AddLimit(twistAxis, false, parts.twist - joint.twistLimit.upper, joint.twistLimit);
        m_Rows.AddLimit(-twistAxis, false, joint.twistLimit.lower - parts.twist, joint.twistLimit);
    }
    const btScalar swing = std::sqrt(parts.swingY * parts.swingY + parts.swingZ * parts.swingZ);
    // Without a swing there is no direction to push back along, and the divisions by it below
    // would fail.
    if (joint.SwingCone() && swing > 1e-4f)
    {
        // With half axes of 0.5 for y and 1 for z, a swing of 0.3 about y alone gives y = 0.6 and
        // an edge of 0.3 / 0.6 = 0.5. The excess is then -0.2, still short of the limit.
        const btScalar y = parts.swingY / joint.ConeY(), z = parts.swingZ / joint.ConeZ();
        // The cone's edge on this swing's ray.
        const btScalar edge = swing / std::sqrt(y * y + z * z);
        const btVector3 direction = axesA * btVector3(0, parts.swingY / swing, parts.swingZ / swing);
        m_Rows.AddLimit(direction, false, swing - edge, joint.swingLimit);
    }

    const PxTransform& pose = joint.drivePose;
    // Expressed in frame 0's axes, like the drive's goal, so that their difference is the error
    // along each row. A locked axis gets no drive, which would only push against the lock.
    const btVector3 offset = axesA.transpose() * (b.getOrigin() - a.getOrigin());
    for (int axis = 0; axis < 3; ++axis)
        if (!joint.Motion(axis, PxD6Motion::eLOCKED))
            m_Rows.AddDrive(axesA.getColumn(axis), true, Part(pose.p, axis) - offset[axis], Part(joint.driveLinear, axis),
                     joint.drives[PxD6Drive::eX + axis]);
    const PxD6JointDrive& slerp = joint.drives[PxD6Drive::eSLERP];
    const btQuaternion target(pose.q.x, pose.q.y, pose.q.z, pose.q.w);
    // A slerp drive with any stiffness or damping takes over the turns that are not locked, and
    // the separate twist and swing drives are then not read at all.
    if (slerp.stiffness > 0 || slerp.damping > 0)
    {
        // The target times the inverse of the present rotation is the turn still missing,
        // expressed in frame 0, so its components match the axes along which the rows below act.
        const btVector3 error = RotationVector(target * relative.inverse());
        for (int axis = 0; axis < 3; ++axis)
            if (!joint.Motion(3 + axis, PxD6Motion::eLOCKED))
                m_Rows.AddDrive(axesA.getColumn(axis), false, error[axis], Part(joint.driveAngular, axis), slerp);
        return;
    }
    const SwingTwist goal = ReadSwingTwist(target);
    if (!joint.Motion(3, PxD6Motion::eLOCKED))
    {
        // A goal of 3 from a twist of -3 gives 6, nearly a full turn; less 2 pi it is -0.283,
        // which goes across the half turn instead.
        btScalar error = goal.twist - parts.twist;
        // The short way round.
        if (error > SIMD_PI)
            error -= SIMD_2_PI;
        else if (error < -SIMD_PI)
            error += SIMD_2_PI;
        m_Rows.AddDrive(twistAxis, false, error, joint.driveAngular.x, joint.drives[PxD6Drive::eTWIST]);
    }
    // The two swings share the settings of one drive, each with its own error and its own target
    // rate.
    if (!joint.Motion(4, PxD6Motion::eLOCKED))
        m_Rows.AddDrive(axesA.getColumn(1), false, goal.swingY - parts.swingY, joint.driveAngular.y,
                 joint.drives[PxD6Drive::eSWING]);
    if (!joint.Motion(5, PxD6Motion::eLOCKED))
        m_Rows.AddDrive(axesA.getColumn(2), false, goal.swingZ - parts.swingZ, joint.driveAngular.z,
                 joint.drives[PxD6Drive::eSWING]);
}

void SixAxisConstraint::getInfo1(btConstraintInfo1* info)
{
    // Bullet's rows come first and the layer's after them; getInfo2 keeps to the same order by
    // writing from m_BulletRows on.
    btGeneric6DofSpring2Constraint::getInfo1(info);
    m_BulletRows = info->m_numConstraintRows;
    AddRows();
    info->m_numConstraintRows += m_Rows.Count();
}

void SixAxisConstraint::getInfo2(btConstraintInfo2* info)
{
    btGeneric6DofSpring2Constraint::getInfo2(info);
    m_Rows.Write(*info, m_BulletRows);
}

// Projection: frame 1 goes back to the allowed pose it is nearest, up to the tolerances; the side that moves
// is side 1 unless only side 0 can.
void D6Joint::AfterStep()
{
    if (!getConstraintFlags().isSet(PxConstraintFlag::ePROJECT_TO_ACTOR0) &&
        !getConstraintFlags().isSet(PxConstraintFlag::ePROJECT_TO_ACTOR1))
        return;
    // Both frames are read after the step, so the drift found here is what the solver did not take
    // out. The relative pose is frame 1 in frame 0's axes, in which the locks and limits are
    // defined.
    const PxTransform frame0 = WorldFrame(0), frame1 = WorldFrame(1);
    const PxTransform relative = Inverse(frame0).transform(frame1);
    const btScalar extent = std::min(linearLimit.value, kLargest);
    PxVec3 allowed = relative.p;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (m_Motions[axis] == PxD6Motion::eLOCKED)
            Part(allowed, axis) = 0;
        else if (m_Motions[axis] == PxD6Motion::eLIMITED)
            Part(allowed, axis) = std::clamp<PxReal>(Part(allowed, axis), -extent, extent);
    }
    PxVec3 position = relative.p;
    const PxVec3 drift = relative.p - allowed;
    const PxReal distance = drift.magnitude();
    bool moved = false;
    if (distance > projectionLinear)
    {
        // The frame is brought back to the edge of the tolerance and not all the way: with a drift
        // of 0.5 and a tolerance of 0.1, a fifth of the drift remains.
        position = allowed + drift * (projectionLinear / distance);
        moved = true;
    }
    const btQuaternion q(relative.q.x, relative.q.y, relative.q.z, relative.q.w);
    SwingTwist parts = ReadSwingTwist(q);
    if (m_Motions[3] == PxD6Motion::eLOCKED)
        parts.twist = 0;
    else if (m_Motions[3] == PxD6Motion::eLIMITED)
        parts.twist = std::clamp<btScalar>(parts.twist, twistLimit.lower, twistLimit.upper);
    if (m_Motions[4] == PxD6Motion::eLOCKED)
        parts.swingY = 0;
    if (m_Motions[5] == PxD6Motion::eLOCKED)
        parts.swingZ = 0;
    if (SwingCone())
    {
        // Both swings shrink by one factor, so a swing outside the cone keeps its direction and
        // ends on the edge. A swing axis that is not limited counts with a half axis of pi.
        const btScalar share = ConeShare(parts.swingY, parts.swingZ, ConeY(), ConeZ());
        parts.swingY *= share;
        parts.swingZ *= share;
    }
    const btQuaternion nearest = MakeSwingTwist(parts);
    btQuaternion rotation = q;
    const btScalar angle = nearest.angleShortestPath(q);
    if (angle > projectionAngular)
    {
        // Goes from the nearest allowed rotation towards the present one by the tolerance's share
        // of the angle: at an angle of 0.4 and a tolerance of 0.1 it is a quarter of the way. The
        // sign is chosen so that the turn takes the short arc.
        rotation = nearest.slerp(q.dot(nearest) < 0 ? -q : q, projectionAngular / angle);
        moved = true;
    }
    // Within both tolerances the actors keep the poses the solver gave them.
    if (!moved)
        return;
    const PxTransform wanted(position, PxQuat(rotation.x(), rotation.y(), rotation.z(), rotation.w()));
    ActorCore* cores[2] = {CoreOrNull(actors[0]), CoreOrNull(actors[1])};
    if (IsDynamicMover(cores[1]))
    {
        // The wanted frame is taken from frame 0 into the world, and the actor's pose is that
        // frame with the joint's local frame taken off again. The other branch does the same with
        // the roles exchanged, so that frame 1 stays where it is.
        const PxTransform moved1 = frame0.transform(wanted);
        cores[1]->SetPose(moved1.transform(Inverse(frames[1])));
    }
    else if (IsDynamicMover(cores[0]))
    {
        const PxTransform moved0 = frame1.transform(Inverse(wanted));
        cores[0]->SetPose(moved0.transform(Inverse(frames[0])));
    }
}

// ---- distance: one row along the line between the two anchors for each end of the band that may hold

class DistanceJoint;

class DistanceConstraint final : public btTypedConstraint
{
public:
    DistanceConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB,
                       const DistanceJoint& joint)
        : btTypedConstraint(MAX_CONSTRAINT_TYPE, a, b), m_FrameA(frameA), m_FrameB(frameB), m_Joint(joint)
    {
    }
    void SetFrames(const btTransform& frameA, const btTransform& frameB)
    {
        m_FrameA = frameA;
        m_FrameB = frameB;
    }
    void SetStepLength(btScalar stepLength) { m_StepLength = stepLength; }
    void getInfo1(btConstraintInfo1* info) override;
    void getInfo2(btConstraintInfo2* info) override;
    // Bullet's base class demands both parameter calls. This constraint takes its settings from
    // the joint, so the one does nothing and the other gives zero.
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0; }

private:
    struct Row
    {
        btScalar bound;
        // +1 holds the anchors together (the band's upper end), -1 apart.
        btScalar sense;
        bool soft;
    };
    int Rows(Row* rows) const;
    void Measure(btVector3& pointA, btVector3& pointB, btVector3& direction, btScalar& distance) const;

    btTransform m_FrameA, m_FrameB;
    const DistanceJoint& m_Joint;
    btScalar m_StepLength = 1.0f / 60.0f;
};

class DistanceJoint final : public Joint<PxDistanceJoint>
{
public:
    DistanceJoint() : Joint(PxJointConcreteType::eDISTANCE) {}

    PxReal getDistance() const override
    {
        const PxVec3 d = WorldFrame(1).p - WorldFrame(0).p;
        return std::sqrt(d.dot(d));
    }
    void setMinDistance(PxReal distance) override { Store(m_Min, distance, "PxDistanceJoint::setMinDistance"); }
    PxReal getMinDistance() const override { return m_Min; }
    void setMaxDistance(PxReal distance) override { Store(m_Max, distance, "PxDistanceJoint::setMaxDistance"); }
    PxReal getMaxDistance() const override { return m_Max; }
    void setTolerance(PxReal tolerance) override { Store(m_Tolerance, tolerance, "PxDistanceJoint::setTolerance"); }
    PxReal getTolerance() const override { return m_Tolerance; }
    void setStiffness(PxReal stiffness) override { Store(m_Stiffness, stiffness, "PxDistanceJoint::setStiffness"); }
    PxReal getStiffness() const override { return m_Stiffness; }
    void setDamping(PxReal damping) override { Store(m_Damping, damping, "PxDistanceJoint::setDamping"); }
    PxReal getDamping() const override { return m_Damping; }
    void setDistanceJointFlags(PxDistanceJointFlags flags) override { m_Flags = flags; }
    PxDistanceJointFlags getDistanceJointFlags() const override { return m_Flags; }

    // DistanceConstraint reads these each time it makes its rows, so a setter takes effect at the
    // next step without a rebuild. By default only the upper end is on, at a distance of 0, which
    // holds the two anchors together.
    PxReal m_Min = 0, m_Max = 0, m_Tolerance = 0.025f, m_Stiffness = 0, m_Damping = 0;
    // Like the revolute joint's member, this one hides JointCore's constraint flags.
    PxDistanceJointFlags m_Flags = PxDistanceJointFlag::eMAX_DISTANCE_ENABLED;

protected:
    btTypedConstraint* Build(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                             const btTransform& frameB) override
    {
        return New<DistanceConstraint>(a, b, frameA, frameB, *this);
    }
    void SetBulletFrames(btTypedConstraint& constraint, const btTransform& frameA, const btTransform& frameB) override
    {
        static_cast<DistanceConstraint&>(constraint).SetFrames(frameA, frameB);
    }
    void Configure(btTypedConstraint& constraint, PxReal stepLength) override
    {
        // Only the step length has to be handed over, because the constraint reads the band, the
        // spring and the flags from the joint itself.
        static_cast<DistanceConstraint&>(constraint).SetStepLength(stepLength);
    }

private:
    static void Store(PxReal& slot, PxReal value, const char* name)
    {
        if (!(value >= 0) || !std::isfinite(value))
        {
            ReportError(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, name);
            return;
        }
        slot = value;
    }
};

void DistanceConstraint::Measure(btVector3& pointA, btVector3& pointB, btVector3& direction, btScalar& distance) const
{
    // The frames are relative to the centres of mass, so the centre of mass poses bring the
    // anchors into the world.
    pointA = m_rbA.getCenterOfMassTransform() * m_FrameA.getOrigin();
    pointB = m_rbB.getCenterOfMassTransform() * m_FrameB.getOrigin();
    const btVector3 d = pointB - pointA;
    distance = d.length();
    // Anchors on one point push apart along any line.
    direction = distance > SIMD_EPSILON ? d / distance : btVector3(0, 1, 0);
}

int DistanceConstraint::Rows(Row* rows) const
{
    const bool soft = m_Joint.m_Flags.isSet(PxDistanceJointFlag::eSPRING_ENABLED);
    // At most two rows come out, and both callers give an array of exactly two. getInfo1 and
    // getInfo2 each call this and have to get the same count, so the flags must not change between
    // the two.
    int count = 0;
    // Each end holds from anywhere in the band, so anchors racing towards it are caught within the step.
    if (m_Joint.m_Flags.isSet(PxDistanceJointFlag::eMAX_DISTANCE_ENABLED))
        rows[count++] = Row{m_Joint.m_Max, 1, soft};
    if (m_Joint.m_Flags.isSet(PxDistanceJointFlag::eMIN_DISTANCE_ENABLED))
        rows[count++] = Row{m_Joint.m_Min, -1, soft};
    return count;
}

void DistanceConstraint::getInfo1(btConstraintInfo1* info)
{
    Row rows[2];
    info->m_numConstraintRows = Rows(rows);
    info->nub = 6 - info->m_numConstraintRows;
}

void DistanceConstraint::getInfo2(btConstraintInfo2* info)
{
    Row rows[2];
    const int count = Rows(rows);
    btVector3 pointA, pointB, direction;
    btScalar distance;
    Measure(pointA, pointB, direction, distance);
    const btVector3 armA = pointA - m_rbA.getCenterOfMassPosition();
    const btVector3 armB = pointB - m_rbB.getCenterOfMassPosition();
    const btScalar h = m_StepLength;
    for (int r = 0; r < count; ++r)
    {
        const Row& row = rows[r];
        const int at = r * info->rowskip;
        // Along +direction the row pulls A towards B; a positive impulse shortens the distance.
        const btVector3 n = direction * row.sense;
        const btVector3 angularA = armA.cross(n);
        const btVector3 angularB = armB.cross(n);
        for (int k = 0; k < 3; ++k)
        {
            // The signs are the reverse of those in LayerRows: an impulse moves A along n and B
            // against it, so for the upper end the row measures how fast the anchors close.
            info->m_J1linearAxis[at + k] = n[k];
            info->m_J1angularAxis[at + k] = angularA[k];
            info->m_J2linearAxis[at + k] = -n[k];
            info->m_J2angularAxis[at + k] = -angularB[k];
        }
        // How far the anchors are past the end, towards the band's outside.
        const btScalar past = (distance - row.bound) * row.sense;
        // The value past is above zero outside the band at either end: a distance of 2.5 against
        // an upper end of 2 gives 0.5, and 0.7 against a lower end of 1 gives 0.3.
        if (row.soft)
        {
            // An implicit spring over the step: the impulse that leaves the anchors' closing speed at what the
            // stiffness and damping ask of the stretch at the step's end, from the speeds the bodies have with
            // this step's forces. Bullet's softness term would be far above one here, where its iterations do
            // not settle, so the row carries that impulse as both of its bounds.
            const btScalar k = m_Joint.m_Stiffness, c = m_Joint.m_Damping;
            const btScalar compliance = h * (h * k + c);
            const btScalar inverseMass =
                m_rbA.getInvMass() + (m_rbA.getInvInertiaTensorWorld() * angularA).dot(angularA) + m_rbB.getInvMass() +
                (m_rbB.getInvInertiaTensorWorld() * angularB).dot(angularB);
            btScalar impulse = 0;
            const btScalar closing = n.dot(PredictedAt(m_rbA, armA, h) - PredictedAt(m_rbB, armB, h));
            // The spring acts over the step only when the anchors end it past the end.
            if (compliance > SIMD_EPSILON && past - h * closing > 0)
            {
                // The spring's impulse is compliance * (target - closing speed at the end), and
                // each unit of impulse raises that speed by inverseMass; solving for the impulse
                // gives the quotient below. With k = 100, c = 0, h = 0.1, past 0.1, closing 0 and
                // inverse mass 1, the compliance is 1, the target 1 and the impulse 1 / 2 = 0.5.
                // The cut at zero keeps the spring from pushing further past the end.
                const btScalar target = past * k / (h * k + c);
                impulse = std::max<btScalar>((target - closing) / (inverseMass + 1 / compliance), 0);
            }
            info->m_lowerLimit[at] = info->m_upperLimit[at] = impulse;
            continue;
        }
        // Within the tolerance past the end the row only stops the anchors going further; inside the band it
        // lets them close up to the end within this step.
        const btScalar error = past < 0 ? past : std::max<btScalar>(past - m_Joint.m_Tolerance, 0);
        // Bullet holds the row's speed at this value or above. With h = 0.1, anchors 0.2 short of
        // the upper end may part at up to 2, and anchors 0.05 past it with a tolerance of 0.025
        // have to close at 0.25.
        info->m_constraintError[at] = error / h;
        // Impulses from zero upwards act towards the band only, so nothing holds the anchors back
        // while they move within it.
        info->m_lowerLimit[at] = 0;
        info->m_upperLimit[at] = SIMD_INFINITY;
    }
}
} // namespace

} // namespace kit

// The PxPhysics argument is not used: the joint is tied to no scene when it is made, and
// PrepareStep takes it into a world for each step that passes its checks. The result is null when
// the actors or frames are refused.
PxFixedJoint* PxFixedJointCreate(PxPhysics&, PxRigidActor* actor0, const PxTransform& localFrame0, PxRigidActor* actor1,
                                 const PxTransform& localFrame1)
{
    return kit::CreateJoint<kit::FixedJoint>(actor0, localFrame0, actor1, localFrame1,
                                             "PxFixedJointCreate: the actors or frames are not valid.");
}

// The joint turns about the x axes of the two local frames, so their orientations choose the hinge
// line and the angle that counts as zero.
PxRevoluteJoint* PxRevoluteJointCreate(PxPhysics&, PxRigidActor* actor0, const PxTransform& localFrame0,
                                       PxRigidActor* actor1, const PxTransform& localFrame1)
{
    return kit::CreateJoint<kit::RevoluteJoint>(actor0, localFrame0, actor1, localFrame1,
                                                "PxRevoluteJointCreate: the actors or frames are not valid.");
}

PxD6Joint* PxD6JointCreate(PxPhysics&, PxRigidActor* actor0, const PxTransform& localFrame0, PxRigidActor* actor1,
                           const PxTransform& localFrame1)
{
    return kit::CreateJoint<kit::D6Joint>(actor0, localFrame0, actor1, localFrame1,
                                          "PxD6JointCreate: the actors or frames are not valid.");
}

// The anchors are the origins of the two local frames; the frames' rotations have no effect on the
// band.
PxDistanceJoint* PxDistanceJointCreate(PxPhysics&, PxRigidActor* actor0, const PxTransform& localFrame0,
                                       PxRigidActor* actor1, const PxTransform& localFrame1)
{
    return kit::CreateJoint<kit::DistanceJoint>(actor0, localFrame0, actor1, localFrame1,
                                                "PxDistanceJointCreate: the actors or frames are not valid.");
}

} // namespace physx
