/*
 * Builds, updates and frees the contact between two fixture children. A table indexed by the two
 * shape types yields an evaluation function and tells the factory whether to swap the fixtures, so
 * that the function receives its shapes in the order it casts them to. An update has two halves:
 * UpdateDeferred recomputes the manifold or sensor overlap and records wakes and listener calls as
 * flag bits, and ApplyDeferred carries them out. Update runs both back to back. The contact's own
 * flags word links the halves, so for a given contact they must run in that order.
 */
#include "External/Box2D/Box2D/Jobs/b2Contact.h"

#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "External/Box2D/Box2D/Jobs/b2Fixture.h"

#include <box2d/b2_block_allocator.h>
#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_polygon_shape.h>

#include <cmath>
#include <new>

namespace zorva2d
{
namespace
{
// The chain's child edge, two-sided: chains collide on both sides, and the library smooths junctions only
// for one-sided edges.
b2EdgeShape ChainChildEdge(const b2Shape* chain, int32 child)
{
    // Returned by value: the library call takes the edge by address, so callers hold it in a local
    // for the length of that call.
    b2EdgeShape edge;
    static_cast<const b2ChainShape*>(chain)->GetChildEdge(&edge, child);
    edge.m_oneSided = false;
    return edge;
}

// The adapters below share one signature so that the table can store them. Their static_casts are
// unchecked and rely on the shapes arriving in registered order. Child indices matter for chains
// alone, as the other shapes have a single child.
void EvaluateCircles(b2Manifold* m, const b2Shape* a, int32, const b2Transform& xfA, const b2Shape* b, int32,
                     const b2Transform& xfB)
{
    b2CollideCircles(m, static_cast<const b2CircleShape*>(a), xfA, static_cast<const b2CircleShape*>(b), xfB);
}
void EvaluatePolygonAndCircle(b2Manifold* m, const b2Shape* a, int32, const b2Transform& xfA, const b2Shape* b,
                              int32, const b2Transform& xfB)
{
    b2CollidePolygonAndCircle(m, static_cast<const b2PolygonShape*>(a), xfA, static_cast<const b2CircleShape*>(b),
                              xfB);
}
void EvaluatePolygons(b2Manifold* m, const b2Shape* a, int32, const b2Transform& xfA, const b2Shape* b, int32,
                      const b2Transform& xfB)
{
    b2CollidePolygons(m, static_cast<const b2PolygonShape*>(a), xfA, static_cast<const b2PolygonShape*>(b), xfB);
}
void EvaluateEdgeAndCircle(b2Manifold* m, const b2Shape* a, int32, const b2Transform& xfA, const b2Shape* b, int32,
                           const b2Transform& xfB)
{
    b2CollideEdgeAndCircle(m, static_cast<const b2EdgeShape*>(a), xfA, static_cast<const b2CircleShape*>(b), xfB);
}
void EvaluateEdgeAndPolygon(b2Manifold* m, const b2Shape* a, int32, const b2Transform& xfA, const b2Shape* b,
                            int32, const b2Transform& xfB)
{
    b2CollideEdgeAndPolygon(m, static_cast<const b2EdgeShape*>(a), xfA, static_cast<const b2PolygonShape*>(b), xfB);
}
void EvaluateChainAndCircle(b2Manifold* m, const b2Shape* a, int32 childA, const b2Transform& xfA,
                            const b2Shape* b, int32, const b2Transform& xfB)
{
    // childA picks the chain's segment; the contact stores one child index per fixture, so a body
    // lying over two segments gets two contacts.
    const b2EdgeShape edge = ChainChildEdge(a, childA);
    b2CollideEdgeAndCircle(m, &edge, xfA, static_cast<const b2CircleShape*>(b), xfB);
}
void EvaluateChainAndPolygon(b2Manifold* m, const b2Shape* a, int32 childA, const b2Transform& xfA,
                             const b2Shape* b, int32, const b2Transform& xfB)
{
    const b2EdgeShape edge = ChainChildEdge(a, childA);
    b2CollideEdgeAndPolygon(m, &edge, xfA, static_cast<const b2PolygonShape*>(b), xfB);
}
void EvaluateCapsuleAndCircle(b2Manifold* m, const b2Shape* a, int32, const b2Transform& xfA, const b2Shape* b,
                              int32, const b2Transform& xfB)
{
    b2CollideCapsuleAndCircle(m, static_cast<const b2CapsuleShape*>(a), xfA, static_cast<const b2CircleShape*>(b),
                              xfB);
}
void EvaluateEdgeAndCapsule(b2Manifold* m, const b2Shape* a, int32, const b2Transform& xfA, const b2Shape* b,
                            int32, const b2Transform& xfB)
{
    b2CollideEdgeAndCapsule(m, static_cast<const b2EdgeShape*>(a), xfA, static_cast<const b2CapsuleShape*>(b), xfB);
}
void EvaluateChainAndCapsule(b2Manifold* m, const b2Shape* a, int32 childA, const b2Transform& xfA,
                             const b2Shape* b, int32, const b2Transform& xfB)
{
    const b2EdgeShape edge = ChainChildEdge(a, childA);
    b2CollideEdgeAndCapsule(m, &edge, xfA, static_cast<const b2CapsuleShape*>(b), xfB);
}
void EvaluatePolygonAndCapsule(b2Manifold* m, const b2Shape* a, int32, const b2Transform& xfA, const b2Shape* b,
                               int32, const b2Transform& xfB)
{
    b2CollidePolygonAndCapsule(m, static_cast<const b2PolygonShape*>(a), xfA,
                               static_cast<const b2CapsuleShape*>(b), xfB);
}
void EvaluateCapsules(b2Manifold* m, const b2Shape* a, int32, const b2Transform& xfA, const b2Shape* b, int32,
                      const b2Transform& xfB)
{
    b2CollideCapsules(m, static_cast<const b2CapsuleShape*>(a), xfA, static_cast<const b2CapsuleShape*>(b), xfB);
}

// One table cell. A null evaluate marks a pair without a contact type; primary tells whether row
// and column already match the argument order of evaluate.
struct ContactRegister
{
    b2ContactEvaluateFcn evaluate = nullptr;
    bool primary = false;
};

struct ContactRegisters
{
    // Edge against edge, edge against chain and chain against chain are not registered, so those
    // cells stay null and such pairs make no contact.
    ContactRegister table[b2_shapeTypeCount][b2_shapeTypeCount];

    void Add(b2ContactEvaluateFcn evaluate, b2Shape::Type typeA, b2Shape::Type typeB)
    {
        // Adding polygon (2) and circle (0) makes table[2][0] the primary cell and table[0][2] the
        // swapped one, both with the same function.
        table[typeA][typeB] = ContactRegister{evaluate, true};
        // For equal types the mirrored write would land in the same cell and turn primary to
        // false.
        if (typeA != typeB)
            table[typeB][typeA] = ContactRegister{evaluate, false};
    }

    ContactRegisters()
    {
        // The type order in each line has to match the casts inside the function named there.
        Add(EvaluateCircles, b2Shape::e_circle, b2Shape::e_circle);
        Add(EvaluatePolygonAndCircle, b2Shape::e_polygon, b2Shape::e_circle);
        Add(EvaluatePolygons, b2Shape::e_polygon, b2Shape::e_polygon);
        Add(EvaluateEdgeAndCircle, b2Shape::e_edge, b2Shape::e_circle);
        Add(EvaluateEdgeAndPolygon, b2Shape::e_edge, b2Shape::e_polygon);
        Add(EvaluateChainAndCircle, b2Shape::e_chain, b2Shape::e_circle);
        Add(EvaluateChainAndPolygon, b2Shape::e_chain, b2Shape::e_polygon);
        Add(EvaluateCapsuleAndCircle, b2_capsuleShape, b2Shape::e_circle);
        Add(EvaluateEdgeAndCapsule, b2Shape::e_edge, b2_capsuleShape);
        Add(EvaluateChainAndCapsule, b2Shape::e_chain, b2_capsuleShape);
        Add(EvaluatePolygonAndCapsule, b2Shape::e_polygon, b2_capsuleShape);
        Add(EvaluateCapsules, b2_capsuleShape, b2_capsuleShape);
    }
};

const ContactRegisters& GetContactRegisters()
{
    // Built on first use. The language runs this initialization once even if several threads
    // arrive together, and the table is read-only afterwards.
    static const ContactRegisters registers;
    return registers;
}
} // namespace

void b2WakeForContact(b2Body* body)
{
    if ((body->m_flags & b2Body::e_startAsleepFlag) == 0)
        body->SetAwake(true);
}

bool b2Contact::HasContactType(b2Shape::Type typeA, b2Shape::Type typeB)
{
    // Types index a 5 by 5 table, so values outside 0 to 4 are turned away before the lookup.
    if (typeA < 0 || typeA >= b2_shapeTypeCount || typeB < 0 || typeB >= b2_shapeTypeCount)
        return false;
    return GetContactRegisters().table[typeA][typeB].evaluate != nullptr;
}

// Constructs the contact in block allocator memory. For a swapped cell the fixtures and their
// child indices change places together, so the contact's fixture A may be the caller's fixture B.
// Code that needs the order must read it back from the contact.
b2Contact* b2Contact::Create(b2Fixture* fixtureA, int32 indexA, b2Fixture* fixtureB, int32 indexB,
                             b2BlockAllocator* allocator)
{
    const b2Shape::Type typeA = fixtureA->GetType();
    const b2Shape::Type typeB = fixtureB->GetType();
    // Leaving before the allocation means there is nothing to free for an unsupported pair.
    if (!HasContactType(typeA, typeB))
        return nullptr;
    const ContactRegister& reg = GetContactRegisters().table[typeA][typeB];
    void* mem = allocator->Allocate(sizeof(b2Contact));
    if (reg.primary)
        return new (mem) b2Contact(fixtureA, indexA, fixtureB, indexB, reg.evaluate);
    // A circle passed first with a polygon second finds a cell that is not primary, so the polygon
    // becomes fixture A.
    return new (mem) b2Contact(fixtureB, indexB, fixtureA, indexA, reg.evaluate);
}

// Undoes Create: runs the destructor by hand and returns the block with the same size. It unlinks
// nothing, so b2ContactManager::Destroy takes the contact out of its lists and array first.
void b2Contact::Destroy(b2Contact* contact, b2BlockAllocator* allocator)
{
    b2Fixture* fixtureA = contact->m_fixtureA;
    b2Fixture* fixtureB = contact->m_fixtureB;
    // Points on a solid contact mean the bodies may have been resting on each other, so both must
    // wake to react to the loss.
    if (contact->m_manifold.pointCount > 0 && !fixtureA->IsSensor() && !fixtureB->IsSensor())
    {
        // SetAwake is called directly here, without the e_startAsleepFlag exception of
        // b2WakeForContact.
        fixtureA->GetBody()->SetAwake(true);
        fixtureB->GetBody()->SetAwake(true);
    }
    contact->~b2Contact();
    allocator->Free(contact, sizeof(b2Contact));
}

b2Contact::b2Contact(b2Fixture* fA, int32 indexA, b2Fixture* fB, int32 indexB, b2ContactEvaluateFcn evaluate)
{
    // The touching flag starts clear, so the first update that finds a touch reports a Begin.
    m_flags = e_enabledFlag;
    m_prev = nullptr;
    m_next = nullptr;
    m_nodeA = b2ContactEdge{nullptr, nullptr, nullptr, nullptr};
    m_nodeB = b2ContactEdge{nullptr, nullptr, nullptr, nullptr};
    m_fixtureA = fA;
    m_fixtureB = fB;
    m_indexA = indexA;
    m_indexB = indexB;
    // -1 means no island slot. The contact solver uses these as array indices, so they must be set
    // before a solve.
    m_islandIndexA = -1;
    m_islandIndexB = -1;
    m_manifold.pointCount = 0;
    m_radiusA = fA->GetShape()->m_radius;
    m_radiusB = fB->GetShape()->m_radius;
    m_oldManifold = m_manifold;
    m_oldRadiusA = m_radiusA;
    m_oldRadiusB = m_radiusB;
    m_toiCount = 0;
    m_toi = 1.0f;
    // The geometric mean lets one frictionless fixture win: 0.4 and 0.9 give 0.6, while 0 and 0.9
    // give 0. Friction and restitution are sampled here, and Update does not recompute them.
    m_friction = std::sqrt(fA->m_friction * fB->m_friction);
    // The bouncier fixture decides: 0.1 and 0.5 give 0.5.
    m_restitution = fA->m_restitution > fB->m_restitution ? fA->m_restitution : fB->m_restitution;
    m_tangentSpeed = 0.0f;
    m_arrayIndex = -1;
    m_evaluate = evaluate;
    m_pairEntryIndex = -1;
    m_pair = nullptr;
}

// Takes the radii saved with the manifold instead of the shapes' current ones, so that the result
// fits the local points even if a radius has changed since the last update.
void b2Contact::GetWorldManifold(b2WorldManifold* worldManifold) const
{
    worldManifold->Initialize(&m_manifold, m_fixtureA->GetBody()->GetTransform(), m_radiusA,
                              m_fixtureB->GetBody()->GetTransform(), m_radiusB);
}

void b2Contact::Evaluate(b2Manifold* manifold, const b2Transform& xfA, const b2Transform& xfB) const
{
    m_evaluate(manifold, m_fixtureA->GetShape(), m_indexA, xfA, m_fixtureB->GetShape(), m_indexB, xfB);
}

void b2Contact::Update(b2ContactListener* listener)
{
    UpdateDeferred(listener != nullptr);
    ApplyDeferred(listener);
}

uint32_t b2Contact::UpdateDeferred(bool hasListener)
{
    // The copy must precede Evaluate, which overwrites the manifold: impulse matching and the
    // listener's PreSolve both read the old one.
    m_oldManifold = m_manifold;
    m_oldRadiusA = m_radiusA;
    m_oldRadiusB = m_radiusB;
    // Disabling a contact lasts until its next update, unless e_keepDisabledFlag is set.
    if ((m_flags & e_keepDisabledFlag) == 0)
        m_flags |= e_enabledFlag;

    // Read before the flag is rewritten below, since the events come from comparing the old and
    // new state.
    const bool wasTouching = (m_flags & e_touchingFlag) != 0;
    const bool sensor = m_fixtureA->IsSensor() || m_fixtureB->IsSensor();
    const b2Transform& xfA = m_fixtureA->GetBody()->GetTransform();
    const b2Transform& xfB = m_fixtureB->GetBody()->GetTransform();

    uint32_t deferred = 0;
    bool touching;
    if (sensor)
    {
        // A sensor needs only a yes or no; its manifold stays empty, so it offers the solver no
        // points.
        touching = b2TestShapeOverlap(m_fixtureA->GetShape(), m_indexA, m_fixtureB->GetShape(), m_indexB, xfA, xfB);
        m_manifold.pointCount = 0;
    }
    else
    {
        m_radiusA = m_fixtureA->GetShape()->m_radius;
        m_radiusB = m_fixtureB->GetShape()->m_radius;
        Evaluate(&m_manifold, xfA, xfB);
        touching = m_manifold.pointCount > 0;
        // Impulses carry over by feature id for warm starting.
        for (int32 i = 0; i < m_manifold.pointCount; ++i)
        {
            // Points are matched by key because their order may change. With old keys 7 and 9 and
            // new keys 9 and 12, the first new point takes the second old point's impulses and the
            // other starts at zero.
            b2ManifoldPoint* mp2 = m_manifold.points + i;
            mp2->normalImpulse = 0.0f;
            mp2->tangentImpulse = 0.0f;
            for (int32 j = 0; j < m_oldManifold.pointCount; ++j)
            {
                const b2ManifoldPoint* mp1 = m_oldManifold.points + j;
                if (mp1->id.key == mp2->id.key)
                {
                    mp2->normalImpulse = mp1->normalImpulse;
                    mp2->tangentImpulse = mp1->tangentImpulse;
                    break;
                }
            }
        }
        // Only a change of state wakes the bodies. A steady touch does not, which lets a resting
        // pile fall asleep.
        if (touching != wasTouching)
            deferred |= e_deferredWakeFlag;
    }

    if (touching)
        m_flags |= e_touchingFlag;
    else
        m_flags &= ~e_touchingFlag;

    if (hasListener)
    {
        if (!wasTouching && touching)
            deferred |= e_deferredBeginFlag;
        // PreSolve repeats on each update while a solid contact touches. A first solid touch with
        // a listener therefore yields wake, Begin and PreSolve, 0xE0000 in total.
        if (!sensor && touching)
            deferred |= e_deferredPreSolveFlag;
        if (wasTouching && !touching)
            deferred |= e_deferredEndFlag;
    }
    // Stored on the contact for ApplyDeferred and also returned, so the caller can tell at once
    // whether work is left.
    m_flags |= deferred;
    return deferred;
}

void b2Contact::ApplyDeferred(b2ContactListener* listener)
{
    // Flags are copied and cleared before the callbacks, so a listener sees none of them pending.
    // The mask also covers e_deferredDestroyFlag, so code that uses that bit must read it before
    // this call.
    const uint32_t deferred = m_flags;
    m_flags &= ~e_deferredFlags;
    if (deferred & e_deferredWakeFlag)
    {
        b2WakeForContact(m_fixtureA->GetBody());
        b2WakeForContact(m_fixtureB->GetBody());
    }
    // The wake above applies without a listener too.
    if (listener == nullptr)
        return;
    // Begin and End never come together, and PreSolve only while touching.
    if (deferred & e_deferredBeginFlag)
        listener->BeginContact(this);
    if (deferred & e_deferredPreSolveFlag)
        listener->PreSolve(this, &m_oldManifold);
    if (deferred & e_deferredEndFlag)
        listener->EndContact(this);
}
} // namespace zorva2d
