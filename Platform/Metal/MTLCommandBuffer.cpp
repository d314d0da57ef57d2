/*
 * Records Metal command buffers and runs their commands on the CPU, on one completion thread. A
 * command buffer has one encoder open at a time, and an ended encoder hands its commands over.
 * Enqueueing reserves a place in the queue's order, and committing lets the executor's thread take
 * the buffer once it is at the front. Run then calls the scheduled handlers, the commands, the
 * drawables and the completed handlers, in that order, and lets waiters go. The executor and each
 * command buffer have their own lock, and a reference held by the executor keeps a buffer alive
 * from enqueueing to the end of its run.
 */
#include "Metal/MTLCommandBuffer.h"

#include "Metal/MTLCommandEncoder.h"
#include "Metal/MTLDescriptors.h"
#include "Metal/MTLValidation.h"

#include <xxhash.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <thread>

namespace
{
// Long runs keep their most recent digests only up to this many.
constexpr size_t kMaxKeptDigests = 16384;

// Set once the executor is gone at the process's end: a device released after it stops no thread.
std::atomic<bool> s_ExecutorGone{false};

// The completion thread and the order it takes command buffers in. The thread starts with the first commit and
// ends with the last device: a command buffer holds its queue and the queue its device, so by then every
// committed command buffer has run.
class Executor
{
public:
    ~Executor()
    {
        // Set before anything is released: the releases below may let go of the last device, whose
        // call to MTLExecutionLastDeviceGone then has to turn back instead of reaching an executor
        // that is being destroyed.
        s_ExecutorGone.store(true, std::memory_order_release);
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stop = true;
        }
        m_Changed.notify_all();
        if (m_Thread.joinable())
            m_Thread.join();
        // The thread is joined, so no lock is needed. What is left was enqueued but not run; this
        // gives back the references taken in Enqueue.
        for (auto& queue : m_Queues)
            for (MTLCommandBuffer* commandBuffer : queue.second)
                commandBuffer->release();
    }

    // The last device is gone: the thread ends once it is idle and is joined (from any other thread; on the
    // thread itself, when its own run released the last device, it lets itself go).
    void StopThread()
    {
        // Holds the thread outside the lock. The thread needs the lock to see m_Stop and leave its
        // loop, so joining it with the lock held would block both.
        std::thread ending;
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            // No commit has started a thread, or it has already been stopped.
            if (!m_Thread.joinable())
                return;
            if (m_Thread.get_id() == std::this_thread::get_id())
            {
                // A thread cannot join itself. Once detached it ends on its own, when Loop sees
                // m_Stop after the run.
                m_Thread.detach();
                m_Stop = true;
                return;
            }
            // The run that let go of the last device may still be finishing on the thread.
            m_Changed.wait(lock, [this] { return m_Pending == 0; });
            m_Stop = true;
            ending = std::move(m_Thread);
        }
        m_Changed.notify_all();
        ending.join();
        // The lock was free during the join, so a commit may have started a new thread by now; in
        // that case Commit has already cleared m_Stop.
        std::lock_guard<std::mutex> lock(m_Mutex);
        // A commit after this starts a new thread.
        if (!m_Thread.joinable())
            m_Stop = false;
    }

    uint64_t Enqueue(MTLCommandBuffer* commandBuffer)
    {
        // The reference taken here belongs to the executor until Run gives it back. The serial
        // starts at 1, which leaves 0 to mean not enqueued.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Queues[commandBuffer->commandQueue()].push_back(Retain(commandBuffer));
        return ++m_EnqueueSerial;
    }

    void Commit(MTLCommandBuffer* commandBuffer)
    {
        {
            // Serial and pending count change under one lock. If the thread could take the buffer
            // before it was counted, its decrement would wrap the unsigned count below 0.
            std::lock_guard<std::mutex> lock(m_Mutex);
            commandBuffer->SetCommitSerial(++m_CommitSerial);
            ++m_Pending;
            if (!m_Thread.joinable())
            {
                // Cleared before the thread starts, which would otherwise end at once on a stop
                // left from its predecessor.
                m_Stop = false;
                m_Thread = std::thread([this] { Loop(); });
            }
        }
        m_Changed.notify_all();
    }

    // Holds are counted, so two of them need two calls to Resume. A command buffer already running
    // is not interrupted; the thread just takes no further one.
    void Hold()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_Holds;
    }

    void Resume()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // A Resume without a Hold changes nothing.
            if (m_Holds > 0)
                --m_Holds;
        }
        m_Changed.notify_all();
    }

    // Also returns while execution is held, as the pending count could not drain then. Command
    // buffers enqueued but not committed do not count. A handler must not call this: its own
    // command buffer stays pending until Run returns.
    void WaitUntilIdle()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [this] { return m_Pending == 0 || m_Holds > 0; });
    }

    // Callers have to hold this mutex while they use the vector from KeptDigests. It is separate
    // from m_Mutex, so reading digests does not hold up scheduling.
    std::mutex& DigestMutex() { return m_DigestMutex; }
    std::vector<MTLCommandDigest>& KeptDigests() { return m_Digests; }

private:
    // Among the queues whose oldest enqueued command buffer is committed, the one committed first.
    MTLCommandBuffer* TakeRunnable()
    {
        // Called with m_Mutex held. The executor's reference passes to the caller along with the
        // result.
        MTLCommandBuffer* best = nullptr;
        std::deque<MTLCommandBuffer*>* from = nullptr;
        for (auto& queue : m_Queues)
        {
            // An uncommitted head blocks its whole queue but no other. Say queue A holds a1, not
            // committed, and a2 with serial 1, and queue B holds b1 with serial 2: b1 is taken.
            // Once a1 commits with serial 3, it runs next and a2 follows.
            if (queue.second.empty() || !queue.second.front()->IsCommitted())
                continue;
            MTLCommandBuffer* head = queue.second.front();
            if (best == nullptr || head->CommitSerial() < best->CommitSerial())
            {
                best = head;
                from = &queue.second;
            }
        }
        if (from != nullptr)
            from->pop_front();
        return best;
    }

    void Loop()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            MTLCommandBuffer* commandBuffer = nullptr;
            m_Changed.wait(lock,
                           [&]
                           {
                               // The order of the tests matters: TakeRunnable removes the buffer
                               // it finds, so it may run only when neither a stop nor a hold
                               // applies.
                               if (m_Stop)
                                   return true;
                               if (m_Holds > 0)
                                   return false;
                               commandBuffer = TakeRunnable();
                               return commandBuffer != nullptr;
                           });
            if (m_Stop)
            {
                if (commandBuffer != nullptr)
                    commandBuffer->release();
                return;
            }
            // The lock must be free during the run, since handlers may enqueue, commit or hold,
            // which all take it.
            lock.unlock();
            // The run gives back the executor's reference.
            commandBuffer->Run();
            lock.lock();
            // Counted down after the run, so whoever waits for idle also waits for the completed
            // handlers.
            --m_Pending;
            m_Changed.notify_all();
            // The run released the last device, and with it this thread.
            if (m_Stop)
                return;
        }
    }

    // Guards the members down to m_Thread; the digests have their own mutex.
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::map<const MTLCommandQueue*, std::deque<MTLCommandBuffer*>> m_Queues;
    uint64_t m_EnqueueSerial = 0, m_CommitSerial = 0;
    // Committed command buffers whose run has not finished.
    size_t m_Pending = 0;
    int m_Holds = 0;
    bool m_Stop = false;
    std::thread m_Thread;
    std::mutex m_DigestMutex;
    std::vector<MTLCommandDigest> m_Digests;
};

Executor& TheExecutor()
{
    // Built at the first use; its destructor runs at the process's end and sets s_ExecutorGone.
    static Executor s_Executor;
    return s_Executor;
}
} // namespace

void MTLExecutionLastDeviceGone()
{
    // The flag has to be tested before TheExecutor is called, which would otherwise hand out a
    // destroyed object.
    if (!s_ExecutorGone.load(std::memory_order_acquire))
        TheExecutor().StopThread();
}

// Drawables.

const ObjCClass& MTLDrawable::Class()
{
    static const ObjCClass s_Class("MTLDrawable", nullptr, {"present"});
    return s_Class;
}

// Queues.

const ObjCClass& MTLCommandQueue::Class()
{
    static const ObjCClass s_Class("MTLCommandQueue", nullptr,
                                   {"setLabel:", "commandBuffer", "commandBufferWithUnretainedReferences"});
    return s_Class;
}

MTLCommandQueue::MTLCommandQueue(MTLDevice* device) : NSObject(Class()), m_Device(device) {}

MTLCommandBuffer* MTLCommandQueue::commandBuffer()
{
    Message("commandBuffer");
    // The pool takes over the reference from new, so a caller that wants the command buffer beyond
    // the pool's drain has to retain it.
    return Autorelease(new MTLCommandBuffer(this, true));
}

MTLCommandBuffer* MTLCommandQueue::commandBufferWithUnretainedReferences()
{
    Message("commandBufferWithUnretainedReferences");
    return Autorelease(new MTLCommandBuffer(this, false));
}

// Command buffers.

const ObjCClass& MTLCommandBuffer::Class()
{
    static const ObjCClass s_Class(
        "MTLCommandBuffer", nullptr,
        {"setLabel:", "renderCommandEncoderWithDescriptor:", "parallelRenderCommandEncoderWithDescriptor:",
         "blitCommandEncoder", "computeCommandEncoder", "enqueue", "commit", "addScheduledHandler:",
         "addCompletedHandler:", "presentDrawable:", "presentDrawable:afterMinimumDuration:", "waitUntilScheduled",
         "waitUntilCompleted", "pushDebugGroup:", "popDebugGroup", "status", "GPUStartTime", "GPUEndTime"});
    return s_Class;
}

MTLCommandBuffer::MTLCommandBuffer(MTLCommandQueue* queue, bool retainedReferences)
    : NSObject(Class()), m_Queue(queue), m_RetainedReferences(retainedReferences)
{
}

MTLCommandBuffer::~MTLCommandBuffer()
{
    // An encoder someone else holds can outlive its command buffer, so it is told that the buffer
    // is gone.
    if (m_OpenEncoder)
        m_OpenEncoder->CommandBufferGone();
}

MTLDevice* MTLCommandBuffer::device() const
{
    return m_Queue->device();
}

MTLCommandBufferStatus MTLCommandBuffer::status() const
{
    // The completion thread writes the status and the times, hence the lock in these getters.
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Status;
}

double MTLCommandBuffer::GPUStartTime() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_StartTime;
}

double MTLCommandBuffer::GPUEndTime() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_EndTime;
}

bool MTLCommandBuffer::IsCommitted() const
{
    // The serial doubles as the committed flag. Being atomic, it can be read under the executor's
    // lock without taking this buffer's.
    return m_CommitSerial.load(std::memory_order_acquire) != 0;
}

void MTLCommandBuffer::SetStatus(MTLCommandBufferStatus status)
{
    {
        // Time and status change under one lock, so a thread that reads the new status finds its
        // time already there.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Status = status;
        if (status == MTLCommandBufferStatusScheduled)
            m_StartTime = MTLExecution::Now();
        else if (status == MTLCommandBufferStatusCompleted)
            m_EndTime = std::max(m_StartTime, MTLExecution::Now());
    }
    m_StatusChanged.notify_all();
}

// Reports a misuse and answers false, on which the encoder makers return null. Nothing is created
// in that case, and an encoder already open stays open.
bool MTLCommandBuffer::CanOpenEncoder(const char* selector)
{
    if (IsCommitted())
    {
        MTLValidation::Report(MTLValidationRule::kEncodeAfterCommit, objectNumber(),
                              description() + ": " + selector + " after commit");
        return false;
    }
    if (m_OpenEncoder)
    {
        MTLValidation::Report(MTLValidationRule::kEncoderAlreadyOpen, objectNumber(),
                              description() + ": " + selector + " while " + m_OpenEncoder->description() + " is open");
        return false;
    }
    return true;
}

template <class Encoder> Encoder* MTLCommandBuffer::Open(Encoder* encoder)
{
    // The command buffer's own reference keeps the encoder alive until it ends, even if the
    // caller's pool drains first.
    m_OpenEncoder = encoder;
    return Autorelease(encoder);
}

template <class Encoder>
Encoder* MTLCommandBuffer::OpenPass(Encoder* encoder, const MTLRenderPassDescriptor* descriptor)
{
    encoder->m_Pass = MTLPass::Make(descriptor, encoder->objectNumber());
    if (encoder->m_Pass == nullptr)
    {
        // The encoder was neither autoreleased nor made the open one, so it is released here, and
        // another encoder can be opened afterwards.
        encoder->release();
        return nullptr;
    }
    const std::shared_ptr<MTLPass> pass = encoder->m_Pass;
    // Beginning the pass is the encoder's first command and happens at the run, not now. The
    // lambda shares ownership of the pass, which may thus outlive the encoder.
    encoder->AddCommand([pass] { pass->Begin(); });
    return Open(encoder);
}

MTLRenderCommandEncoder* MTLCommandBuffer::renderCommandEncoderWithDescriptor(const MTLRenderPassDescriptor* descriptor)
{
    Message("renderCommandEncoderWithDescriptor:", {static_cast<const NSObject*>(descriptor)});
    if (!CanOpenEncoder("renderCommandEncoderWithDescriptor:"))
        return nullptr;
    return OpenPass(new MTLRenderCommandEncoder(this, nullptr, nullptr), descriptor);
}

MTLParallelRenderCommandEncoder*
MTLCommandBuffer::parallelRenderCommandEncoderWithDescriptor(const MTLRenderPassDescriptor* descriptor)
{
    Message("parallelRenderCommandEncoderWithDescriptor:", {static_cast<const NSObject*>(descriptor)});
    if (!CanOpenEncoder("parallelRenderCommandEncoderWithDescriptor:"))
        return nullptr;
    return OpenPass(new MTLParallelRenderCommandEncoder(this, nullptr), descriptor);
}

MTLBlitCommandEncoder* MTLCommandBuffer::blitCommandEncoder()
{
    Message("blitCommandEncoder");
    if (!CanOpenEncoder("blitCommandEncoder"))
        return nullptr;
    return Open(new MTLBlitCommandEncoder(this));
}

MTLComputeCommandEncoder* MTLCommandBuffer::computeCommandEncoder()
{
    Message("computeCommandEncoder");
    if (!CanOpenEncoder("computeCommandEncoder"))
        return nullptr;
    return Open(new MTLComputeCommandEncoder(this));
}

void MTLCommandBuffer::EncoderEnded(MTLCommandEncoder* encoder, std::vector<MTLCommand>& commands)
{
    // Ending an encoder that is no longer the open one, for instance a second time, adds nothing.
    if (m_OpenEncoder.get() != encoder)
        return;
    // Appending at each encoder's end makes the order of ending the order of running.
    for (MTLCommand& command : commands)
        m_Commands.push_back(std::move(command));
    commands.clear();
    // Comes last because this may be the last reference to the encoder.
    m_OpenEncoder = StrongRef<MTLCommandEncoder>();
}

// Lets go of the encoder without taking its commands.
void MTLCommandBuffer::ForgetEncoder(MTLCommandEncoder* encoder)
{
    if (m_OpenEncoder.get() == encoder)
        m_OpenEncoder = StrongRef<MTLCommandEncoder>();
}

void MTLCommandBuffer::EnqueueOnce()
{
    // A commit after an explicit enqueue keeps the place already reserved and takes no second one.
    if (m_EnqueueSerial != 0)
        return;
    // The executor's lock is never taken while this buffer's is held: the completion thread takes them the
    // other way round.
    m_EnqueueSerial = TheExecutor().Enqueue(this);
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Status = MTLCommandBufferStatusEnqueued;
}

// Fixes the place in the queue before the commit: with x enqueued before y, x runs first even if y
// is committed first.
void MTLCommandBuffer::enqueue()
{
    Message("enqueue");
    EnqueueOnce();
}

void MTLCommandBuffer::commit()
{
    Message("commit");
    if (IsCommitted())
    {
        MTLValidation::Report(MTLValidationRule::kEncodeAfterCommit, objectNumber(),
                              description() + ": committed twice");
        return;
    }
    // Reported, but the commit goes on; the commands so far are those of the encoders that ended.
    if (m_OpenEncoder)
        MTLValidation::Report(MTLValidationRule::kCommitWithOpenEncoder, objectNumber(),
                              description() + ": commit while " + m_OpenEncoder->description() + " is open");
    EnqueueOnce();
    {
        // The status has to change before the executor gets the buffer. The thread might otherwise
        // finish the run first, and writing Committed over Completed would leave
        // waitUntilScheduled waiting for good.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Status = MTLCommandBufferStatusCommitted;
    }
    TheExecutor().Commit(this);
}

void MTLCommandBuffer::addScheduledHandler(Handler handler)
{
    Message("addScheduledHandler:");
    // Run takes the list once, before the commands, so a scheduled handler is sure to be called
    // only if added before the commit.
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_ScheduledHandlers.push_back(std::move(handler));
}

void MTLCommandBuffer::addCompletedHandler(Handler handler)
{
    Message("addCompletedHandler:");
    // This list is taken after the commands ran, so a scheduled handler may still add to it.
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_CompletedHandlers.push_back(std::move(handler));
}

void MTLCommandBuffer::presentDrawable(MTLDrawable* drawable)
{
    Message("presentDrawable:", {static_cast<const NSObject*>(drawable)});
    if (drawable != nullptr)
        m_Drawables.push_back(drawable);
}

void MTLCommandBuffer::presentDrawable(MTLDrawable* drawable, double afterMinimumDuration)
{
    Message("presentDrawable:afterMinimumDuration:", {static_cast<const NSObject*>(drawable), afterMinimumDuration});
    if (drawable != nullptr)
        m_Drawables.push_back(drawable);
}

void MTLCommandBuffer::waitUntilScheduled()
{
    Message("waitUntilScheduled");
    if (!IsCommitted())
        return;
    std::unique_lock<std::mutex> lock(m_Mutex);
    // The comparison lets a command buffer pass that has already gone beyond Scheduled.
    m_StatusChanged.wait(lock, [this] { return m_Status >= MTLCommandBufferStatusScheduled; });
}

// Waits for the end of the completed handlers, not for the Completed status. A handler of this
// same command buffer must not call it, as the flag is set only after the handlers return.
void MTLCommandBuffer::waitUntilCompleted()
{
    Message("waitUntilCompleted");
    if (!IsCommitted())
        return;
    bool giveBack = false;
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        ++m_Waiters;
        m_StatusChanged.wait(lock, [this] { return m_HandlersDone; });
        --m_Waiters;
        // The last waiter to leave takes over the reference the completion thread handed to the waiters.
        if (m_Waiters == 0 && m_ReferenceHandedOver)
        {
            // With two waiters, the first leaves the count at 1 and the second, reaching 0, takes
            // the reference. Clearing the flag makes sure it is given back once.
            m_ReferenceHandedOver = false;
            giveBack = true;
        }
    }
    // Outside the lock, because this may destroy the command buffer and its mutex.
    if (giveBack)
        release();
}

void MTLCommandBuffer::pushDebugGroup(const std::string& name)
{
    Message("pushDebugGroup:", {name});
}

void MTLCommandBuffer::popDebugGroup()
{
    Message("popDebugGroup");
}

void MTLCommandBuffer::Run()
{
    {
        // Whatever the run autoreleases and whatever it held is given back before a waiter returns: a waiter
        // may go on to free the memory those came from.
        NSAutoreleasePool pool;
        std::vector<Handler> scheduled, completed;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // The handlers are moved out and called without the lock: they may ask for the status
            // or add handlers, which takes it again.
            scheduled.swap(m_ScheduledHandlers);
        }
        SetStatus(MTLCommandBufferStatusScheduled);
        for (Handler& handler : scheduled)
            handler(this);
        scheduled.clear();
        for (MTLCommand& command : m_Commands)
            command();
        // What the commands held is let go once they ran, as Metal lets go of a completed command buffer's
        // resources.
        std::vector<MTLCommand>().swap(m_Commands);
        // A drawable shows what the commands drew into it.
        for (const StrongRef<MTLDrawable>& drawable : m_Drawables)
        {
            // Stored with release order, so a thread that sees the flag with an acquiring load
            // also sees what the commands drew.
            drawable->m_Presented.store(true, std::memory_order_release);
            drawable->Presented();
        }
        std::vector<StrongRef<MTLDrawable>>().swap(m_Drawables);
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            completed.swap(m_CompletedHandlers);
        }
        SetStatus(MTLCommandBufferStatusCompleted);
        for (Handler& handler : completed)
            handler(this);
    }
    // Waiters return once the handlers ran, so that what the handlers write is there for them. The completion
    // thread's reference goes to the waiters when there are some (the last to leave gives it back), so that the
    // command buffer is never destroyed here after a waiter returned.
    bool giveBack = false;
    {
        // The flag and the waiter count are handled under one lock, so a waiter is either counted
        // here or finds the flag already set.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_HandlersDone = true;
        if (m_Waiters > 0)
            m_ReferenceHandedOver = true;
        else
            giveBack = true;
        // Notified with the lock held: once it is free, a waiter may release the last reference
        // and destroy the condition variable.
        m_StatusChanged.notify_all();
    }
    if (giveBack)
        release();
}

// Execution.

void MTLExecution::Hold()
{
    TheExecutor().Hold();
}

void MTLExecution::Resume()
{
    TheExecutor().Resume();
}

void MTLExecution::WaitUntilIdle()
{
    TheExecutor().WaitUntilIdle();
}

std::vector<MTLCommandDigest> MTLExecution::Digests()
{
    Executor& executor = TheExecutor();
    std::lock_guard<std::mutex> lock(executor.DigestMutex());
    // The copy is made while the lock is still held, so the caller can read it at leisure.
    return executor.KeptDigests();
}

void MTLExecution::ClearDigests()
{
    Executor& executor = TheExecutor();
    std::lock_guard<std::mutex> lock(executor.DigestMutex());
    executor.KeptDigests().clear();
}

void MTLExecution::AddDigest(MTLCommandDigest digest)
{
    Executor& executor = TheExecutor();
    std::lock_guard<std::mutex> lock(executor.DigestMutex());
    std::vector<MTLCommandDigest>& digests = executor.KeptDigests();
    // At 16384 digests the oldest 8192 go, and the new one makes 8193. Dropping half at once
    // spares moving the whole vector at each later addition.
    if (digests.size() >= kMaxKeptDigests)
        digests.erase(digests.begin(), digests.begin() + kMaxKeptDigests / 2);
    digests.push_back(std::move(digest));
}

uint64_t MTLExecution::DigestBytes(const void* bytes, size_t length)
{
    // A fast hash, not a cryptographic one: equal bytes give equal digests, but equal digests do
    // not strictly prove equal bytes.
    return XXH3_64bits(bytes, length);
}

double MTLExecution::Now()
{
    // Seconds on a clock that does not go back. Its starting point is unspecified, so the
    // differences between times carry the meaning.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

const MTLRangeDigest* MTLCommandDigest::Find(const std::string& use, NSUInteger index) const
{
    // Answers the first match. The pointer leads into this digest's own ranges, so the digest has
    // to outlive it; a temporary copy from Digests would not.
    for (const MTLRangeDigest& range : ranges)
        if (range.use == use && range.index == index)
            return &range;
    return nullptr;
}
