/*
 * Passes GPU program creation to the thread that drives the device. Enqueueing wraps a
 * heap-allocated request in a queue node; draining creates each program, stores it through the
 * request's result pointer and signals the request. Ownership is split: the drain frees the node,
 * the caller destroys the request after waiting.
 */
#include "Runtime/GfxDevice/threaded/GpuProgramCreationQueue.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Threads/AtomicQueue.h"

AtomicQueue* CreateGpuProgramCreationQueue()
{
    return AtomicQueue::Create(kMemThread);
}

void DestroyGpuProgramCreationQueue(AtomicQueue* queue)
{
    if (queue != nullptr)
        AtomicQueue::Destroy(queue, kMemThread);
}

GpuProgramCreationRequest* EnqueueGpuProgramCreation(AtomicQueue& queue, int32_t programType, const uint8_t* source,
                                                     size_t sourceSize, GpuProgramCreationParameters& parameters,
                                                     GpuProgram** result)
{
    GpuProgramCreationRequest* request = ZORVA_NEW_ALIGNED(GpuProgramCreationRequest, kMemTempJobAlloc, 8)();
    request->programType = programType;
    // Only the source is copied. The parameters and the result slot are kept as pointers and must
    // stay valid until the request is signalled.
    request->source.assign(source, source + sourceSize);
    request->parameters = &parameters;
    request->result = result;
    AtomicNode* node = static_cast<AtomicNode*>(ZORVA_MALLOC_ALIGNED(kMemThread, sizeof(AtomicNode), 8));
    node->SetData(0, request);
    queue.Enqueue(node);
    return request;
}

void DestroyGpuProgramCreationRequest(GpuProgramCreationRequest* request)
{
    ZORVA_DELETE(request, kMemTempJobAlloc);
}

void DrainGpuProgramCreationQueue(AtomicQueue& queue, GfxDevice& device)
{
    while (AtomicNode* node = queue.Dequeue())
    {
        GpuProgramCreationRequest* request = static_cast<GpuProgramCreationRequest*>(node->Data(0));
        *request->result = device.CreateGpuProgram(request->programType, request->source.data(), request->source.size(),
                                                   *request->parameters);
        // Signalling comes last because the waiting caller may destroy the request at once; it
        // must not be touched after this.
        request->done.Signal();
        // The dequeued node is the queue's old dummy, which nobody else can reach any more.
        ZORVA_FREE(kMemThread, node);
    }
}
