/*
 * Runs start-up and shutdown callbacks from one process-wide linked list and builds lazily created
 * globals on top of it. Nodes are linked in by static constructors in no dependable order, so each
 * run gathers the list and sorts it first. Clean-up walks the sorted nodes backwards and calls
 * only those whose start-up has run. Creating an object takes its lock; changing the list takes
 * none.
 */
#include "Runtime/Utilities/RuntimeStatic.h"

#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstring>

namespace
{
// Linked during static initialisation: a plain pointer, zero before any constructor runs.
RuntimeInitCallbackNode* s_FirstNode = nullptr;

// Callers walk a copy of the pointers, so a callback may register a node without disturbing the
// walk; that node waits for the next run.
void CollectSorted(dynamic_array<RuntimeInitCallbackNode*>& nodes)
{
    for (RuntimeInitCallbackNode* node = s_FirstNode; node; node = node->next)
        nodes.push_back(node);
    std::sort(nodes.begin(), nodes.end(),
              [](const RuntimeInitCallbackNode* a, const RuntimeInitCallbackNode* b)
              {
                  if (a->order != b->order)
                      return a->order < b->order;
                  // Makes the order total: std::sort may swap equal elements, and clean-up has to
                  // be the exact reverse of start-up.
                  return a < b;
              });
}

// Position, colour and first texture coordinate: the format text meshes are built with.
StaticMeshVertexFormat s_TextMeshVertexFormat(25);
} // namespace

void RuntimeInitCallbacks::Register(RuntimeInitCallbackNode& node, RuntimeInitCallbackNode::Function initialize,
                                    RuntimeInitCallbackNode::Function cleanup, int order, void* userData)
{
    node.order = order;
    node.initialize = initialize;
    node.cleanup = cleanup;
    node.userData = userData;
    node.done = false;
    node.previous = nullptr;
    node.next = s_FirstNode;
    if (s_FirstNode)
        s_FirstNode->previous = &node;
    s_FirstNode = &node;
}

void RuntimeInitCallbacks::Unregister(RuntimeInitCallbackNode& node)
{
    // A node without a previous one is either the head or not linked; the latter changes nothing.
    if (node.previous)
        node.previous->next = node.next;
    else if (s_FirstNode == &node)
        s_FirstNode = node.next;
    if (node.next)
        node.next->previous = node.previous;
    node.next = node.previous = nullptr;
}

void RuntimeInitCallbacks::ExecuteInitializations()
{
    dynamic_array<RuntimeInitCallbackNode*> nodes(kMemTempAlloc);
    CollectSorted(nodes);
    for (RuntimeInitCallbackNode* node : nodes)
    {
        if (node->initialize && !node->done)
            node->initialize(node->userData);
        // Set even without an initialise function, so that a node with only a clean-up function
        // still gets it called.
        node->done = true;
    }
}

void RuntimeInitCallbacks::ExecuteCleanups()
{
    dynamic_array<RuntimeInitCallbackNode*> nodes(kMemManager);
    CollectSorted(nodes);
    for (size_t i = nodes.size(); i-- > 0;)
    {
        RuntimeInitCallbackNode* node = nodes[i];
        if (node->cleanup && node->done)
            node->cleanup(node->userData);
        node->done = false;
    }
}

RuntimeStaticBase::RuntimeStaticBase(MemLabelId label, size_t alignment, const char* areaName, const char* objectName,
                                     size_t size, Construct construct, Destruct destruct)
    : m_Label(label), m_Alignment(alignment), m_Size(size), m_Construct(construct), m_Destruct(destruct)
{
    SetNames(areaName, objectName);
    RuntimeInitCallbacks::Register(m_Node, &InitializeCallback, &CleanupCallback, 0, this);
}

RuntimeStaticBase::~RuntimeStaticBase()
{
    // At process exit: the object itself stays, since other exit code may still reach it.
    RuntimeInitCallbacks::Unregister(m_Node);
}

void RuntimeStaticBase::SetNames(const char* areaName, const char* objectName)
{
    auto copy = [](char* target, const char* source)
    {
        size_t length = source ? strnlen(source, kNameCapacity - 1) : 0;
        if (length)
            memcpy(target, source, length);
        target[length] = 0;
    };
    copy(m_AreaName, areaName);
    copy(m_ObjectName, objectName);
}

void RuntimeStaticBase::Initialize()
{
    ReadWriteSpinLock::AutoWriteLock lock(m_Lock);
    if (m_Object.load(std::memory_order_relaxed))
        return;
    void* memory = AllocateWithLabel(m_Size, m_Alignment, m_Label, 0, __FILE__, __LINE__);
    // Stored only after construction; the release pairs with the acquire in GetRaw, so a thread
    // that sees the pointer also sees the built object.
    m_Object.store(m_Construct(memory, m_Label), std::memory_order_release);
}

void RuntimeStaticBase::Destroy()
{
    // Taking the pointer out first lets only one caller destroy the object, and GetIfExists
    // answers null while the destructor runs.
    void* object = m_Object.exchange(nullptr, std::memory_order_acq_rel);
    if (!object)
        return;
    m_Destruct(object);
    FreeWithLabel(object, m_Label);
}
