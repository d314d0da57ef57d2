/*
 * Looks after a world's contacts from the first proxy overlap to their removal. Candidate pairs
 * from the broad phase enter through AddPair, which filters them, has the factory build a contact
 * and links it. Collide then walks one array, dropping contacts whose filter now refuses them or
 * whose proxies have parted, and updating the rest where a body is awake. Each contact sits in
 * four places, the world list, one array and the lists of its two bodies, so AddContact and
 * Destroy must stay mirror images. The allocator pointer starts null and must be set before the
 * first pair is created.
 */
#include "External/Box2D/Box2D/Jobs/b2ContactManager.h"

#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "External/Box2D/Box2D/Jobs/b2Contact.h"
#include "External/Box2D/Box2D/Jobs/b2Fixture.h"

namespace zorva2d
{
// A shared nonzero group decides alone: positive collides, negative does not. Otherwise each mask
// must accept the other's category. Category 2 with mask 4 meets category 4 with mask 2 and
// collides; change the second mask to 1 and 2 & 1 is 0, so it does not.
bool b2ContactFilter::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    const b2Filter& filterA = fixtureA->GetFilterData();
    const b2Filter& filterB = fixtureB->GetFilterData();
    if (filterA.groupIndex == filterB.groupIndex && filterA.groupIndex != 0)
        return filterA.groupIndex > 0;
    return (filterA.maskBits & filterB.categoryBits) != 0 && (filterA.categoryBits & filterB.maskBits) != 0;
}

// Managers share this one static filter and do not own it.
b2ContactFilter* b2GetDefaultContactFilter()
{
    static b2ContactFilter filter;
    return &filter;
}

b2ContactListener* b2GetDefaultContactListener()
{
    static b2ContactListener listener;
    return &listener;
}

b2ContactManager::b2ContactManager()
    : m_contactFilter(b2GetDefaultContactFilter()), m_contactListener(b2GetDefaultContactListener()),
      m_contacts(kMemPhysics2D), m_continuousContacts(kMemPhysics2D)
{
    m_contacts.reserve(1024);
    m_continuousContacts.reserve(1024);
}

// The user data must be b2FixtureProxy pointers, as the casts are unchecked.
void b2ContactManager::AddPair(void* proxyUserDataA, void* proxyUserDataB)
{
    b2FixtureProxy* proxyA = static_cast<b2FixtureProxy*>(proxyUserDataA);
    b2FixtureProxy* proxyB = static_cast<b2FixtureProxy*>(proxyUserDataB);
    if (ShouldCreatePair(proxyA, proxyB))
        CreatePair(proxyA, proxyB);
}

// Walks the contact list of B's body and looks for the same fixtures and children. The cost grows
// with the number of contacts on that body.
bool b2ContactManager::HasContact(const b2FixtureProxy* proxyA, const b2FixtureProxy* proxyB) const
{
    const b2Fixture* fixtureA = proxyA->fixture;
    const b2Fixture* fixtureB = proxyB->fixture;
    const int32 indexA = proxyA->childIndex;
    const int32 indexB = proxyB->childIndex;
    const b2Body* bodyA = fixtureA->GetBody();
    for (const b2ContactEdge* edge = fixtureB->GetBody()->GetContactList(); edge; edge = edge->next)
    {
        if (edge->other != bodyA)
            continue;
        const b2Contact* c = edge->contact;
        const b2Fixture* fA = c->GetFixtureA();
        const b2Fixture* fB = c->GetFixtureB();
        const int32 iA = c->GetChildIndexA();
        const int32 iB = c->GetChildIndexB();
        // Both orders are compared because the factory may have swapped the fixtures.
        if ((fA == fixtureA && fB == fixtureB && iA == indexA && iB == indexB) ||
            (fA == fixtureB && fB == fixtureA && iA == indexB && iB == indexA))
            return true;
    }
    return false;
}

bool b2ContactManager::ShouldCreatePair(const b2FixtureProxy* proxyA, const b2FixtureProxy* proxyB) const
{
    b2Fixture* fixtureA = proxyA->fixture;
    b2Fixture* fixtureB = proxyB->fixture;
    const b2Body* bodyA = fixtureA->GetBody();
    const b2Body* bodyB = fixtureB->GetBody();
    // HasContact keeps a pair unique when it is reported again while its contact still exists.
    if (bodyA == bodyB || HasContact(proxyA, proxyB))
        return false;
    if (!bodyB->ShouldCollide(bodyA))
        return false;
    // The filter runs last, after the built-in checks; without a filter the pair is accepted.
    return m_contactFilter == nullptr || m_contactFilter->ShouldCollide(fixtureA, fixtureB);
}

void b2ContactManager::CreatePair(b2FixtureProxy* proxyA, b2FixtureProxy* proxyB)
{
    // Create gives null for shape types without an evaluation function, such as two edges, and
    // then nothing is linked.
    if (b2Contact* c = b2Contact::Create(proxyA->fixture, proxyA->childIndex, proxyB->fixture, proxyB->childIndex,
                                         m_allocator))
        AddContact(c);
}

void b2ContactManager::AddContact(b2Contact* c)
{
    // Fixtures come from the contact, not the proxies, since Create may have exchanged them.
    b2Fixture* fixtureA = c->GetFixtureA();
    b2Fixture* fixtureB = c->GetFixtureB();
    b2Body* bodyA = fixtureA->GetBody();
    b2Body* bodyB = fixtureB->GetBody();
    const bool sensorA = fixtureA->IsSensor();
    const bool sensorB = fixtureB->IsSensor();

    // Chosen once, at creation. The flag later tells Destroy which array holds the contact, so it
    // must not change while the contact is stored.
    if (!sensorA && !sensorB && (bodyA->IsBullet() || bodyB->IsBullet()))
    {
        c->m_flags |= b2Contact::e_continuousFlag;
        c->m_arrayIndex = int32(m_continuousContacts.size());
        m_continuousContacts.push_back(c);
    }
    else
    {
        // The size before the push is the slot the contact is about to fill.
        c->m_arrayIndex = int32(m_contacts.size());
        m_contacts.push_back(c);
    }

    c->m_prev = nullptr;
    c->m_next = m_contactList;
    if (m_contactList)
        m_contactList->m_prev = c;
    m_contactList = c;

    // The list nodes are part of the contact itself, so they need no allocation and vanish with
    // it. Node A hangs in body A's list and names body B as the other end.
    c->m_nodeA.contact = c;
    c->m_nodeA.other = bodyB;
    c->m_nodeA.prev = nullptr;
    c->m_nodeA.next = bodyA->m_contactList;
    if (bodyA->m_contactList)
        bodyA->m_contactList->prev = &c->m_nodeA;
    bodyA->m_contactList = &c->m_nodeA;

    c->m_nodeB.contact = c;
    c->m_nodeB.other = bodyA;
    c->m_nodeB.prev = nullptr;
    c->m_nodeB.next = bodyB->m_contactList;
    if (bodyB->m_contactList)
        bodyB->m_contactList->prev = &c->m_nodeB;
    bodyB->m_contactList = &c->m_nodeB;

    // A sensor wakes what it touches only from a static body.
    const bool staticA = bodyA->GetType() == b2_staticBody;
    const bool staticB = bodyB->GetType() == b2_staticBody;
    // A sensor on a static body wakes a solid body that enters it, whereas a sensor carried by a
    // moving body wakes nobody.
    bool wake;
    if (!sensorA && !sensorB)
        wake = true;
    else if (!sensorA)
        wake = staticB;
    else if (!sensorB)
        wake = staticA;
    else
        wake = staticA || staticB;
    if (wake)
    {
        b2WakeForContact(bodyA);
        b2WakeForContact(bodyB);
    }
}

void b2ContactManager::Destroy(b2Contact* c)
{
    b2Body* bodyA = c->GetFixtureA()->GetBody();
    b2Body* bodyB = c->GetFixtureB()->GetBody();
    // The listener is told first, while the contact is still fully linked and readable.
    if (m_contactListener && c->IsTouching())
        m_contactListener->EndContact(c);

    if (c->m_prev)
        c->m_prev->m_next = c->m_next;
    if (c->m_next)
        c->m_next->m_prev = c->m_prev;
    if (c == m_contactList)
        m_contactList = c->m_next;

    dynamic_array<b2Contact*>& array = c->IsContinuous() ? m_continuousContacts : m_contacts;
    // The last contact fills the gap: removing q from p, q, r moves r to slot 1 and gives it index
    // 1. If c is itself last, both writes are harmless and the pop removes it.
    b2Contact* last = array.back();
    array[c->m_arrayIndex] = last;
    last->m_arrayIndex = c->m_arrayIndex;
    array.pop_back();

    if (c->m_nodeA.prev)
        c->m_nodeA.prev->next = c->m_nodeA.next;
    if (c->m_nodeA.next)
        c->m_nodeA.next->prev = c->m_nodeA.prev;
    // The node may be the list head, which no neighbour points to, so the body's pointer has to
    // advance as well.
    if (&c->m_nodeA == bodyA->m_contactList)
        bodyA->m_contactList = c->m_nodeA.next;

    if (c->m_nodeB.prev)
        c->m_nodeB.prev->next = c->m_nodeB.next;
    if (c->m_nodeB.next)
        c->m_nodeB.next->prev = c->m_nodeB.prev;
    if (&c->m_nodeB == bodyB->m_contactList)
        bodyB->m_contactList = c->m_nodeB.next;

    // Last, because it frees the memory holding the links used above; it also wakes both bodies if
    // solid points existed.
    b2Contact::Destroy(c, m_allocator);
}

void b2ContactManager::Collide(dynamic_array<b2Contact*>& contacts)
{
    // Destroying the contact in slot i moves the array's last contact there: slot i is visited again.
    size_t i = 0;
    while (i < contacts.size())
    {
        b2Contact* c = contacts[i];
        b2Fixture* fixtureA = c->GetFixtureA();
        b2Fixture* fixtureB = c->GetFixtureB();
        b2Body* bodyA = fixtureA->GetBody();
        b2Body* bodyB = fixtureB->GetBody();

        // Filtering is repeated on request only, and ahead of the awake test, so a changed filter
        // also removes contacts between sleeping bodies.
        if (c->m_flags & b2Contact::e_filterFlag)
        {
            if (!bodyB->ShouldCollide(bodyA) ||
                (m_contactFilter && !m_contactFilter->ShouldCollide(fixtureA, fixtureB)))
            {
                Destroy(c);
                continue;
            }
            c->m_flags &= ~b2Contact::e_filterFlag;
        }

        // With neither body awake and non-static the contact keeps its manifold and touching state
        // unchanged.
        if (!bodyA->IsAwakeAndNonStatic() && !bodyB->IsAwakeAndNonStatic())
        {
            ++i;
            continue;
        }

        const int32 proxyIdA = fixtureA->m_proxies[c->GetChildIndexA()].proxyId;
        const int32 proxyIdB = fixtureB->m_proxies[c->GetChildIndexB()].proxyId;
        // The contact lives as long as the proxies overlap, which may be longer than the shapes
        // touch.
        if (!m_broadPhase.TestOverlap(proxyIdA, proxyIdB))
        {
            Destroy(c);
            continue;
        }

        c->Update(m_contactListener);
        ++i;
    }
}

void b2ContactManager::FindNewContacts() { m_broadPhase.UpdatePairs(this); }

void b2ContactManager::DestroyAllContacts()
{
    m_broadPhase.ClearMoveBuffer();
    // Destroy moves the list head on, so the loop ends once the list is empty; touching contacts
    // still report their End.
    while (m_contactList)
        Destroy(m_contactList);
}
} // namespace zorva2d
