#pragma once
// One streamed mesh upload in flight: a mesh whose vertex bytes lie in a resource file has them read by the
// asynchronous upload manager, converted on a job into formats the device reads, written into device buffers
// by the upload step, and handed to the mesh when it completes its load; the bytes never reach the mesh.
// Requests come from a pool of 32 made at start-up; the mesh and the pending callbacks each hold a reference
// and the last one gives the record back.

#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Threads/AtomicQueue.h"

#include <atomic>
#include <cstdint>

class GfxBuffer;
class Mesh;
class MeshPhysicsData;
class SharedMeshData;

struct MeshUploadRequest : AtomicNode
{
    enum : int32_t
    {
        kPending = 0,
        kBuffersCreated = 1,
        kReadFailed = 2,
    };

    uint32_t offset = 0;
    uint32_t size = 0;
    core::string path;
    // As stored in the file, and as the device reads it; neither holds bytes.
    VertexData fileLayout;
    VertexData deviceLayout;
    // The indices stay in the asset; the record keeps their shared data alive.
    SharedMeshData* indexOwner = nullptr;
    const uint8_t* indexData = nullptr;
    uint32_t indexSize = 2;
    uint32_t indexCount = 0;
    uint32_t usage = 0;
    uint32_t usageFlags = 0;
    MeshPhysicsData* physicsData = nullptr;
    // Not counted: the mesh waits for the request before it goes.
    Mesh* mesh = nullptr;
    core::string name;
    GfxBuffer* vertexBuffers[kMaxVertexStreams] = {};
    GfxBuffer* indexBuffer = nullptr;
    bool conversionNeeded = false;
    uint8_t* readData = nullptr;
    uint8_t* uploadData = nullptr;
    std::atomic<int32_t> status{kPending};
    AsyncUploadFence handle;
    std::atomic<int32_t> refCount{0};

    // The last reference returns the record to the pool.
    void Release();
};

MeshUploadRequest* AllocateMeshUploadRequest();
// Woken whenever a request's status changes.
LightweightSemaphore& GetMeshUploadEvent();
