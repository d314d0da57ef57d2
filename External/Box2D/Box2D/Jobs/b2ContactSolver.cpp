/*
 * Resolves a set of contacts with impulses, first on velocities and then on positions. Contacts
 * are copied into two flat constraint arrays by InitializeConstraints;
 * InitializeVelocityConstraints, WarmStart, repeated SolveVelocityConstraints passes and
 * StoreImpulses follow in that order. The position passes rebuild each contact's geometry from
 * local points and current poses, so they can be repeated as bodies move. Bodies are reached by
 * island index in position and velocity arrays that come from the caller and are updated in place.
 * Methods taking first and count write just the constraints or contacts in that range.
 */
#include "External/Box2D/Box2D/Jobs/b2ContactSolver.h"

#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "External/Box2D/Box2D/Jobs/b2Contact.h"
#include "External/Box2D/Box2D/Jobs/b2Fixture.h"
#include "External/Box2D/Box2D/Jobs/WorldTuning2D.h"

#include <box2d/b2_stack_allocator.h>

namespace zorva2d
{
namespace
{
constexpr float kSolverLinearSlop = kLinearSlop2D;
// Above this condition number the two-point block solver is dropped for one point.
constexpr float kSolverMaxConditionNumber = 1000.0f;

// World normal, point and separation of one manifold point at the given poses. The normal points
// from A towards B for the three manifold types, which lets the caller apply the push with fixed
// signs.
struct PositionSolverManifold
{
    void Initialize(const b2ContactPositionConstraint* pc, const b2Transform& xfA, const b2Transform& xfB, int32 index)
    {
        switch (pc->type)
        {
        // Centres 1.5 apart with radii of 1 each give a separation of -0.5. If the centres
        // coincide, Normalize leaves the vector as it is, so the normal is about zero and the
        // contact produces no push.
        case b2Manifold::e_circles: {
            const b2Vec2 pointA = b2Mul(xfA, pc->localPoint);
            const b2Vec2 pointB = b2Mul(xfB, pc->localPoints[0]);
            normal = pointB - pointA;
            normal.Normalize();
            point = 0.5f * (pointA + pointB);
            separation = b2Dot(pointB - pointA, normal) - pc->radiusA - pc->radiusB;
            break;
        }
        // The reference face belongs to A and the clip points are stored in B's frame, hence the
        // two different transforms.
        case b2Manifold::e_faceA: {
            normal = b2Mul(xfA.q, pc->localNormal);
            const b2Vec2 planePoint = b2Mul(xfA, pc->localPoint);
            const b2Vec2 clipPoint = b2Mul(xfB, pc->localPoints[index]);
            separation = b2Dot(clipPoint - planePoint, normal) - pc->radiusA - pc->radiusB;
            point = clipPoint;
            break;
        }
        case b2Manifold::e_faceB: {
            normal = b2Mul(xfB.q, pc->localNormal);
            const b2Vec2 planePoint = b2Mul(xfB, pc->localPoint);
            const b2Vec2 clipPoint = b2Mul(xfA, pc->localPoints[index]);
            separation = b2Dot(clipPoint - planePoint, normal) - pc->radiusA - pc->radiusB;
            point = clipPoint;
            // Flipped only after the separation is taken, because that is measured along B's
            // outward normal.
            normal = -normal;
            break;
        }
        }
    }

    b2Vec2 normal = b2Vec2(0.0f, 0.0f);
    b2Vec2 point = b2Vec2(0.0f, 0.0f);
    float separation = 0.0f;
};

// Solver positions hold the centre of mass, while manifold points are relative to the body origin.
// With centre (5, 0), local centre (1, 0) and angle 0, the origin is (4, 0).
b2Transform SolverTransform(const b2Position& p, const b2Vec2& localCenter)
{
    b2Transform xf;
    xf.q.Set(p.a);
    xf.p = p.c - b2Mul(xf.q, localCenter);
    return xf;
}
} // namespace

b2ContactSolver::b2ContactSolver(b2ContactSolverDef* def)
{
    m_step = def->step;
    m_allocator = def->allocator;
    m_count = def->count;
    // The stack allocator releases blocks in reverse order of allocation, so the order of these
    // two requests fixes the order in the destructor.
    m_positionConstraints = static_cast<b2ContactPositionConstraint*>(
        m_allocator->Allocate(m_count * int32(sizeof(b2ContactPositionConstraint))));
    m_velocityConstraints = static_cast<b2ContactVelocityConstraint*>(
        m_allocator->Allocate(m_count * int32(sizeof(b2ContactVelocityConstraint))));
    m_positions = def->positions;
    m_velocities = def->velocities;
    m_contacts = def->contacts;
    InitializeConstraints(0, m_count);
}

// Works on arrays owned by the caller; the null allocator tells the destructor to free nothing. No
// constraint is filled here, so InitializeConstraints must cover the whole count, in one or
// several ranges, before another step runs.
b2ContactSolver::b2ContactSolver(const b2ContactSolverDef& def, b2ContactPositionConstraint* positionConstraints,
                                 b2ContactVelocityConstraint* velocityConstraints)
    : m_step(def.step), m_positions(def.positions), m_velocities(def.velocities), m_allocator(nullptr),
      m_positionConstraints(positionConstraints), m_velocityConstraints(velocityConstraints), m_contacts(def.contacts),
      m_count(def.count)
{
}

// Copies what the solver needs from contacts, fixtures and bodies, so that the solving loops read
// compact arrays. Element i of both arrays belongs to contact i.
void b2ContactSolver::InitializeConstraints(int32 first, int32 count)
{
    for (int32 i = first; i < first + count; ++i)
    {
        b2Contact* contact = m_contacts[i];
        const b2Fixture* fixtureA = contact->m_fixtureA;
        const b2Fixture* fixtureB = contact->m_fixtureB;
        const b2Body* bodyA = fixtureA->m_body;
        const b2Body* bodyB = fixtureB->m_body;
        const b2Manifold* manifold = contact->GetManifold();
        const int32 pointCount = manifold->pointCount;

        b2ContactVelocityConstraint* vc = m_velocityConstraints + i;
        vc->friction = contact->m_friction;
        vc->restitution = contact->m_restitution;
        vc->tangentSpeed = contact->m_tangentSpeed;
        // These must be the bodies' current slots, as they index the position and velocity arrays
        // directly.
        vc->indexA = contact->m_islandIndexA;
        vc->indexB = contact->m_islandIndexB;
        vc->invMassA = bodyA->m_invMass;
        vc->invMassB = bodyB->m_invMass;
        vc->invIA = bodyA->m_invI;
        vc->invIB = bodyB->m_invI;
        vc->contactIndex = i;
        vc->pointCount = pointCount;
        vc->K.SetZero();
        vc->normalMass.SetZero();

        b2ContactPositionConstraint* pc = m_positionConstraints + i;
        pc->indexA = contact->m_islandIndexA;
        pc->indexB = contact->m_islandIndexB;
        pc->invMassA = bodyA->m_invMass;
        pc->invMassB = bodyB->m_invMass;
        pc->localCenterA = bodyA->m_sweep.localCenter;
        pc->localCenterB = bodyB->m_sweep.localCenter;
        pc->invIA = bodyA->m_invI;
        pc->invIB = bodyB->m_invI;
        pc->localNormal = manifold->localNormal;
        pc->localPoint = manifold->localPoint;
        // Kept apart from the velocity constraint's count, which may later drop to 1; position
        // solving still handles both points.
        pc->pointCount = pointCount;
        // The radii saved with the manifold, so separation is measured as it was when the points
        // were built.
        pc->radiusA = contact->m_radiusA;
        pc->radiusB = contact->m_radiusB;
        pc->type = manifold->type;

        for (int32 j = 0; j < pointCount; ++j)
        {
            const b2ManifoldPoint* cp = manifold->points + j;
            b2VelocityConstraintPoint* vcp = vc->points + j;
            if (m_step.warmStarting)
            {
                // An impulse is force times step length, so last step's value is scaled by the
                // ratio of the steps: 0.5 with a step twice as long becomes 1.0.
                vcp->normalImpulse = m_step.dtRatio * cp->normalImpulse;
                vcp->tangentImpulse = m_step.dtRatio * cp->tangentImpulse;
            }
            else
            {
                // Zero is the accumulated impulse the clamps start from, so it has to be set even
                // without warm starting.
                vcp->normalImpulse = 0.0f;
                vcp->tangentImpulse = 0.0f;
            }
            vcp->rA.SetZero();
            vcp->rB.SetZero();
            vcp->normalMass = 0.0f;
            vcp->tangentMass = 0.0f;
            vcp->velocityBias = 0.0f;
            pc->localPoints[j] = cp->localPoint;
        }
    }
}

b2ContactSolver::~b2ContactSolver()
{
    // Null marks arrays that the caller owns.
    if (m_allocator == nullptr)
        return;
    // Velocity constraints were allocated last and so are freed first.
    m_allocator->Free(m_velocityConstraints);
    m_allocator->Free(m_positionConstraints);
}

// Computes the normal, lever arms, effective masses and bounce target from the current poses and
// velocities. It has to precede WarmStart, which uses the arms and would otherwise change the
// approach speed that restitution is based on.
void b2ContactSolver::InitializeVelocityConstraints(int32 first, int32 count)
{
    const float velocityThreshold = GetWorldStepValues2D().velocityThreshold;
    for (int32 i = first; i < first + count; ++i)
    {
        b2ContactVelocityConstraint* vc = m_velocityConstraints + i;
        const b2ContactPositionConstraint* pc = m_positionConstraints + i;
        const b2Manifold* manifold = m_contacts[vc->contactIndex]->GetManifold();

        const int32 indexA = vc->indexA;
        const int32 indexB = vc->indexB;
        const float mA = vc->invMassA, mB = vc->invMassB;
        const float iA = vc->invIA, iB = vc->invIB;

        const b2Vec2 vA = m_velocities[indexA].v;
        const float wA = m_velocities[indexA].w;
        const b2Vec2 vB = m_velocities[indexB].v;
        const float wB = m_velocities[indexB].w;

        const b2Transform xfA = SolverTransform(m_positions[indexA], pc->localCenterA);
        const b2Transform xfB = SolverTransform(m_positions[indexB], pc->localCenterB);

        b2WorldManifold worldManifold;
        worldManifold.Initialize(manifold, xfA, pc->radiusA, xfB, pc->radiusB);
        vc->normal = worldManifold.normal;

        const int32 pointCount = vc->pointCount;
        for (int32 j = 0; j < pointCount; ++j)
        {
            b2VelocityConstraintPoint* vcp = vc->points + j;
            // Arms run from the centre of mass, about which the angular velocity turns the body.
            vcp->rA = worldManifold.points[j] - m_positions[indexA].c;
            vcp->rB = worldManifold.points[j] - m_positions[indexB].c;

            const float rnA = b2Cross(vcp->rA, vc->normal);
            const float rnB = b2Cross(vcp->rB, vc->normal);
            // The gain in relative normal velocity per unit of impulse. Inverse masses of 0.5
            // each, inverse inertia 2 on A with rnA 0.5, and no arm on B give 1 + 0.5 = 1.5, so
            // normalMass is about 0.667. With two immovable bodies it is 0, and the mass of 0 then
            // blocks the impulse.
            const float kNormal = mA + mB + iA * rnA * rnA + iB * rnB * rnB;
            vcp->normalMass = kNormal > 0.0f ? 1.0f / kNormal : 0.0f;

            // The normal turned clockwise: (0, 1) gives (1, 0). WarmStart and the velocity pass
            // use the same expression; a different sign in one of them would apply stored friction
            // backwards.
            const b2Vec2 tangent = b2Cross(vc->normal, 1.0f);
            const float rtA = b2Cross(vcp->rA, tangent);
            const float rtB = b2Cross(vcp->rB, tangent);
            const float kTangent = mA + mB + iA * rtA * rtA + iB * rtB * rtB;
            vcp->tangentMass = kTangent > 0.0f ? 1.0f / kTangent : 0.0f;

            vcp->velocityBias = 0.0f;
            const float vRel =
                b2Dot(vc->normal, vB + b2Cross(wB, vcp->rB) - vA - b2Cross(wA, vcp->rA));
            // A negative vRel means approach. At -4 with threshold 1 and restitution 0.5 the bias
            // is 2, the speed at which the bodies should part. Slower approaches get no bounce, so
            // resting contacts settle.
            if (vRel < -velocityThreshold)
                vcp->velocityBias = -vc->restitution * vRel;
        }

        // The two points influence each other: k11 and k22 are their own gains, k12 the effect of
        // one on the other.
        if (vc->pointCount == 2)
        {
            const b2VelocityConstraintPoint* vcp1 = vc->points + 0;
            const b2VelocityConstraintPoint* vcp2 = vc->points + 1;
            const float rn1A = b2Cross(vcp1->rA, vc->normal);
            const float rn1B = b2Cross(vcp1->rB, vc->normal);
            const float rn2A = b2Cross(vcp2->rA, vc->normal);
            const float rn2B = b2Cross(vcp2->rB, vc->normal);
            const float k11 = mA + mB + iA * rn1A * rn1A + iB * rn1B * rn1B;
            const float k22 = mA + mB + iA * rn2A * rn2A + iB * rn2B * rn2B;
            const float k12 = mA + mB + iA * rn1A * rn2A + iB * rn1B * rn2B;
            // The bracket is the determinant, which nears zero when the points act almost alike.
            // With k11 = k22 = 2 and k12 = 1 the test is 4 < 3000 and both points stay. With k12 =
            // 1.9995 it is 4 < about 2, which fails, and the velocity solver goes on with the
            // first point alone.
            if (k11 * k11 < kSolverMaxConditionNumber * (k11 * k22 - k12 * k12))
            {
                vc->K.ex.Set(k11, k12);
                vc->K.ey.Set(k12, k22);
                // K itself is kept beside its inverse, as the block solver needs it for the
                // right-hand side and to check its cases.
                vc->normalMass = vc->K.GetInverse();
            }
            else
                vc->pointCount = 1;
        }
    }
}

// Applies the starting impulses once, so that the passes begin near last step's answer. It must
// come before the first pass, which takes the stored impulses as already present in the velocities
// and adds just the differences. With zero impulses it changes nothing.
void b2ContactSolver::WarmStart()
{
    for (int32 i = 0; i < m_count; ++i)
    {
        const b2ContactVelocityConstraint* vc = m_velocityConstraints + i;
        const int32 indexA = vc->indexA;
        const int32 indexB = vc->indexB;
        b2Vec2 vA = m_velocities[indexA].v;
        float wA = m_velocities[indexA].w;
        b2Vec2 vB = m_velocities[indexB].v;
        float wB = m_velocities[indexB].w;
        const b2Vec2 normal = vc->normal;
        const b2Vec2 tangent = b2Cross(normal, 1.0f);
        for (int32 j = 0; j < vc->pointCount; ++j)
        {
            const b2VelocityConstraintPoint* vcp = vc->points + j;
            const b2Vec2 P = vcp->normalImpulse * normal + vcp->tangentImpulse * tangent;
            // The same impulse acts on A with a minus and on B with a plus, which conserves
            // momentum.
            wA -= vc->invIA * b2Cross(vcp->rA, P);
            vA -= vc->invMassA * P;
            wB += vc->invIB * b2Cross(vcp->rB, P);
            vB += vc->invMassB * P;
        }
        m_velocities[indexA].v = vA;
        m_velocities[indexA].w = wA;
        m_velocities[indexB].v = vB;
        m_velocities[indexB].w = wB;
    }
}

// One pass over the contacts in order; a single pass is approximate, so it is meant to be
// repeated. Results are written back after each contact, so the next one on the same body builds
// on them. Contacts sharing a moving body therefore cannot be solved at the same time.
void b2ContactSolver::SolveVelocityConstraints()
{
    for (int32 i = 0; i < m_count; ++i)
    {
        b2ContactVelocityConstraint* vc = m_velocityConstraints + i;
        const int32 indexA = vc->indexA;
        const int32 indexB = vc->indexB;
        const float mA = vc->invMassA, iA = vc->invIA;
        const float mB = vc->invMassB, iB = vc->invIB;
        const int32 pointCount = vc->pointCount;

        b2Vec2 vA = m_velocities[indexA].v;
        float wA = m_velocities[indexA].w;
        b2Vec2 vB = m_velocities[indexB].v;
        float wB = m_velocities[indexB].w;

        const b2Vec2 normal = vc->normal;
        const b2Vec2 tangent = b2Cross(normal, 1.0f);
        const float friction = vc->friction;

        // Friction first: non-penetration matters more.
        for (int32 j = 0; j < pointCount; ++j)
        {
            b2VelocityConstraintPoint* vcp = vc->points + j;
            const b2Vec2 dv = vB + b2Cross(wB, vcp->rB) - vA - b2Cross(wA, vcp->rA);
            // tangentSpeed is the sliding speed that friction drives towards, as on a conveyor
            // belt; 0 means no slip.
            const float vt = b2Dot(dv, tangent) - vc->tangentSpeed;
            float lambda = vcp->tangentMass * (-vt);
            // The limit uses the normal impulse gathered so far, from the warm start or the
            // previous pass.
            const float maxFriction = friction * vcp->normalImpulse;
            // The total is clamped, not the increment. With friction 0.5 and normal impulse 2 the
            // limit is 1; a total of 0.8 plus 0.6 is cut to 1, so 0.2 is applied.
            const float newImpulse = b2Clamp(vcp->tangentImpulse + lambda, -maxFriction, maxFriction);
            lambda = newImpulse - vcp->tangentImpulse;
            vcp->tangentImpulse = newImpulse;
            const b2Vec2 P = lambda * tangent;
            vA -= mA * P;
            wA -= iA * b2Cross(vcp->rA, P);
            vB += mB * P;
            wB += iB * b2Cross(vcp->rB, P);
        }

        // The other branch takes the count to be 2, so contacts without points must not be handed
        // to the solver.
        if (pointCount == 1)
        {
            b2VelocityConstraintPoint* vcp = vc->points + 0;
            const b2Vec2 dv = vB + b2Cross(wB, vcp->rB) - vA - b2Cross(wA, vcp->rA);
            const float vn = b2Dot(dv, normal);
            float lambda = -vcp->normalMass * (vn - vcp->velocityBias);
            // Contacts push but do not pull, so the total stays at or above 0. The increment may
            // still be negative: a total of 3 with lambda -5 ends at 0 and takes back 3.
            const float newImpulse = b2Max(vcp->normalImpulse + lambda, 0.0f);
            lambda = newImpulse - vcp->normalImpulse;
            vcp->normalImpulse = newImpulse;
            const b2Vec2 P = lambda * normal;
            vA -= mA * P;
            wA -= iA * b2Cross(vcp->rA, P);
            vB += mB * P;
            wB += iB * b2Cross(vcp->rB, P);
        }
        else
        {
            // The block solver: the total impulse x of both points solves the linear complementarity problem
            // vn = A * x + b, vn >= 0, x >= 0, vn_i * x_i = 0, by testing its four cases in turn.
            b2VelocityConstraintPoint* cp1 = vc->points + 0;
            b2VelocityConstraintPoint* cp2 = vc->points + 1;
            // The impulses already in the velocities, from the warm start and earlier passes.
            const b2Vec2 a(cp1->normalImpulse, cp2->normalImpulse);

            b2Vec2 dv1 = vB + b2Cross(wB, cp1->rB) - vA - b2Cross(wA, cp1->rA);
            b2Vec2 dv2 = vB + b2Cross(wB, cp2->rB) - vA - b2Cross(wA, cp2->rA);
            float vn1 = b2Dot(dv1, normal);
            float vn2 = b2Dot(dv2, normal);
            b2Vec2 b(vn1 - cp1->velocityBias, vn2 - cp2->velocityBias);
            // Taking out the effect of a leaves the velocity the points would have with no impulse
            // at all, so x can be solved as a total, not a change.
            b -= b2Mul(vc->K, a);

            // The body runs once. The loop exists so that the break in case 4 can skip the code
            // that applies x.
            for (;;)
            {
                // Case 1: both points push.
                b2Vec2 x = -b2Mul(vc->normalMass, b);
                // Both points then reach their target velocity exactly, so the signs of x are the
                // sole condition.
                if (x.x >= 0.0f && x.y >= 0.0f)
                    ;
                else
                {
                    // Case 2: only the first point pushes.
                    x.x = -cp1->normalMass * b.x;
                    // With K rows (2, 1) and (1, 2) and b = (-4, 1), case 1 gives (3, -2) and
                    // fails. Here x is (2, 0) and the second point's velocity is 1 * 2 + 1 = 3, so
                    // the case holds.
                    x.y = 0.0f;
                    vn2 = vc->K.ex.y * x.x + b.y;
                    if (!(x.x >= 0.0f && vn2 >= 0.0f))
                    {
                        // Case 3: only the second point pushes.
                        x.x = 0.0f;
                        x.y = -cp2->normalMass * b.y;
                        // The mirror of case 2: the first point gets no impulse, so it must
                        // already be separating or still.
                        vn1 = vc->K.ey.x * x.y + b.x;
                        if (!(x.y >= 0.0f && vn1 >= 0.0f))
                        {
                            // Case 4: neither pushes.
                            x.x = 0.0f;
                            x.y = 0.0f;
                            // Without impulses the velocities are b itself, so this case holds
                            // when both points are parting unaided.
                            vn1 = b.x;
                            vn2 = b.y;
                            if (!(vn1 >= 0.0f && vn2 >= 0.0f))
                                break; // no solution: leave the impulses
                        }
                    }
                }
                // Only the change is applied: going from (1, 1) to (2, 0) adds 1 at the first
                // point and takes 1 back at the second.
                const b2Vec2 d = x - a;
                const b2Vec2 P1 = d.x * normal;
                const b2Vec2 P2 = d.y * normal;
                vA -= mA * (P1 + P2);
                wA -= iA * (b2Cross(cp1->rA, P1) + b2Cross(cp2->rA, P2));
                vB += mB * (P1 + P2);
                wB += iB * (b2Cross(cp1->rB, P1) + b2Cross(cp2->rB, P2));
                cp1->normalImpulse = x.x;
                cp2->normalImpulse = x.y;
                break;
            }
        }

        m_velocities[indexA].v = vA;
        m_velocities[indexA].w = wA;
        m_velocities[indexB].v = vB;
        m_velocities[indexB].w = wB;
    }
}

// Puts the final impulses into the contacts' manifolds. The next contact update carries them over
// by point id, and InitializeConstraints reads them as the next starting guess. Call it after the
// last velocity pass.
void b2ContactSolver::StoreImpulses(int32 first, int32 count)
{
    for (int32 i = first; i < first + count; ++i)
    {
        const b2ContactVelocityConstraint* vc = m_velocityConstraints + i;
        b2Manifold* manifold = m_contacts[vc->contactIndex]->GetManifold();
        for (int32 j = 0; j < vc->pointCount; ++j)
        {
            manifold->points[j].normalImpulse = vc->points[j].normalImpulse;
            manifold->points[j].tangentImpulse = vc->points[j].tangentImpulse;
        }
    }
}

// One pass over positions with the indices at -1, which lets both bodies of a contact move. True
// means the deepest overlap met was no more than three slops, so the caller may stop. Corrections
// aim for one slop, which leaves room for the test to succeed.
bool b2ContactSolver::SolvePositionConstraints()
{
    const WorldStepValues2D& tuning = GetWorldStepValues2D();
    return SolvePositions(tuning.baumgarte, -1, -1) >= -3.0f * kSolverLinearSlop;
}

// The sub-step variant: its own correction factor, a tighter limit of 1.5 slops, and movement for
// the two named bodies only.
bool b2ContactSolver::SolveTOIPositionConstraints(int32 toiIndexA, int32 toiIndexB)
{
    const WorldStepValues2D& tuning = GetWorldStepValues2D();
    return SolvePositions(tuning.toiBaumgarte, toiIndexA, toiIndexB) >= -1.5f * kSolverLinearSlop;
}

// Moves bodies directly, without touching velocities, so the correction adds no kinetic energy.
// Returns the lowest separation met, each taken before its point is corrected, and 0 if nothing
// overlaps.
float b2ContactSolver::SolvePositions(float baumgarte, int32 toiIndexA, int32 toiIndexB)
{
    const float maxCorrection = GetWorldStepValues2D().maxLinearCorrection;
    const bool subStep = toiIndexA >= 0;
    float minSeparation = 0.0f;
    for (int32 i = 0; i < m_count; ++i)
    {
        const b2ContactPositionConstraint* pc = m_positionConstraints + i;
        const int32 indexA = pc->indexA;
        const int32 indexB = pc->indexB;
        // In a sub-step only the two impact bodies move; every other body is held as if of infinite mass.
        const bool movesA = !subStep || indexA == toiIndexA || indexA == toiIndexB;
        // A held body gets zero inverse mass and inertia, so the formulas below leave it in place.
        // If neither body may move, K is 0 and so is the impulse, yet the contact still counts in
        // the returned separation.
        const bool movesB = !subStep || indexB == toiIndexA || indexB == toiIndexB;
        const float mA = movesA ? pc->invMassA : 0.0f, iA = movesA ? pc->invIA : 0.0f;
        const float mB = movesB ? pc->invMassB : 0.0f, iB = movesB ? pc->invIB : 0.0f;

        b2Vec2 cA = m_positions[indexA].c;
        float aA = m_positions[indexA].a;
        b2Vec2 cB = m_positions[indexB].c;
        float aB = m_positions[indexB].a;

        for (int32 j = 0; j < pc->pointCount; ++j)
        {
            // Rebuilt for each point, because correcting the first point has just moved the
            // bodies. Stale poses would correct the second point too far.
            const b2Transform xfA = SolverTransform(b2Position{cA, aA}, pc->localCenterA);
            const b2Transform xfB = SolverTransform(b2Position{cB, aB}, pc->localCenterB);
            PositionSolverManifold psm;
            psm.Initialize(pc, xfA, xfB, j);
            const b2Vec2 normal = psm.normal;
            const b2Vec2 rA = psm.point - cA;
            const b2Vec2 rB = psm.point - cB;
            minSeparation = b2Min(minSeparation, psm.separation);

            // Removes a fraction of the overlap beyond one slop; the overlap left over keeps the
            // contact from flickering. With a slop of 0.01, factor 0.2 and separation -0.06 this
            // gives 0.2 * -0.05 = -0.01. The upper bound 0 prevents pulling separated bodies
            // together, and the lower one limits the jump from a deep overlap.
            const float C = b2Clamp(baumgarte * (psm.separation + kSolverLinearSlop), -maxCorrection, 0.0f);
            const float rnA = b2Cross(rA, normal);
            const float rnB = b2Cross(rB, normal);
            const float K = mA + mB + iA * rnA * rnA + iB * rnB * rnB;
            // C is zero or negative, so the push is zero or positive and drives A and B apart. It
            // is not accumulated or stored.
            const float impulse = K > 0.0f ? -C / K : 0.0f;
            const b2Vec2 P = impulse * normal;
            cA -= mA * P;
            aA -= iA * b2Cross(rA, P);
            cB += mB * P;
            aB += iB * b2Cross(rB, P);
        }

        // Written back per contact, so later contacts in this pass see the moved bodies.
        m_positions[indexA].c = cA;
        m_positions[indexA].a = aA;
        m_positions[indexB].c = cB;
        m_positions[indexB].a = aB;
    }
    return minSeparation;
}
} // namespace zorva2d
