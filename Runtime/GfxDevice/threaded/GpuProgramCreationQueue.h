#pragma once
// GPU programs are created by the thread that drives the real device, and the caller needs the program at
// once. A thread that does not drive it queues a request here, has the render thread drain the queue and
// waits on its own request's semaphore: concurrent callers never wake each other. Any thread enqueues; only
// the render thread drains.

#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AtomicQueue;
class GfxDevice;
class GpuProgram;
struct GpuProgramCreationParameters;

struct GpuProgramCreationRequest
{
    int32_t programType;
    dynamic_array<uint8_t> source;
    GpuProgramCreationParameters* parameters;
    // Points into the waiting caller's frame; written before `done` is signalled.
    GpuProgram** result;
    Semaphore done;
};

AtomicQueue* CreateGpuProgramCreationQueue();
// Requests still queued are the caller's to drain first.
void DestroyGpuProgramCreationQueue(AtomicQueue* queue);
// Copies the source; the request belongs to the caller, who waits on its semaphore and then destroys it.
GpuProgramCreationRequest* EnqueueGpuProgramCreation(AtomicQueue& queue, int32_t programType, const uint8_t* source,
                                                     size_t sourceSize, GpuProgramCreationParameters& parameters,
                                                     GpuProgram** result);
void DestroyGpuProgramCreationRequest(GpuProgramCreationRequest* request);
// On the thread that drives `device`: serves every queued request, oldest first.
void DrainGpuProgramCreationQueue(AtomicQueue& queue, GfxDevice& device);
