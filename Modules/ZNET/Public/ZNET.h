#pragma once
// The low-level datagram networking module. Only its registration, its shutdown and its building blocks are
// part of the engine: nothing creates the manager, so the shutdown finds none.

#include <atomic>
#include <cstddef>
#include <cstdint>

class ZNETManager
{
public:
    // Clean-up-only runtime callback; with no manager nothing happens.
    static void Shutdown();
    int hostCount = 0;
};

// Null in this engine; the counter beside it is reset at shutdown.
extern ZNETManager* g_ZNETManager;
extern uint32_t g_ZNETManagerCounter;

void OnApplicationSuspendZNET(bool suspending);

void InitializeZNETModule();
void CleanupZNETModule();
bool IsZNETModuleInitialized();

// One producer thread and one consumer thread. Consumed nodes go back to the producer for reuse.
class ZNETMessageQueue
{
public:
    ZNETMessageQueue();
    ~ZNETMessageQueue();
    ZNETMessageQueue(const ZNETMessageQueue&) = delete;
    ZNETMessageQueue& operator=(const ZNETMessageQueue&) = delete;

    // False when no node could be allocated.
    bool Push(void* payload);
    // Null when empty.
    void* Pop();
    uint32_t Count() const { return m_Count.load(std::memory_order_acquire); }
    uint32_t NodesAllocated() const { return m_NodesAllocated; }

private:
    struct alignas(16) Node
    {
        std::atomic<Node*> next;
        void* payload;
    };
    static_assert(sizeof(Node) == 16, "nodes are two pointers");

    // Producer side.
    Node* m_First;
    Node* m_HeadCopy;
    Node* m_Tail;
    uint32_t m_NodesAllocated = 0;
    // Consumer side, on a line of its own.
    alignas(64) std::atomic<Node*> m_Head;
    alignas(64) std::atomic<uint32_t> m_Count{0};
};

// 128-bit xorshift.
struct ZNETRandomState
{
    uint32_t x, y, z, w;
    uint32_t Next();
};
// Draws from the module's generator, seeded once from the engine's random seed.
uint32_t ZNETRandom();

struct ZNETConnection
{
    uint16_t sizeField;
    uint32_t lastSent;
    uint32_t lastReceived;
    uint32_t sentCount;
    uint32_t receivedCount;
    uint64_t acknowledged[8]; // 512 bits
    uint32_t sessionValue;
    uint8_t buffer[64];
    uint32_t bufferBits;
    std::atomic<uint32_t> pending;
    uint8_t state;
};

// Back to the slot's initial values; variant 1 to 4 is the connection configuration's.
void ResetConnection(ZNETConnection& connection, int variant);
