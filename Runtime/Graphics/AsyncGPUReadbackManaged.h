#pragma once
// The script-facing side of asynchronous GPU readbacks: request nodes that scripts hold through handles
// {node, version}, advanced once a frame ("EarlyUpdate/UpdateAsyncReadbackManager"), with the script callback
// of a finished request called through its "Invoke" method. A node goes free -> active (in flight) -> done
// (finished this frame) -> free at the next update, when its version is raised so that old handles no
// longer match. Unloading the script domain finishes every readback and frees every callback handle. Main
// thread only.

#include "Runtime/Graphics/AsyncGPUReadbackRequest.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

#include <cstdint>

class ComputeBuffer;
class Texture;

struct AsyncGPUReadbackNode
{
    AsyncGPUReadbackNode* previous = nullptr;
    AsyncGPUReadbackNode* next = nullptr;
    AsyncGPUReadbackRequest readback;
    ScriptingGCHandle callback;
    uint32_t version = 0;
};

// What scripts hold; {null, 0} for a request that could not be made.
struct AsyncGPUReadbackHandle
{
    AsyncGPUReadbackNode* node;
    uint32_t version;

    bool IsValid(const AsyncGPUReadbackNode* current) const { return node == current && node != nullptr; }
};

class AsyncGPUReadbackManager
{
public:
    AsyncGPUReadbackManager();
    // Unregisters, releases every request and frees the nodes.
    ~AsyncGPUReadbackManager();
    AsyncGPUReadbackManager(const AsyncGPUReadbackManager&) = delete;
    AsyncGPUReadbackManager& operator=(const AsyncGPUReadbackManager&) = delete;

    AsyncGPUReadbackHandle RequestBufferReadback(ComputeBuffer& buffer, uint32_t size, uint32_t offset);
    AsyncGPUReadbackHandle RequestTextureReadback(Texture& texture, uint32_t mip, uint32_t x, uint32_t width,
                                                  uint32_t y, uint32_t height, uint32_t z, uint32_t depth,
                                                  uint32_t destinationFormat);
    // A finished request calls the delegate at once; one in flight keeps a strong handle to it. Null only
    // drops the previous callback.
    void SetRequestCallback(AsyncGPUReadbackNode& node, ScriptingObjectPtr delegate);
    // A command buffer's recorded callback for a request it made: kept when the request matches, else called
    // at once with the returned handle.
    void DeliverRecordedCallback(const AsyncGPUReadbackHandle& request, const ScriptingGCHandle* callback);

    // The handle's node still belongs to the request it was made for.
    static bool Matches(const AsyncGPUReadbackHandle& handle)
    {
        return handle.node != nullptr && handle.node->version == handle.version;
    }
    // Kind's status of a request: in flight, done, or the largest int for a node without device data.
    static int32_t GetStatus(const AsyncGPUReadbackNode& node);

    void UpdateAsyncReadbacks();
    void ReleaseAllAsyncReadbacks();

    size_t GetActiveCount() const { return CountOf(m_Active); }
    size_t GetDoneCount() const { return CountOf(m_Done); }
    size_t GetFreeCount() const { return CountOf(m_Free); }

private:
    AsyncGPUReadbackNode* TakeNode(uint64_t bytes);
    void ReleaseNode(AsyncGPUReadbackNode& node);
    void InvokeRequestCallback(AsyncGPUReadbackNode& node);
    static void Unlink(AsyncGPUReadbackNode& node);
    static void LinkFront(AsyncGPUReadbackNode& head, AsyncGPUReadbackNode& node);
    static size_t CountOf(const AsyncGPUReadbackNode& head);

    // Sentinels of the three circular lists.
    AsyncGPUReadbackNode m_Active;
    AsyncGPUReadbackNode m_Done;
    AsyncGPUReadbackNode m_Free;
};

// Created at engine start-up (after the graphics device), destroyed at shutdown.
void CreateAsyncGPUReadbackManager();
void DestroyAsyncGPUReadbackManager();
AsyncGPUReadbackManager* GetAsyncGPUReadbackManagerPtr();
