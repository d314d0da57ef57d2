/*
 * Keeps the module's started flag and the global manager pointer, and supplies a lock-free message
 * queue, a xorshift generator and the reset of a connection slot. The queue is one linked list
 * shared by two threads: the producer appends at the tail and takes spent nodes off the front,
 * while the consumer moves the head along between them. ResetConnection draws its session value
 * from ZNETRandom, so the first reset may also seed the generator.
 */
#include "Modules/ZNET/Public/ZNET.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <cstring>
#include <mutex>

ZNETManager* g_ZNETManager = nullptr;
uint32_t g_ZNETManagerCounter = 0;

namespace
{
bool s_Initialized = false;
RuntimeInitCallbackRegistration s_ShutdownRegistration(nullptr, [](void*) { ZNETManager::Shutdown(); }, 0);
} // namespace

void ZNETManager::Shutdown()
{
    if (g_ZNETManager == nullptr)
        return;
    ZORVA_DELETE(g_ZNETManager, kMemZnet);
    g_ZNETManager = nullptr;
    g_ZNETManagerCounter = 0;
}

void OnApplicationSuspendZNET(bool suspending)
{
    if (suspending && g_ZNETManager != nullptr && g_ZNETManager->hostCount > 0)
        DebugStringToFile("Network layer will still work after application suspends", "Modules/ZNET/ZNETManager", 0,
                          kLogModeLog);
}

void InitializeZNETModule()
{
    s_Initialized = true;
}

void CleanupZNETModule()
{
    s_Initialized = false;
}

bool IsZNETModuleInitialized()
{
    return s_Initialized;
}

ZNETMessageQueue::ZNETMessageQueue()
{
    // The dummy node: head is always the last node consumed.
    Node* node = static_cast<Node*>(ZORVA_MALLOC_ALIGNED(kMemZnet, sizeof(Node), 16));
    node->next.store(nullptr, std::memory_order_relaxed);
    node->payload = nullptr;
    m_NodesAllocated = 1;
    m_First = m_HeadCopy = m_Tail = node;
    m_Head.store(node, std::memory_order_relaxed);
}

ZNETMessageQueue::~ZNETMessageQueue()
{
    // Spent nodes, the dummy and anything still queued form one chain from m_First, so this walk
    // frees them all. Payloads are not freed, and both threads must have finished with the queue.
    for (Node* node = m_First; node != nullptr;)
    {
        Node* next = node->next.load(std::memory_order_relaxed);
        ZORVA_FREE(kMemZnet, node);
        node = next;
    }
}

bool ZNETMessageQueue::Push(void* payload)
{
    Node* node = nullptr;
    // Nodes before the cached head are spent and free to reuse. Testing the cached copy first
    // means the shared m_Head is loaded only when the known spares have run out.
    if (m_First != m_HeadCopy)
    {
        node = m_First;
        m_First = m_First->next.load(std::memory_order_relaxed);
    }
    else
    {
        m_HeadCopy = m_Head.load(std::memory_order_acquire);
        if (m_First != m_HeadCopy)
        {
            node = m_First;
            m_First = m_First->next.load(std::memory_order_relaxed);
        }
        else
        {
            node = static_cast<Node*>(AllocateWithLabel(sizeof(Node), 16, kMemZnet, 1, __FILE__, __LINE__));
            if (node == nullptr)
                return false;
            ++m_NodesAllocated;
        }
    }
    node->next.store(nullptr, std::memory_order_relaxed);
    node->payload = payload;
    // Counted before the node is linked, so the consumer's decrement cannot come first and wrap
    // the unsigned count below zero.
    m_Count.fetch_add(1, std::memory_order_relaxed);
    // The release store publishes the payload and the null link; it pairs with the acquire load in
    // Pop.
    m_Tail->next.store(node, std::memory_order_release);
    m_Tail = node;
    return true;
}

void* ZNETMessageQueue::Pop()
{
    Node* head = m_Head.load(std::memory_order_relaxed);
    Node* next = head->next.load(std::memory_order_acquire);
    if (next == nullptr)
        return nullptr;
    void* payload = next->payload;
    // Hands the old head back to the producer, so its link had to be read before this. The node
    // just consumed becomes the new dummy.
    m_Head.store(next, std::memory_order_release);
    m_Count.fetch_sub(1, std::memory_order_relaxed);
    return payload;
}

uint32_t ZNETRandomState::Next()
{
    const uint32_t t = x ^ (x << 11);
    x = y;
    y = z;
    z = w;
    w = w ^ (w >> 19) ^ t ^ (t >> 8);
    return w;
}

uint32_t ZNETRandom()
{
    static std::once_flag s_Once;
    static ZNETRandomState s_State;
    std::call_once(s_Once, []
                   {
                       RandomGenerator seed;
                       GenerateRandomSeed(seed);
                       s_State = {seed.x, seed.y, seed.z, seed.w};
                   });
    // Drawn only by the manager's own code, on one thread.
    return s_State.Next();
}

void ResetConnection(ZNETConnection& connection, int variant)
{
    // Variants 1 to 4 give 12, 16, 20 and 24; anything else gives 6.
    connection.sizeField = static_cast<uint16_t>(variant >= 1 && variant <= 4 ? 12 + 4 * (variant - 1) : 6);
    const uint32_t now = static_cast<uint32_t>(TimeManager::GetRealTime() * 1000.0);
    // May wrap when the clock is below 1500, but an unsigned difference from now still comes out
    // as 1500.
    connection.lastSent = now - 1500;
    connection.lastReceived = now - 1500;
    connection.sentCount = 0;
    connection.receivedCount = 0;
    memset(connection.acknowledged, 0xFF, sizeof(connection.acknowledged));
    connection.sessionValue = ZNETRandom();
    memset(connection.buffer, 0, sizeof(connection.buffer));
    connection.bufferBits = 8 * sizeof(connection.buffer);
    uint32_t expected = connection.pending.load(std::memory_order_relaxed);
    // A failed exchange reloads expected, so the loop ends once zero has replaced whatever value
    // was current.
    while (!connection.pending.compare_exchange_weak(expected, 0))
    {
    }
    connection.state = 0;
}
