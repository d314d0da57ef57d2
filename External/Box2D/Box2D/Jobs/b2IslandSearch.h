#pragma once
// The depth-first island search both discrete solves share. The island type decides how bodies, contacts and
// joints are taken in: the serial island gives every body the next index, a job group shares static bodies
// between its islands.

#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "External/Box2D/Box2D/Jobs/b2Contact.h"
#include "External/Box2D/Box2D/Jobs/b2Fixture.h"
#include "External/Box2D/Box2D/Jobs/b2Joint.h"

namespace zorva2d
{
// Island flags must be clear on everything not yet searched; the stack holds the world's body count.
template <class Island> void b2SearchIsland(b2Body* seed, b2Body** stack, Island& island)
{
    int32 stackCount = 0;
    stack[stackCount++] = seed;
    seed->m_flags |= b2Body::e_islandFlag;
    while (stackCount > 0)
    {
        b2Body* b = stack[--stackCount];
        island.Add(b);
        // Static bodies join the island but do not carry it further.
        if (b->m_type == b2_staticBody)
            continue;
        b->m_flags |= b2Body::e_awakeFlag;

        for (b2ContactEdge* ce = b->m_contactList; ce; ce = ce->next)
        {
            b2Contact* contact = ce->contact;
            if (contact->m_flags & b2Contact::e_islandFlag)
                continue;
            if (!contact->IsEnabled() || !contact->IsTouching())
                continue;
            if (contact->m_fixtureA->m_isSensor || contact->m_fixtureB->m_isSensor)
                continue;
            b2Body* other = ce->other;
            // Kinematic and static pairs are never solved.
            if (b->m_type != b2_dynamicBody && other->m_type != b2_dynamicBody)
                continue;
            island.Add(contact);
            contact->m_flags |= b2Contact::e_islandFlag;
            if (other->m_flags & b2Body::e_islandFlag)
                continue;
            stack[stackCount++] = other;
            other->m_flags |= b2Body::e_islandFlag;
        }

        for (b2JointEdge* je = b->m_jointList; je; je = je->next)
        {
            if (je->joint->m_islandFlag)
                continue;
            b2Body* other = je->other;
            if (!other->IsActive())
                continue;
            island.Add(je->joint);
            je->joint->m_islandFlag = true;
            if (other->m_flags & b2Body::e_islandFlag)
                continue;
            stack[stackCount++] = other;
            other->m_flags |= b2Body::e_islandFlag;
        }
    }
}

// Whether a body seeds a new island: awake, active and in none yet.
inline bool b2IsIslandSeed(const b2Body* body)
{
    return (body->m_flags & (b2Body::e_islandFlag | b2Body::e_awakeFlag | b2Body::e_activeFlag)) ==
           (b2Body::e_awakeFlag | b2Body::e_activeFlag);
}
} // namespace zorva2d
