#pragma once
// The three callback objects the physics kit needs from the engine: kit memory through the memory manager
// under "Physics", kit messages as log entries, and kit tasks as engine jobs.

#include "PhysX/PxFoundation.h"
#include "PhysX/PxTask.h"

#include <atomic>

class NovodexAllocator : public physx::PxAllocatorCallback
{
public:
    ~NovodexAllocator() override {}
    void* allocate(size_t size, const char* typeName, const char* filename, int line) override;
    void deallocate(void* ptr) override;
};

// What the error stream reads of the module: start-up sets the first, the physics manager the second.
struct PhysicsKitErrorGate
{
    std::atomic<bool> moduleStarted{false};
    std::atomic<bool> reportKitErrors{false};
};
PhysicsKitErrorGate& GetPhysicsKitErrorGate();

class ErrorStream : public physx::PxErrorCallback
{
public:
    static constexpr size_t kBufferSize = 10240;

    ~ErrorStream() override {}
    void reportError(physx::PxErrorCode::Enum code, const char* message, const char* file, int line) override;
};

class PhysxJobDispatcher : public physx::PxCpuDispatcher
{
public:
    void submitTask(physx::PxBaseTask& task) override;
    physx::PxU32 getWorkerCount() const override;
    ~PhysxJobDispatcher() override {}
};
