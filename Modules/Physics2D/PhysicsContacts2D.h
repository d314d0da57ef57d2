#pragma once
// The contacts store of one 2D scene. The world reports contacts fixture by fixture; the store folds them
// into one record per pair of colliders, keeps the points of up to 32 contacts of each solid pair, moves
// each pair through its report states and, after a step, turns the states into the six 2D collision and
// trigger messages for the game objects of both colliders and of their bodies.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zorva2d
{
class b2Contact;
class b2Fixture;
struct b2ContactImpulse;
} // namespace zorva2d

class Collider2D;
class MessageIdentifier;
class Rigidbody2D;

// One world contact of a pair, as the first collider sees it: the normal points from the second collider
// toward the first, a relative velocity is the second body's minus the first's at the point.
struct ContactEntry2D
{
    bool enabled;
    zorva2d::b2Contact* contact; // null once ended while the pair still owes its enter
    zorva2d::b2Fixture* fixtures[2];
    int32_t childIndices[2];
    uint32_t step; // the store's step of the last point update
    int32_t pointCount;
    Vector2f normal;
    Vector2f points[2];
    Vector2f relativeVelocities[2];
    float separations[2];
    float normalImpulses[2];
    float tangentImpulses[2];
};
static_assert(sizeof(ContactEntry2D) == 112, "contact entries are 112 bytes");

enum ContactReportState2D : int32_t
{
    kContactEnter = 1,
    kContactExit = 2,
    kContactEnterAndExit = 3,
    kContactStay = 4,
};

struct ColliderPairKey2D
{
    Collider2D* first;
    Collider2D* second;
    bool operator==(const ColliderPairKey2D& other) const { return first == other.first && second == other.second; }
};

struct ColliderPairKeyHash2D
{
    size_t operator()(const ColliderPairKey2D& key) const
    {
        const uint64_t a = uint64_t(reinterpret_cast<uintptr_t>(key.first));
        const uint64_t b = uint64_t(reinterpret_cast<uintptr_t>(key.second));
        uint64_t h = a * 0x9E3779B97F4A7C15ull ^ (b + 0x7F4A7C159E3779B9ull + (a << 6) + (a >> 2));
        h ^= h >> 29;
        return size_t(h);
    }
};

// A pair of colliders; a copy of it is what a collision message carries to scripts.
struct Collision2DRecord
{
    static constexpr int kMaxContacts = 32;

    ContactEntry2D contacts[kMaxContacts];
    int32_t trackedCount; // 0 for a trigger pair
    int32_t reportState;
    int32_t touchingCount;
    Collider2D* colliders[2]; // ordered by instance ID
    Rigidbody2D* rigidbodies[2]; // null for the ground body
    Collider2D* receivingCollider; // the side a collision message is being delivered to
    ColliderPairKey2D key;
    bool enabled;
    bool trigger;
    bool reevaluate;
    bool swapped; // the first collider owns the world contact's fixture B
};

// Records of 255 per chunk; a free record's first byte names the next free record of its chunk.
class ContactPairPool2D
{
public:
    static constexpr int kRecordsPerChunk = 255;

    explicit ContactPairPool2D(MemLabelId label) : m_Label(label) {}
    ~ContactPairPool2D();
    ContactPairPool2D(const ContactPairPool2D&) = delete;
    ContactPairPool2D& operator=(const ContactPairPool2D&) = delete;

    Collision2DRecord* Allocate();
    void Free(Collision2DRecord* record);
    // Every record free again; the chunks stay for the next records.
    void FreeAll();
    size_t GetChunkCount() const;

private:
    struct Chunk;
    Chunk* NewChunk();

    MemLabelId m_Label;
    Chunk* m_First = nullptr;
    Chunk* m_LastUsed = nullptr;
};

// What a report delivers for one pair: for a collision, the copy of the pair record it carries.
struct ContactMessage2D
{
    const MessageIdentifier* message;
    Collider2D* colliders[2];
    Rigidbody2D* rigidbodies[2];
    Collision2DRecord* collision; // null for a trigger
};

class PhysicsContacts2D
{
public:
    // Pairs per report job at the least.
    static constexpr size_t kMinPairsPerJob = 100;

    explicit PhysicsContacts2D(MemLabelId label);
    virtual ~PhysicsContacts2D();
    PhysicsContacts2D(const PhysicsContacts2D&) = delete;
    PhysicsContacts2D& operator=(const PhysicsContacts2D&) = delete;

    void BeginContact(zorva2d::b2Contact* contact);
    void EndContact(zorva2d::b2Contact* contact);
    void PreSolve(zorva2d::b2Contact* contact);
    void PostSolve(zorva2d::b2Contact* contact, const zorva2d::b2ContactImpulse* impulse);

    // Turns the pairs' states into messages (all pairs, or only the collider's) and delivers them when asked.
    // All pairs go through jobs when the settings ask for multithreading.
    void ReportContacts(Collider2D* collider, bool sendMessages);
    // The collider's pairs continue through a rebuild: they stay without a new enter.
    void MarkColliderPairs(const Collider2D* collider);
    // Drops the collider's pairs without messages.
    void RemoveColliderPairs(const Collider2D* collider);
    // A body going away leaves the pairs that still name it (those of its disabled colliders, which report
    // at the next step) without it, so that no report reads it afterwards.
    void ForgetRigidbody(const Rigidbody2D* rigidbody);

    void AdvanceStep() { ++m_Step; }
    uint32_t GetStep() const { return m_Step; }
    size_t GetPairCount() const { return m_Pairs.size(); }
    const Collision2DRecord* GetPair(size_t index) const { return m_Pairs[index]; }
    const Collision2DRecord* FindPair(const Collider2D* a, const Collider2D* b) const;
    // The job count of the last report (1 when it ran serially, 0 when there was nothing to report).
    int GetLastReportJobCount() const { return m_LastReportJobs; }

    // The messages of the last report, in delivery order, are handed here before delivery when set; tests
    // and benchmarks record them.
    typedef void (*MessageObserver)(void* userData, const ContactMessage2D& message);
    void SetMessageObserver(MessageObserver observer, void* userData)
    {
        m_Observer = observer;
        m_ObserverData = userData;
    }
    // Delivery to game objects; off, only the observer sees the messages.
    void SetDeliverToGameObjects(bool deliver) { m_DeliverToGameObjects = deliver; }

    struct ReportSlice;

private:
    Collision2DRecord* NewPair(const ColliderPairKey2D& key);
    void RemovePair(const ColliderPairKey2D& key);
    void ProcessPair(Collision2DRecord& pair, bool sendMessages, ReportSlice& slice, bool& remove);
    void Deliver(ReportSlice* slices, int count);
    void DeliverOne(const ContactMessage2D& message);

    MemLabelId m_Label;
    // The serial report's messages and copies, kept from step to step so that their memory is reused; a report
    // begun while it is in use (from a handler) makes its own.
    std::unique_ptr<ReportSlice> m_KeptSlice;
    bool m_KeptSliceInUse = false;
    core::hash_map<ColliderPairKey2D, uint32_t, ColliderPairKeyHash2D> m_Index;
    dynamic_array<Collision2DRecord*> m_Pairs;
    ContactPairPool2D m_Pool;
    uint32_t m_Step = 0;
    int m_LastReportJobs = 0;
    MessageObserver m_Observer = nullptr;
    void* m_ObserverData = nullptr;
    bool m_DeliverToGameObjects = true;
};

// Removes entries whose contact is null, moving the last entry into each hole.
void CompactContactEntries2D(Collision2DRecord& pair);
