/*
 * Turns Box2D contact callbacks into one record per collider pair, and those records into enter,
 * stay and exit messages. BeginContact finds or makes the record and links the contact to it,
 * PreSolve and PostSolve fill in points, velocities and impulses, and EndContact unlinks it, while
 * a report state tracks what has yet to be told. ReportContacts makes messages with their own
 * copies of the records, serially or in jobs, then compacts and removes records, and only then
 * delivers. Contacts hold raw record pointers, so the pool never moves a record. m_Index maps a
 * key to a position in m_Pairs, so both must change together.
 */
#include "Modules/Physics2D/PhysicsContacts2D.h"

#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "External/Box2D/Box2D/Jobs/b2Contact.h"
#include "External/Box2D/Box2D/Jobs/b2Fixture.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Effector2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"

#include <box2d/b2_collision.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

using zorva2d::b2Contact;

// ---- pool

struct ContactPairPool2D::Chunk
{
    // While a record is free, its first byte holds the index of the next free one, so the free
    // list takes no extra space.
    Collision2DRecord records[kRecordsPerChunk];
    Chunk* next;
    // Valid only while freeCount is above zero: the last link is kRecordsPerChunk, one past the
    // end. That value must fit in a uint8_t.
    uint8_t firstFree;
    uint8_t freeCount;
};

// Releases whole chunks without running record destructors, so records still handed out die with
// the pool.
ContactPairPool2D::~ContactPairPool2D()
{
    for (Chunk* chunk = m_First; chunk != nullptr;)
    {
        Chunk* next = chunk->next;
        ZORVA_FREE(m_Label, chunk);
        chunk = next;
    }
}

ContactPairPool2D::Chunk* ContactPairPool2D::NewChunk()
{
    Chunk* chunk = static_cast<Chunk*>(ZORVA_MALLOC_ALIGNED(m_Label, sizeof(Chunk), 16));
    chunk->next = nullptr;
    chunk->firstFree = 0;
    chunk->freeCount = kRecordsPerChunk;
    // Chains record 0 to 1, 1 to 2 and so on. Nothing else in a record is initialised, so whoever
    // allocates one must set the fields it reads.
    for (int i = 0; i < kRecordsPerChunk; ++i)
        *reinterpret_cast<uint8_t*>(&chunk->records[i]) = uint8_t(i + 1);
    return chunk;
}

// Tries the chunk used last, then the first chunk with room, and appends a new chunk only when all
// are full. The scan leaves the last chunk in `tail`, so the new one can be linked without a
// second walk.
Collision2DRecord* ContactPairPool2D::Allocate()
{
    Chunk* chunk = m_LastUsed != nullptr && m_LastUsed->freeCount != 0 ? m_LastUsed : nullptr;
    Chunk* tail = nullptr;
    for (Chunk* c = m_First; chunk == nullptr && c != nullptr; c = c->next)
    {
        if (c->freeCount != 0)
            chunk = c;
        tail = c;
    }
    if (chunk == nullptr)
    {
        chunk = NewChunk();
        if (tail != nullptr)
            tail->next = chunk;
        else
            m_First = chunk;
    }
    m_LastUsed = chunk;
    Collision2DRecord* record = &chunk->records[chunk->firstFree];
    chunk->firstFree = *reinterpret_cast<uint8_t*>(record);
    --chunk->freeCount;
    return record;
}

// Finds the owning chunk by address range and pushes the record on the front of its free list. A
// record from no chunk of this pool is ignored. An emptied chunk stays allocated for reuse.
void ContactPairPool2D::Free(Collision2DRecord* record)
{
    for (Chunk* chunk = m_First; chunk != nullptr; chunk = chunk->next)
    {
        if (record < chunk->records || record >= chunk->records + kRecordsPerChunk)
            continue;
        *reinterpret_cast<uint8_t*>(record) = chunk->firstFree;
        chunk->firstFree = uint8_t(record - chunk->records);
        ++chunk->freeCount;
        return;
    }
}

// Makes every record free at once but keeps the chunks; pointers handed out earlier must not be
// used afterwards. A wholly free chunk is skipped because its list already covers all its records,
// in whatever order.
void ContactPairPool2D::FreeAll()
{
    for (Chunk* chunk = m_First; chunk != nullptr; chunk = chunk->next)
    {
        if (chunk->freeCount == kRecordsPerChunk)
            continue;
        chunk->firstFree = 0;
        chunk->freeCount = kRecordsPerChunk;
        for (int i = 0; i < kRecordsPerChunk; ++i)
            *reinterpret_cast<uint8_t*>(&chunk->records[i]) = uint8_t(i + 1);
    }
    m_LastUsed = m_First;
}

size_t ContactPairPool2D::GetChunkCount() const
{
    size_t count = 0;
    for (const Chunk* chunk = m_First; chunk != nullptr; chunk = chunk->next)
        ++count;
    return count;
}

// ---- contact callbacks

namespace
{
// A contact's link to its record is m_pair plus m_pairEntryIndex: 0 or more is its entry in the
// record, -1 means no entry, and -2 means it was turned away because the record was full.
Collision2DRecord* PairOf(const b2Contact* contact)
{
    return static_cast<Collision2DRecord*>(contact->m_pair);
}

// Clears the whole entry first, so step, impulses and points start at zero. With `swapped`,
// fixture B and its child index go into slot 0.
void WriteEntry(ContactEntry2D& entry, b2Contact* contact, bool enabled, bool swapped)
{
    std::memset(&entry, 0, sizeof(entry));
    entry.enabled = enabled;
    entry.contact = contact;
    entry.fixtures[0] = swapped ? contact->GetFixtureB() : contact->GetFixtureA();
    entry.fixtures[1] = swapped ? contact->GetFixtureA() : contact->GetFixtureB();
    entry.childIndices[0] = swapped ? contact->GetChildIndexB() : contact->GetChildIndexA();
    entry.childIndices[1] = swapped ? contact->GetChildIndexA() : contact->GetChildIndexB();
}

// The point's velocity on the body of `to` minus that on the body of `from`.
Vector2f RelativeVelocityAt(const zorva2d::b2Fixture* from, const zorva2d::b2Fixture* to, const b2Vec2& point)
{
    // Linear velocity plus the turning part at the arm from the centre of mass. With angular
    // velocity 2 and arm (0, 1), the turning part is (-2, 0).
    auto velocityAt = [&point](const zorva2d::b2Body* body) {
        const b2Vec2 arm = point - body->GetWorldCenter();
        const b2Vec2 v = body->GetLinearVelocity() + b2Cross(body->GetAngularVelocity(), arm);
        return Vector2f(v.x, v.y);
    };
    return velocityAt(to->GetBody()) - velocityAt(from->GetBody());
}

void StoreManifold(ContactEntry2D& entry, const b2Contact* contact, bool swapped, bool points)
{
    b2WorldManifold manifold;
    contact->GetWorldManifold(&manifold);
    // Box2D's normal points from fixture A to fixture B. Negating it when not swapped makes the
    // stored normal point from entry.fixtures[1] towards entry.fixtures[0] in both cases: with A
    // left of B, (1, 0) is stored as (-1, 0), and with B in slot 0 it stays (1, 0).
    const b2Vec2 normal = swapped ? manifold.normal : -manifold.normal;
    entry.normal = Vector2f(normal.x, normal.y);
    entry.pointCount = contact->GetManifold()->pointCount;
    if (!points)
        return;
    for (int i = 0; i < entry.pointCount && i < 2; ++i)
    {
        entry.points[i] = Vector2f(manifold.points[i].x, manifold.points[i].y);
        entry.separations[i] = manifold.separations[i];
    }
}

// Fills the gap with the last entry, so the order of entries isn't kept. The moved contact must
// learn its new index, or its later callbacks would write to the wrong entry. touchingCount is
// left to the caller.
void MoveLastEntryInto(Collision2DRecord& pair, int index)
{
    const int last = pair.trackedCount - 1;
    if (index != last)
    {
        pair.contacts[index] = pair.contacts[last];
        if (b2Contact* moved = pair.contacts[index].contact)
            moved->m_pairEntryIndex = index;
    }
    --pair.trackedCount;
}
} // namespace

void CompactContactEntries2D(Collision2DRecord& pair)
{
    for (int i = 0; i < pair.trackedCount;)
    {
        // The index stays put after a move because the entry moved in may be empty too. From [A,
        // null, B, null], slot 1 first receives the last null, then B, which leaves [A, B] and a
        // count of 2.
        if (pair.contacts[i].contact == nullptr)
            MoveLastEntryInto(pair, i);
        else
            ++i;
    }
}

PhysicsContacts2D::PhysicsContacts2D(MemLabelId label)
    : m_Label(label), m_Index(label), m_Pairs(label), m_Pool(label)
{
}

PhysicsContacts2D::~PhysicsContacts2D() = default;

// The record comes back unfilled. The caller must set its key before any other removal, since
// RemovePair reads the key of the pair it moves.
Collision2DRecord* PhysicsContacts2D::NewPair(const ColliderPairKey2D& key)
{
    Collision2DRecord* pair = m_Pool.Allocate();
    m_Index.insert(key, uint32_t(m_Pairs.size()));
    m_Pairs.push_back(pair);
    return pair;
}

// Does nothing for an unknown key. `key` may refer to the record's own key, as callers here do,
// because it isn't read again after the lookup and the record is freed last.
void PhysicsContacts2D::RemovePair(const ColliderPairKey2D& key)
{
    auto found = m_Index.find(key);
    if (found == m_Index.end())
        return;
    const uint32_t position = found->second;
    m_Index.erase(found);
    Collision2DRecord* pair = m_Pairs[position];
    // Contacts that still point at the record forget it. Trigger contacts have no entries: while the pair
    // counts touching contacts they are found on the first collider's body.
    for (int i = 0; i < pair->trackedCount; ++i)
        if (b2Contact* contact = pair->contacts[i].contact)
        {
            contact->m_pair = nullptr;
            contact->m_pairEntryIndex = -1;
        }
    if (pair->touchingCount > 0 && pair->colliders[0] != nullptr && !pair->colliders[0]->GetFixtures().empty())
        for (zorva2d::b2ContactEdge* edge = pair->colliders[0]->GetFixtures()[0]->GetBody()->GetContactList();
             edge != nullptr; edge = edge->next)
            if (edge->contact->m_pair == pair)
            {
                edge->contact->m_pair = nullptr;
                edge->contact->m_pairEntryIndex = -1;
            }
    // The last pair takes the freed position and its index value follows. With five pairs,
    // removing position 1 moves pair 4 there and changes its value from 4 to 1. Loops that remove
    // while walking m_Pairs must therefore look at the same position again.
    const uint32_t last = uint32_t(m_Pairs.size() - 1);
    if (position != last)
    {
        m_Pairs[position] = m_Pairs[last];
        m_Index.find(m_Pairs[position]->key)->second = position;
    }
    m_Pairs.pop_back();
    m_Pool.Free(pair);
}

const Collision2DRecord* PhysicsContacts2D::FindPair(const Collider2D* a, const Collider2D* b) const
{
    ColliderPairKey2D key{const_cast<Collider2D*>(a), const_cast<Collider2D*>(b)};
    // Keys hold the lower instance ID first, as in BeginContact, so the order of the arguments
    // doesn't matter.
    if (a != nullptr && b != nullptr && b->GetInstanceID() < a->GetInstanceID())
        std::swap(key.first, key.second);
    auto found = m_Index.find(key);
    return found != m_Index.end() ? m_Pairs[found->second] : nullptr;
}

void PhysicsContacts2D::BeginContact(b2Contact* contact)
{
    // The effector runs first because the flags are read just below: a contact marked
    // keep-disabled loses its enabled flag before `enabled` is taken for the record.
    Effector2D::OnContactBegin(contact);
    if ((contact->m_flags & b2Contact::e_keepDisabledFlag) != 0)
        contact->m_flags &= ~uint32_t(b2Contact::e_enabledFlag);
    const bool enabled = contact->IsEnabled();
    Collider2D* colliderA = static_cast<Collider2D*>(contact->GetFixtureA()->GetUserData());
    Collider2D* colliderB = static_cast<Collider2D*>(contact->GetFixtureB()->GetUserData());
    if (colliderA == nullptr || colliderB == nullptr)
        return;
    // With ID 40 on A and 12 on B, the key is (12, 40) and `swapped` is true, so both fixture
    // orders find the same record.
    const bool swapped = colliderB->GetInstanceID() < colliderA->GetInstanceID();
    const ColliderPairKey2D key{swapped ? colliderB : colliderA, swapped ? colliderA : colliderB};
    const bool trigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();

    auto found = m_Index.find(key);
    if (found != m_Index.end())
    {
        Collision2DRecord& pair = *m_Pairs[found->second];
        if (trigger)
        {
            pair.trigger = true;
            ++pair.touchingCount;
        }
        else
        {
            // A full record takes no more contacts. This one gets neither m_pair nor a place in
            // touchingCount, and the -2 tells EndContact not to count it down. Entries kept for
            // ended contacts still take up room until they are compacted.
            if (pair.trackedCount == Collision2DRecord::kMaxContacts)
            {
                contact->m_pairEntryIndex = -2;
                return;
            }
            pair.trigger = false;
            ++pair.touchingCount;
            WriteEntry(pair.contacts[pair.trackedCount], contact, enabled, pair.swapped);
            contact->m_pairEntryIndex = pair.trackedCount++;
        }
        contact->m_pair = &pair;
        // For a pair marked by MarkColliderPairs the record decides: the new contact takes over
        // the pair's enabled state, and the report state is left alone so that rebuilt contacts
        // don't look like a new touch.
        if (pair.reevaluate)
        {
            contact->SetKeepDisabled(!pair.enabled);
            contact->SetEnabled(pair.enabled);
        }
        else
        {
            pair.enabled = enabled;
            // Touching again before the report cancels the pending exit. An unreported enter stays
            // an enter, and a pair already reported as touching goes back to stay, so no exit and
            // second enter are sent.
            if (pair.reportState == kContactEnterAndExit)
                pair.reportState = kContactEnter;
            else if (pair.reportState == kContactExit)
                pair.reportState = kContactStay;
        }
        return;
    }

    // Pool memory is uninitialised, so the fields are set one by one. A trigger contact is counted
    // in touchingCount but gets no entry, which leaves trackedCount at 0.
    Collision2DRecord& pair = *NewPair(key);
    pair.trackedCount = 0;
    pair.reportState = kContactEnter;
    pair.touchingCount = 1;
    pair.colliders[0] = key.first;
    pair.colliders[1] = key.second;
    pair.rigidbodies[0] = key.first->GetAttachedRigidbody(false);
    pair.rigidbodies[1] = key.second->GetAttachedRigidbody(false);
    pair.receivingCollider = nullptr;
    pair.key = key;
    pair.enabled = enabled;
    pair.trigger = trigger;
    pair.reevaluate = false;
    pair.swapped = swapped;
    contact->m_pair = &pair;
    if (!trigger)
    {
        WriteEntry(pair.contacts[0], contact, enabled, swapped);
        contact->m_pairEntryIndex = 0;
        pair.trackedCount = 1;
    }
}

void PhysicsContacts2D::EndContact(b2Contact* contact)
{
    Effector2D::OnContactEnd(contact);
    // Puts the flags back to enabled, so a contact that touches again doesn't inherit a disabled
    // state from this touch.
    contact->m_flags = (contact->m_flags & ~uint32_t(b2Contact::e_keepDisabledFlag)) | b2Contact::e_enabledFlag;
    Collision2DRecord* pair = PairOf(contact);
    const int index = contact->m_pairEntryIndex;
    if (index == -2 || pair == nullptr)
    {
        contact->m_pairEntryIndex = -1;
        contact->m_pair = nullptr;
        return;
    }
    --pair->touchingCount;
    if (!pair->trigger && index >= 0 && index < pair->trackedCount)
    {
        // Before the enter is reported, the entry stays with a null contact so that the enter
        // message can still show it; ProcessPair queues the record for compaction later. Once the
        // enter has been reported, the entry can go at once.
        if (pair->reportState == kContactEnter || pair->reportState == kContactEnterAndExit)
            pair->contacts[index].contact = nullptr;
        else
            MoveLastEntryInto(*pair, index);
    }
    contact->m_pairEntryIndex = -1;
    contact->m_pair = nullptr;
    // The last contact to end decides the state: an unreported enter becomes enter-and-exit, a
    // stay becomes an exit. A marked pair is left for ProcessPair to judge, since its contacts may
    // begin again before the report.
    if (pair->touchingCount <= 0 && !pair->reevaluate)
    {
        if (pair->reportState == kContactEnter)
            pair->reportState = kContactEnterAndExit;
        else if (pair->reportState == kContactStay)
            pair->reportState = kContactExit;
    }
}

void PhysicsContacts2D::PreSolve(b2Contact* contact)
{
    Collision2DRecord* pair = PairOf(contact);
    const int index = contact->m_pairEntryIndex;
    if (index == -2 || pair == nullptr)
        return;
    pair->enabled = contact->IsEnabled();
    if (index < 0 || index >= pair->trackedCount)
        return;
    ContactEntry2D& entry = pair->contacts[index];
    StoreManifold(entry, contact, pair->swapped, true);
    // The first call for an entry in a step records the velocities before solving and zeroes the
    // impulses. Further calls in that step refresh the points but keep both, so PostSolve can add
    // up impulses over several solves.
    if (entry.step != m_Step)
    {
        b2WorldManifold manifold;
        contact->GetWorldManifold(&manifold);
        for (int i = 0; i < entry.pointCount && i < 2; ++i)
        {
            entry.relativeVelocities[i] = RelativeVelocityAt(entry.fixtures[0], entry.fixtures[1], manifold.points[i]);
            entry.normalImpulses[i] = 0.0f;
            entry.tangentImpulses[i] = 0.0f;
        }
    }
    entry.step = m_Step;
}

void PhysicsContacts2D::PostSolve(b2Contact* contact, const zorva2d::b2ContactImpulse* impulse)
{
    Collision2DRecord* pair = PairOf(contact);
    const int index = contact->m_pairEntryIndex;
    if (pair == nullptr || index < 0 || index >= pair->trackedCount)
        return;
    ContactEntry2D& entry = pair->contacts[index];
    // Refreshes only the normal and the point count; the points and separations remain those
    // PreSolve stored.
    StoreManifold(entry, contact, pair->swapped, false);
    for (int i = 0; i < entry.pointCount && i < 2 && i < impulse->count; ++i)
    {
        entry.normalImpulses[i] += impulse->normalImpulses[i];
        entry.tangentImpulses[i] += impulse->tangentImpulses[i];
    }
}

// Marks the collider's pairs so that contacts ending and beginning again before the next report
// cause no exit or enter. With the state set to stay, ProcessPair turns it into an exit only if
// nothing touches by then.
void PhysicsContacts2D::MarkColliderPairs(const Collider2D* collider)
{
    for (Collision2DRecord* pair : m_Pairs)
        if (pair->key.first == collider || pair->key.second == collider)
        {
            pair->reevaluate = true;
            pair->reportState = kContactStay;
        }
}

// Drops the pairs without sending an exit message.
void PhysicsContacts2D::RemoveColliderPairs(const Collider2D* collider)
{
    for (size_t i = 0; i < m_Pairs.size();)
    {
        const Collision2DRecord* pair = m_Pairs[i];
        if (pair->colliders[0] == collider || pair->colliders[1] == collider)
            RemovePair(pair->key);
        else
            ++i;
    }
}

// The pairs stay and only their pointers are cleared; later checks treat a null body as absent.
void PhysicsContacts2D::ForgetRigidbody(const Rigidbody2D* rigidbody)
{
    for (Collision2DRecord* pair : m_Pairs)
        for (Rigidbody2D*& held : pair->rigidbodies)
            if (held == rigidbody)
                held = nullptr;
}

// ---- report

// One job's share of a report: its messages, the pairs it leaves to compact and to remove, and the pool of
// its collision copies.
struct PhysicsContacts2D::ReportSlice
{
    explicit ReportSlice(MemLabelId label)
        : triggers(label), collisions(label), toCompact(label), toRemove(label), copies(label)
    {
    }
    dynamic_array<ContactMessage2D> triggers;
    dynamic_array<ContactMessage2D> collisions;
    dynamic_array<Collision2DRecord*> toCompact;
    dynamic_array<ColliderPairKey2D> toRemove;
    ContactPairPool2D copies;
    size_t begin = 0;
    size_t end = 0;

    // The pool keeps its chunks for the next report. Collision pointers in earlier messages become
    // invalid, so a slice must not be cleared while it is being delivered.
    void Clear()
    {
        triggers.resize_uninitialized(0);
        collisions.resize_uninitialized(0);
        toCompact.resize_uninitialized(0);
        toRemove.resize_uninitialized(0);
        copies.FreeAll();
    }
};

namespace
{
// Null counts as not awake, while a rigidbody without a Box2D body counts as awake. A sleeping
// body on a collider with no rigidbody therefore gets no stay messages, though enter and exit are
// still sent.
bool AwakeOrWithoutBody(const Rigidbody2D* rigidbody)
{
    return rigidbody != nullptr && (rigidbody->GetBody() == nullptr || rigidbody->GetBody()->IsAwake());
}

// A message's copy of the pair: the tracked entries and the pair's own fields; readers stop at the tracked
// count, so the entries past it are not copied.
Collision2DRecord* CopyForMessage(ContactPairPool2D& copies, const Collision2DRecord& pair)
{
    Collision2DRecord* copy = copies.Allocate();
    const int tracked = std::clamp(pair.trackedCount, 0, Collision2DRecord::kMaxContacts);
    std::memcpy(static_cast<void*>(copy->contacts), pair.contacts, sizeof(ContactEntry2D) * size_t(tracked));
    // Copies everything from trackedCount to the end of the record as raw bytes. This relies on
    // the layout: a field placed between the contacts and trackedCount would not be copied.
    constexpr size_t kFields = offsetof(Collision2DRecord, trackedCount);
    std::memcpy(reinterpret_cast<char*>(copy) + kFields, reinterpret_cast<const char*>(&pair) + kFields,
                sizeof(Collision2DRecord) - kFields);
    return copy;
}

// A body on its collider's own game object is left out, so that no game object gets a message twice.
Rigidbody2D* OtherObjectsBody(Rigidbody2D* rigidbody, const Collider2D* collider)
{
    return rigidbody != nullptr && rigidbody->GetGameObjectPtr() == collider->GetGameObjectPtr() ? nullptr
                                                                                                : rigidbody;
}

// Enter-and-exit maps to the enter message here; ProcessPair adds the exit itself.
const MessageIdentifier* MessageFor(int state, bool trigger)
{
    if (state == kContactEnter || state == kContactEnterAndExit)
        return trigger ? &kEnterTrigger2D : &kEnterContact2D;
    if (state == kContactExit)
        return trigger ? &kExitTrigger2D : &kExitContact2D;
    return trigger ? &kStayTrigger2D : &kStayContact2D;
}
} // namespace

// Turns one pair's state into messages and moves it on, even when no messages are wanted. It
// changes only this pair and the given slice, which lets jobs run it side by side; shared
// containers stay untouched, so removal is only asked for through `remove`.
void PhysicsContacts2D::ProcessPair(Collision2DRecord& pair, bool sendMessages, ReportSlice& slice, bool& remove)
{
    remove = false;
    if (pair.reevaluate)
    {
        pair.reevaluate = false;
        if (pair.touchingCount == 0)
            pair.reportState = kContactExit;
    }
    ContactMessage2D* added = nullptr;
    dynamic_array<ContactMessage2D>* list = pair.trigger ? &slice.triggers : &slice.collisions;
    if (sendMessages && (pair.reportState != kContactStay || AwakeOrWithoutBody(pair.rigidbodies[0]) ||
                         AwakeOrWithoutBody(pair.rigidbodies[1])))
    {
        ContactMessage2D message;
        message.message = MessageFor(pair.reportState, pair.trigger);
        message.colliders[0] = pair.colliders[0];
        message.colliders[1] = pair.colliders[1];
        message.rigidbodies[0] = OtherObjectsBody(pair.rigidbodies[0], pair.colliders[0]);
        message.rigidbodies[1] = OtherObjectsBody(pair.rigidbodies[1], pair.colliders[1]);
        message.collision = nullptr;
        // The message needs its own copy because the live record may be compacted or removed
        // before delivery.
        if (!pair.trigger)
            message.collision = CopyForMessage(slice.copies, pair);
        list->push_back(message);
        added = &list->back();
    }
    // The counts differ when ended contacts left entries behind, such as 1 touching and 3 tracked.
    // Compaction waits until after the copy above, so the message still carries those entries.
    if (pair.touchingCount != pair.trackedCount && !pair.trigger)
        slice.toCompact.push_back(&pair);
    if (pair.reportState == kContactEnterAndExit)
    {
        if (added != nullptr)
        {
            // Copied to a local before the push, because growing the list may move the element
            // `added` points to. The shared state is split in two: the first copy says enter, the
            // second says exit with no contacts.
            ContactMessage2D exit = *added;
            exit.message = pair.trigger ? &kExitTrigger2D : &kExitContact2D;
            if (!pair.trigger)
            {
                added->collision->reportState = kContactEnter;
                exit.collision = CopyForMessage(slice.copies, pair);
                exit.collision->trackedCount = 0;
                exit.collision->reportState = kContactExit;
                exit.collision->touchingCount = 0;
            }
            list->push_back(exit);
        }
        remove = true;
    }
    else if (pair.reportState == kContactExit)
        remove = true;
    else if (pair.reportState == kContactEnter)
        pair.reportState = kContactStay;
}

namespace
{
struct ReportJobData
{
    PhysicsContacts2D* store;
    PhysicsContacts2D::ReportSlice* slices;
    bool sendMessages;
};

// Restores the script-call restrictions however the delivery ends.
class ImmediateDestroyForbidden
{
public:
    ImmediateDestroyForbidden() : m_Previous(SetScriptCallRestrictions(GetScriptCallRestrictions() | kForbidImmediateDestroy)) {}
    ~ImmediateDestroyForbidden() { SetScriptCallRestrictions(m_Previous); }
    ImmediateDestroyForbidden(const ImmediateDestroyForbidden&) = delete;
    ImmediateDestroyForbidden& operator=(const ImmediateDestroyForbidden&) = delete;

private:
    uint32_t m_Previous;
};
} // namespace

// With a collider, reports only its pairs and stays on this thread; with null, reports all pairs
// and may use jobs. Records are brought up to date before delivery, since message receivers may
// call back into this store.
void PhysicsContacts2D::ReportContacts(Collider2D* collider, bool sendMessages)
{
    m_LastReportJobs = 0;
    if (m_Pairs.empty())
        return;
    const Physics2DSettings* settings = GetPhysics2DSettings();
    const bool jobs = collider == nullptr && settings != nullptr && settings->GetJobOptions().useMultithreading &&
                      JobQueueExists();
    if (!jobs)
    {
        std::unique_ptr<ReportSlice> own;
        // A report started from a message handler finds the kept slice in use and makes its own;
        // clearing the kept one would destroy the messages still being delivered. Only the call
        // that took the kept slice releases it.
        const bool kept = !m_KeptSliceInUse;
        if (kept && m_KeptSlice == nullptr)
            m_KeptSlice = std::make_unique<ReportSlice>(m_Label);
        ReportSlice& slice = kept ? *m_KeptSlice : *(own = std::make_unique<ReportSlice>(m_Label));
        slice.Clear();
        m_KeptSliceInUse = true;
        struct Release
        {
            bool& inUse;
            bool kept;
            ~Release()
            {
                if (kept)
                    inUse = false;
            }
        } release{m_KeptSliceInUse, kept};
        for (size_t i = 0; i < m_Pairs.size();)
        {
            Collision2DRecord& pair = *m_Pairs[i];
            if (collider != nullptr && pair.colliders[0] != collider && pair.colliders[1] != collider)
            {
                ++i;
                continue;
            }
            bool remove = false;
            ProcessPair(pair, sendMessages, slice, remove);
            if (!slice.toCompact.empty())
            {
                CompactContactEntries2D(pair);
                slice.toCompact.clear();
            }
            if (remove)
                RemovePair(pair.key); // the last pair moved into this place is processed next
            else
                ++i;
        }
        m_LastReportJobs = 1;
        if (sendMessages)
            Deliver(&slice, 1);
        return;
    }

    JobRange ranges[kMaxJobRanges];
    const int count = ConfigureJobRanges(ranges, m_Pairs.size(), kMinPairsPerJob);
    ReportSlice* slices = static_cast<ReportSlice*>(
        ZORVA_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(ReportSlice) * size_t(count), alignof(ReportSlice)));
    // The memory is raw, so each slice is constructed in place and later destroyed by hand. The
    // reserve covers one message per pair; an enter-and-exit pair adds two, so a list may still
    // grow.
    for (int j = 0; j < count; ++j)
    {
        new (&slices[j]) ReportSlice(kMemTempJobAlloc);
        slices[j].begin = ranges[j].startIndex;
        slices[j].end = ranges[j].startIndex + ranges[j].count;
        if (sendMessages)
        {
            slices[j].collisions.reserve(ranges[j].count);
            slices[j].triggers.reserve(ranges[j].count);
        }
    }
    ReportJobData data{this, slices, sendMessages};
    auto run = [](void* userData, unsigned index) {
        ReportJobData& job = *static_cast<ReportJobData*>(userData);
        ReportSlice& slice = job.slices[index];
        for (size_t i = slice.begin; i < slice.end; ++i)
        {
            Collision2DRecord& pair = *job.store->m_Pairs[i];
            bool remove = false;
            job.store->ProcessPair(pair, job.sendMessages, slice, remove);
            if (remove)
                slice.toRemove.push_back(pair.key);
        }
    };
    // One slice gains nothing from a worker: this thread would only wait for it.
    if (count == 1)
        run(&data, 0);
    else
    {
        JobFence fence;
        ScheduleJobForEach(fence, run, &data, unsigned(count));
        // The jobs use `data` and `slices` from this call, so it must wait here before reading the
        // results or leaving.
        CompleteFence(fence);
    }
    // Compaction comes first because a pair can be in both lists and RemovePair frees its record.
    // Removal goes by key, not position: with ten pairs, removing position 2 moves pair 9 there,
    // and its key still finds it.
    for (int j = 0; j < count; ++j)
    {
        for (Collision2DRecord* pair : slices[j].toCompact)
            CompactContactEntries2D(*pair);
        for (const ColliderPairKey2D& key : slices[j].toRemove)
            RemovePair(key);
    }
    m_LastReportJobs = count;
    if (sendMessages)
        Deliver(slices, count);
    // The slices own the collision copies that messages point to, so they are destroyed only after
    // delivery.
    for (int j = 0; j < count; ++j)
        slices[j].~ReportSlice();
    ZORVA_FREE(kMemTempJobAlloc, slices);
}

// Within a slice, trigger messages go out before collision messages; with several slices, one
// slice is finished before the next begins. Messages hold plain collider and body pointers, hence
// the ban on immediate destruction throughout.
void PhysicsContacts2D::Deliver(ReportSlice* slices, int count)
{
    ImmediateDestroyForbidden forbidden;
    for (int j = 0; j < count; ++j)
    {
        for (const ContactMessage2D& message : slices[j].triggers)
            DeliverOne(message);
        for (const ContactMessage2D& message : slices[j].collisions)
            DeliverOne(message);
    }
}

// The observer is told once per message, before any game object. Then each side's collider is sent
// the message, followed by its rigidbody if ProcessPair kept it as belonging to another game
// object.
void PhysicsContacts2D::DeliverOne(const ContactMessage2D& message)
{
    if (m_Observer != nullptr)
        m_Observer(m_ObserverData, message);
    if (!m_DeliverToGameObjects)
        return;
    const MessageIdentifier& id = *message.message;
    auto send = [&id](Component* target, MessageData& data) {
        if (target != nullptr && target->GetGameObjectPtr() != nullptr)
            target->GetGameObject().SendMessage(id, data);
    };
    for (int side = 0; side < 2; ++side)
    {
        MessageData data;
        if (message.collision != nullptr)
        {
            // Both sides share one copy, so the receiver is rewritten before each side's sends and
            // holds only for the duration of those calls. A trigger message carries the other
            // collider instead.
            message.collision->receivingCollider = message.colliders[side];
            data.SetData<Collision2DRecord*>(message.collision, id.parameterType);
        }
        else
            data.SetData<Object*>(message.colliders[1 - side], id.parameterType);
        send(message.colliders[side], data);
        send(message.rigidbodies[side], data);
    }
}
