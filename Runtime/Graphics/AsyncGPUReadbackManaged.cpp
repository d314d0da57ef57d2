/*
 * Keeps script readback requests as nodes on three circular lists and drives them from one global
 * manager. A request takes a free node, starts its readback and joins the active list; the frame
 * update then releases the nodes finished last time, moves newly finished ones to the done list
 * and calls their callbacks. Creating the manager hooks it into the player loop and the domain
 * unload, and destroying it removes both hooks.
 */
#include "Runtime/Graphics/AsyncGPUReadbackManaged.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Shaders/ComputeBuffer.h"

#include <climits>

namespace
{
AsyncGPUReadbackManager* s_Manager = nullptr;

void UpdateGlobalManager()
{
    if (s_Manager != nullptr)
        s_Manager->UpdateAsyncReadbacks();
}

void ReleaseGlobalReadbacks()
{
    if (s_Manager != nullptr)
        s_Manager->ReleaseAllAsyncReadbacks();
}
} // namespace

AsyncGPUReadbackManager::AsyncGPUReadbackManager()
{
    // A head that points to itself is an empty list, so linking and unlinking need no null checks.
    for (AsyncGPUReadbackNode* head : {&m_Active, &m_Done, &m_Free})
        head->previous = head->next = head;
}

AsyncGPUReadbackManager::~AsyncGPUReadbackManager()
{
    // This moves every node to the free list, so the loop below finds them all.
    ReleaseAllAsyncReadbacks();
    while (m_Free.next != &m_Free)
    {
        AsyncGPUReadbackNode* node = m_Free.next;
        // Must come before the delete, since it advances m_Free.next past the node.
        Unlink(*node);
        ZORVA_DELETE(node, kMemGfxDevice);
    }
}

void AsyncGPUReadbackManager::Unlink(AsyncGPUReadbackNode& node)
{
    node.previous->next = node.next;
    node.next->previous = node.previous;
    // Pointing the node at itself makes a second Unlink harmless.
    node.previous = node.next = &node;
}

void AsyncGPUReadbackManager::LinkFront(AsyncGPUReadbackNode& head, AsyncGPUReadbackNode& node)
{
    // The node must be off any list by now. The old first node is read from head.next before the
    // last line overwrites it.
    node.next = head.next;
    node.previous = &head;
    head.next->previous = &node;
    head.next = &node;
}

size_t AsyncGPUReadbackManager::CountOf(const AsyncGPUReadbackNode& head)
{
    size_t count = 0;
    for (const AsyncGPUReadbackNode* node = head.next; node != &head; node = node->next)
        ++count;
    return count;
}

int32_t AsyncGPUReadbackManager::GetStatus(const AsyncGPUReadbackNode& node)
{
    const int32_t status = node.readback.GetStatus();
    // A node without device data thus compares as not in flight, and a callback set on it is
    // called at once.
    return status == kAsyncReadbackInvalid ? INT_MAX : status;
}

AsyncGPUReadbackNode* AsyncGPUReadbackManager::TakeNode(uint64_t bytes)
{
    // A reused node keeps the version raised at its release, so handles to its former request do
    // not match the new one.
    AsyncGPUReadbackNode* node = m_Free.next != &m_Free ? m_Free.next : nullptr;
    if (node != nullptr)
        Unlink(*node);
    else
    {
        node = ZORVA_NEW(AsyncGPUReadbackNode, kMemGfxDevice)();
        node->previous = node->next = node;
    }
    // The cast loses nothing: a buffer size is 32 bits wide, and the texture path refuses larger
    // results.
    node->readback.Init(uint32_t(bytes), false);
    return node;
}

AsyncGPUReadbackHandle AsyncGPUReadbackManager::RequestBufferReadback(ComputeBuffer& buffer, uint32_t size,
                                                                      uint32_t offset)
{
    const uint64_t total = buffer.GetCount() * buffer.GetStride();
    // Summed in 64 bits so that it cannot wrap. In a 64-byte buffer, size 16 at offset 48 is
    // accepted, while offset 49 needs 65 bytes and gives the null handle.
    const uint64_t bytes = size != 0 && uint64_t(size) + offset <= total ? size : 0;
    if (bytes == 0)
        return AsyncGPUReadbackHandle{nullptr, 0};
    AsyncGPUReadbackNode* node = TakeNode(bytes);
    node->readback.RequestBuffer(&buffer, size, offset);
    // The node joins the active list whatever the request returned; the update moves it on as soon
    // as its status is not in flight.
    LinkFront(m_Active, *node);
    return AsyncGPUReadbackHandle{node, node->version};
}

AsyncGPUReadbackHandle AsyncGPUReadbackManager::RequestTextureReadback(Texture& texture, uint32_t mip, uint32_t x,
                                                                       uint32_t width, uint32_t y, uint32_t height,
                                                                       uint32_t z, uint32_t depth,
                                                                       uint32_t destinationFormat)
{
    const uint64_t bytes =
        AsyncGPUReadbackRequest::ComputeReadbackSize(&texture, mip, x, width, y, height, z, depth, destinationFormat);
    if (bytes == 0 || bytes > UINT32_MAX)
        return AsyncGPUReadbackHandle{nullptr, 0};
    AsyncGPUReadbackNode* node = TakeNode(bytes);
    node->readback.RequestTexture(&texture, mip, x, width, y, height, z, depth, destinationFormat);
    LinkFront(m_Active, *node);
    return AsyncGPUReadbackHandle{node, node->version};
}

void AsyncGPUReadbackManager::SetRequestCallback(AsyncGPUReadbackNode& node, ScriptingObjectPtr delegate)
{
    node.callback.Release();
    if (delegate == nullptr)
        return;
    node.callback.AcquireStrong(delegate);
    // The update calls callbacks just once, when a request finishes, so one set later has to be
    // called here.
    if (GetStatus(node) != kAsyncReadbackInFlight)
        InvokeRequestCallback(node);
}

void AsyncGPUReadbackManager::DeliverRecordedCallback(const AsyncGPUReadbackHandle& request,
                                                      const ScriptingGCHandle* callback)
{
    ScriptingObjectPtr delegate = callback != nullptr ? callback->Resolve() : nullptr;
    // On a match a null delegate still clears the previous callback. Otherwise the node has been
    // released since, and the delegate gets the outdated handle.
    if (Matches(request))
    {
        SetRequestCallback(*request.node, delegate);
        return;
    }
    if (delegate == nullptr)
        return;
    AsyncGPUReadbackHandle handle = request;
    ScriptingInvocation invocation(delegate, "Invoke");
    invocation.AddStruct(&handle);
    invocation.Invoke();
}

void AsyncGPUReadbackManager::InvokeRequestCallback(AsyncGPUReadbackNode& node)
{
    ScriptingObjectPtr target = node.callback.Resolve();
    if (target != nullptr)
    {
        AsyncGPUReadbackHandle handle{&node, node.version};
        ScriptingInvocation invocation(target, "Invoke");
        invocation.AddStruct(&handle);
        // A script exception is logged by the invocation.
        invocation.Invoke();
    }
    // Released after the call, so a delegate runs once per request and is not kept alive by a done
    // node.
    node.callback.Release();
}

void AsyncGPUReadbackManager::ReleaseNode(AsyncGPUReadbackNode& node)
{
    // Reset waits for an in-flight readback before deleting its device data.
    node.readback.Reset();
    // From here a handle {node, 3} fails to match a node at version 4, even before the node is
    // reused.
    ++node.version;
    node.callback.Release();
    Unlink(node);
    LinkFront(m_Free, node);
}

void AsyncGPUReadbackManager::UpdateAsyncReadbacks()
{
    if (m_Active.next == &m_Active && m_Done.next == &m_Done)
        return;
    // Must come before the active list is scanned, or requests finishing now would be released
    // without their callback. Until this point scripts could still read last update's results.
    while (m_Done.next != &m_Done)
        ReleaseNode(*m_Done.next);
    for (AsyncGPUReadbackNode* node = m_Active.next; node != &m_Active;)
    {
        // Read first, because LinkFront overwrites node->next.
        AsyncGPUReadbackNode* next = node->next;
        if (node->readback.Update(false) != kAsyncReadbackInFlight)
        {
            Unlink(*node);
            LinkFront(m_Done, *node);
        }
        node = next;
    }
    // Callbacks run after the scan of the active list, so a script that starts a new readback here
    // does not change a list being walked.
    for (AsyncGPUReadbackNode* node = m_Done.next; node != &m_Done; node = node->next)
        InvokeRequestCallback(*node);
}

// Callbacks of requests still in flight are dropped without being called.
void AsyncGPUReadbackManager::ReleaseAllAsyncReadbacks()
{
    while (m_Done.next != &m_Done)
        ReleaseNode(*m_Done.next);
    while (m_Active.next != &m_Active)
        ReleaseNode(*m_Active.next);
}

void CreateAsyncGPUReadbackManager()
{
    if (s_Manager != nullptr)
        return;
    s_Manager = ZORVA_NEW(AsyncGPUReadbackManager, kMemGfxDevice)();
    GetPlayerLoopCallbacks().systems[kPlayerLoop_EarlyUpdate_UpdateAsyncReadbackManager] = &UpdateGlobalManager;
    GetModuleCallbackRecord().beforeDomainUnload.Register(&ReleaseGlobalReadbacks);
}

void DestroyAsyncGPUReadbackManager()
{
    if (s_Manager == nullptr)
        return;
    // Both hooks are removed before the manager is deleted.
    GetPlayerLoopCallbacks().systems[kPlayerLoop_EarlyUpdate_UpdateAsyncReadbackManager] = nullptr;
    GetModuleCallbackRecord().beforeDomainUnload.Unregister(&ReleaseGlobalReadbacks);
    ZORVA_DELETE(s_Manager, kMemGfxDevice);
    s_Manager = nullptr;
}

AsyncGPUReadbackManager* GetAsyncGPUReadbackManagerPtr()
{
    return s_Manager;
}
