#pragma once
// Creates, collides and destroys a world's contacts. Contacts live in the world list and in one of two arrays:
// ordinary contacts, and continuous ones (made while a body was a bullet), which alone get time of impact.

#include "External/Box2D/Box2D/Jobs/b2BroadPhase.h"
#include "External/Box2D/Box2D/Jobs/b2WorldTypes.h"

#include "Runtime/Utilities/dynamic_array.h"

class b2BlockAllocator;

namespace zorva2d
{
class b2ContactManager
{
public:
    b2ContactManager();

    // Candidate pair from the broad phase (proxy user data of both leaves).
    void AddPair(void* proxyUserDataA, void* proxyUserDataB);
    // The pair's checks without creating anything: other bodies, no such contact yet, the bodies and the
    // filter agree. Reads only, so new-contact jobs call it.
    bool ShouldCreatePair(const b2FixtureProxy* proxyA, const b2FixtureProxy* proxyB) const;
    bool HasContact(const b2FixtureProxy* proxyA, const b2FixtureProxy* proxyB) const;
    void CreatePair(b2FixtureProxy* proxyA, b2FixtureProxy* proxyB);
    void AddContact(b2Contact* contact);
    void Destroy(b2Contact* contact);
    void Collide(dynamic_array<b2Contact*>& contacts);
    void FindNewContacts();
    void DestroyAllContacts();
    int32 GetContactCount() const { return int32(m_contacts.size() + m_continuousContacts.size()); }

    b2BroadPhase m_broadPhase;
    b2Contact* m_contactList = nullptr;
    b2ContactFilter* m_contactFilter;
    b2ContactListener* m_contactListener;
    b2BlockAllocator* m_allocator = nullptr;
    dynamic_array<b2Contact*> m_contacts;
    dynamic_array<b2Contact*> m_continuousContacts;
};

b2ContactFilter* b2GetDefaultContactFilter();
b2ContactListener* b2GetDefaultContactListener();
} // namespace zorva2d
