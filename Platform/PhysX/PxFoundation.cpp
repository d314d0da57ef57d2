// The foundation: the host's callbacks, the error level, and Bullet's memory routed to the host's allocator
// before the first Bullet object exists. The task manager's reference counting lives here too.

#include "PhysX/PxFoundation.h"
#include "PhysX/PxTask.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdarg>
#include <cstdio>

namespace physx
{
namespace
{
// Creates the process's one foundation in the host's memory and points Bullet's global allocation
// hooks at the same allocator; release undoes both. Two globals hold that state, and the hooks
// need the allocator pointer from creation to release, so Bullet objects must be gone before the
// foundation is. The task functions are separate: a task starts with one reference, may hold one
// on its continuation, and is submitted or run when its last reference is dropped.
PxAllocatorCallback* g_BulletAllocator = nullptr;

void* BulletAlloc(size_t size)
{
    return g_BulletAllocator->allocate(size, "Bullet", __FILE__, __LINE__);
}

void BulletFree(void* p)
{
    if (p)
        g_BulletAllocator->deallocate(p);
}

// Bullet frees an aligned block without saying its alignment, so each one keeps the host's block start just
// before itself.
void* BulletAlignedAlloc(size_t size, int alignment)
{
    const size_t align = alignment < 16 ? 16 : size_t(alignment);
    void* raw = BulletAlloc(size + align);
    if (!raw)
        return nullptr;
    // Rounds past the block's start, never onto it. With 32-byte alignment a block at 0x1010 gives
    // 0x1020, leaving 16 bytes in front for the saved pointer; the extra `align` bytes still cover
    // the whole size. The mask needs a power of two.
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(raw) + align) & ~uintptr_t(align - 1);
    reinterpret_cast<void**>(aligned)[-1] = raw;
    return reinterpret_cast<void*>(aligned);
}

void BulletAlignedFree(void* p)
{
    if (p)
        BulletFree(reinterpret_cast<void**>(p)[-1]);
}

class Foundation final : public PxFoundation
{
public:
    Foundation(PxAllocatorCallback& allocator, PxErrorCallback& errorCallback)
        : m_Allocator(allocator), m_ErrorCallback(errorCallback)
    {
    }

    void release() override;
    PxErrorCallback& getErrorCallback() override { return m_ErrorCallback; }
    PxAllocatorCallback& getAllocatorCallback() override { return m_Allocator; }
    void setErrorLevel(PxErrorCode::Enum mask) override { m_ErrorLevel = mask; }
    PxErrorCode::Enum getErrorLevel() const override { return m_ErrorLevel; }
    void error(PxErrorCode::Enum code, const char* file, int line, const char* format, ...) override
    {
        // Codes are bits: with a level of 12, code 4 passes and code 2 is dropped. eNO_ERROR is 0
        // and never passes.
        if (!(int(code) & int(m_ErrorLevel)))
            return;
        char buffer[1024];
        va_list args;
        va_start(args, format);
        // Longer messages are cut to 1023 characters.
        vsnprintf(buffer, sizeof(buffer), format, args);
        va_end(args);
        m_ErrorCallback.reportError(code, buffer, file, line);
    }

private:
    PxAllocatorCallback& m_Allocator;
    PxErrorCallback& m_ErrorCallback;
    PxErrorCode::Enum m_ErrorLevel = PxErrorCode::eMASK_ALL;
};

Foundation* g_Foundation = nullptr;

void Foundation::release()
{
    // Null restores Bullet's default functions, which must not be handed a block taken through the
    // hooks.
    btAlignedAllocSetCustom(nullptr, nullptr);
    btAlignedAllocSetCustomAligned(nullptr, nullptr);
    g_BulletAllocator = nullptr;
    g_Foundation = nullptr;
    // Fetched first because the member is gone once the destructor has run. The object was placed
    // in host memory, so it is destroyed by hand and its block given back.
    PxAllocatorCallback& allocator = m_Allocator;
    this->~Foundation();
    allocator.deallocate(this);
}
} // namespace

PxFoundation* PxCreateFoundation(PxU32 version, PxAllocatorCallback& allocator, PxErrorCallback& errorCallback)
{
    if (version != PX_FOUNDATION_VERSION)
    {
        errorCallback.reportError(PxErrorCode::eINVALID_PARAMETER, "Wrong version: the foundation's version is 1.0.",
                                  __FILE__, __LINE__);
        return nullptr;
    }
    if (g_Foundation)
    {
        errorCallback.reportError(PxErrorCode::eINVALID_OPERATION,
                                  "Foundation object exists already. Only one instance per process can be created.",
                                  __FILE__, __LINE__);
        return nullptr;
    }
    void* memory = allocator.allocate(sizeof(Foundation), "Foundation", __FILE__, __LINE__);
    if (!memory)
        return nullptr;
    g_Foundation = new (memory) Foundation(allocator, errorCallback);
    // Set before the hooks go in, as they use it without a check.
    g_BulletAllocator = &allocator;
    btAlignedAllocSetCustom(BulletAlloc, BulletFree);
    btAlignedAllocSetCustomAligned(BulletAlignedAlloc, BulletAlignedFree);
    return g_Foundation;
}

PxFoundation* PxGetFoundation()
{
    return g_Foundation;
}

// ---- tasks

void PxLightCpuTask::setContinuation(PxTaskManager& taskManager, PxBaseTask* continuation)
{
    // This one reference belongs to whoever set the task up, and the task cannot start until it is
    // dropped.
    mRefCount.store(1, std::memory_order_relaxed);
    mCont = continuation;
    mTm = &taskManager;
    // Holds the continuation back until this reference is given up.
    if (mCont)
        mCont->addReference();
}

void PxTaskManager::addReference(PxLightCpuTask& task)
{
    task.mRefCount.fetch_add(1, std::memory_order_acq_rel);
}

void PxTaskManager::decrReference(PxLightCpuTask& task)
{
    // fetch_sub returns the old count: 2 means someone still holds the task, 1 that this was the
    // last. The ordering lets the thread that goes on see what the other holders wrote.
    if (task.mRefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    if (m_Dispatcher)
    {
        // From here the task is the dispatcher's and may already be running elsewhere, so it is
        // not touched again.
        m_Dispatcher->submitTask(task);
        return;
    }
    // Without a dispatcher the task runs on the calling thread, before this call returns.
    task.run();
    task.release();
}

} // namespace physx
