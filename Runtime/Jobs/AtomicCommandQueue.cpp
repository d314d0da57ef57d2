/*
 * Nodes circulate between two queues: a post takes a spent node, or allocates one when none is
 * left, and running its command makes it spent again.
 */
#include "Runtime/Jobs/AtomicCommandQueue.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/BatchedJobs.h"

AtomicCommandQueue::AtomicCommandQueue(MemLabelId label)
    : m_Label(label), m_Pending(AtomicQueue::Create(label)), m_Spent(AtomicQueue::Create(label))
{
}

AtomicCommandQueue::~AtomicCommandQueue()
{
    // Commands still pending are freed without being run.
    for (AtomicQueue* queue : {m_Pending, m_Spent})
    {
        while (AtomicNode* node = queue->Dequeue())
            ZORVA_FREE(m_Label, node);
        AtomicQueue::Destroy(queue, m_Label);
    }
}

AtomicNode* AtomicCommandQueue::TakeNode()
{
    if (AtomicNode* node = m_Spent->Dequeue())
        return node;
    return static_cast<AtomicNode*>(ZORVA_MALLOC_ALIGNED(m_Label, sizeof(AtomicNode), 16));
}

void AtomicCommandQueue::Enqueue(Command command, void* userData)
{
    AtomicNode* node = TakeNode();
    node->SetData(0, (void*)command);
    node->SetData(1, userData);
    m_Pending->Enqueue(node);
}

void AtomicCommandQueue::ExecuteAll(void* argument)
{
    // Runs until the queue is empty, so a command posted by a running command is run in this same
    // call.
    while (AtomicNode* node = m_Pending->Dequeue())
    {
        ((Command)node->Data(0))(argument, node->Data(1));
        m_Spent->Enqueue(node);
    }
}

void AtomicCommandQueue::ExecuteAllBatched()
{
    // Never kicks by itself, so all the commands' groups go to the workers together.
    JobKickBatch batch(0, JobKickBatch::kNeverKick);
    ExecuteAll(&batch);
    batch.Kick();
}
