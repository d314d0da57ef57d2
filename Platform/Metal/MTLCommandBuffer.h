#pragma once
// Queues and command buffers of our layer. A command buffer collects its encoders' commands in encoding order;
// committed, it is run by the layer's one completion thread, which takes committed command buffers in commit
// order (those of one queue in the order they were enqueued): it runs the scheduled handlers and presents the
// drawables, runs every command on the resources' bytes, then runs the completed handlers. Tests can hold the
// thread back and read what each draw and dispatch saw (MTLExecution).

#include "Metal/MTLDevice.h"
#include "Metal/MTLProperty.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class MTLBlitCommandEncoder;
class MTLCommandEncoder;
class MTLCommandQueue;
class MTLComputeCommandEncoder;
class MTLParallelRenderCommandEncoder;
class MTLRenderCommandEncoder;
class MTLRenderPassDescriptor;

// One step of a command buffer's run, on the completion thread.
typedef std::function<void()> MTLCommand;

// Something a command buffer presents when it is scheduled (the layer stand-in's drawables derive from it).
class MTLDrawable : public NSObject
{
public:
    static const ObjCClass& Class();
    // The layer's own: presented by a scheduled command buffer.
    bool IsPresented() const { return m_Presented.load(std::memory_order_acquire); }

protected:
    explicit MTLDrawable(const ObjCClass& cls) : NSObject(cls) {}
    // Runs on the completion thread when the presenting command buffer is scheduled.
    virtual void Presented() {}

private:
    friend class MTLCommandBuffer;
    std::atomic<bool> m_Presented{false};
};

class MTLCommandBuffer final : public NSObject
{
public:
    typedef std::function<void(MTLCommandBuffer* commandBuffer)> Handler;

    static const ObjCClass& Class();
    MTLDevice* device() const;
    MTLCommandQueue* commandQueue() const { return m_Queue.get(); }
    MTLCommandBufferStatus status() const;
    bool retainedReferences() const { return m_RetainedReferences; }
    // Seconds on the layer's clock; 0 until the command buffer ran.
    double GPUStartTime() const;
    double GPUEndTime() const;

    // Encoders are autoreleased; nil when the command buffer cannot take one (reported).
    MTLRenderCommandEncoder* renderCommandEncoderWithDescriptor(const MTLRenderPassDescriptor* descriptor);
    MTLParallelRenderCommandEncoder*
    parallelRenderCommandEncoderWithDescriptor(const MTLRenderPassDescriptor* descriptor);
    MTLBlitCommandEncoder* blitCommandEncoder();
    MTLComputeCommandEncoder* computeCommandEncoder();

    void enqueue();
    void commit();
    void addScheduledHandler(Handler handler);
    void addCompletedHandler(Handler handler);
    void presentDrawable(MTLDrawable* drawable);
    void presentDrawable(MTLDrawable* drawable, double afterMinimumDuration);
    // Return at once for a command buffer that was never committed.
    void waitUntilScheduled();
    void waitUntilCompleted();
    void pushDebugGroup(const std::string& name);
    void popDebugGroup();
    MTL_LABEL_PROPERTY

public:
    // The layer's own, for encoders and the completion thread.
    bool IsCommitted() const;
    void EncoderEnded(MTLCommandEncoder* encoder, std::vector<MTLCommand>& commands);
    void ForgetEncoder(MTLCommandEncoder* encoder);
    uint64_t CommitSerial() const { return m_CommitSerial.load(std::memory_order_acquire); }
    void SetCommitSerial(uint64_t serial) { m_CommitSerial.store(serial, std::memory_order_release); }
    // Runs the committed commands and gives back the completion thread's reference.
    void Run();

private:
    friend class MTLCommandQueue;
    MTLCommandBuffer(MTLCommandQueue* queue, bool retainedReferences);
    ~MTLCommandBuffer() override;
    // Opens a new encoder unless one is open or the buffer is committed (reported).
    bool CanOpenEncoder(const char* selector);
    template <class Encoder> Encoder* Open(Encoder* encoder);
    // A render encoder of either kind with its pass, whose first command loads the attachments.
    template <class Encoder> Encoder* OpenPass(Encoder* encoder, const MTLRenderPassDescriptor* descriptor);
    void SetStatus(MTLCommandBufferStatus status);
    void EnqueueOnce();

    StrongRef<MTLCommandQueue> m_Queue;
    bool m_RetainedReferences;
    mutable std::mutex m_Mutex;
    std::condition_variable m_StatusChanged;
    MTLCommandBufferStatus m_Status = MTLCommandBufferStatusNotEnqueued;
    bool m_HandlersDone = false;
    int m_Waiters = 0;
    bool m_ReferenceHandedOver = false;
    uint64_t m_EnqueueSerial = 0;
    std::atomic<uint64_t> m_CommitSerial{0};
    double m_StartTime = 0.0, m_EndTime = 0.0;
    StrongRef<MTLCommandEncoder> m_OpenEncoder;
    std::vector<MTLCommand> m_Commands;
    std::vector<Handler> m_ScheduledHandlers, m_CompletedHandlers;
    std::vector<StrongRef<MTLDrawable>> m_Drawables;
};

class MTLCommandQueue final : public NSObject
{
public:
    static const ObjCClass& Class();
    MTLDevice* device() const { return m_Device.get(); }
    // Autoreleased.
    MTLCommandBuffer* commandBuffer();
    MTLCommandBuffer* commandBufferWithUnretainedReferences();
    MTL_LABEL_PROPERTY

private:
    friend class MTLDevice;
    explicit MTLCommandQueue(MTLDevice* device);
    StrongRef<MTLDevice> m_Device;
};

// What one draw or dispatch read, as it ran: each buffer range and texture bound to it and the digest of
// their bytes.
struct MTLRangeDigest
{
    std::string use; // "vertex buffer", "fragment texture", "index buffer", "kernel buffer", ...
    NSUInteger index = 0;
    uint64_t resource = 0; // object number
    NSUInteger offset = 0, length = 0;
    uint64_t digest = 0;
};

struct MTLCommandDigest
{
    uint64_t commandBuffer = 0;
    uint64_t encoder = 0;
    std::string selector;
    std::vector<MTLRangeDigest> ranges;
    // The range of that use and index, or null.
    const MTLRangeDigest* Find(const std::string& use, NSUInteger index) const;
};

// The last device of the process is gone: the completion thread ends (a later commit starts it again).
void MTLExecutionLastDeviceGone();

class MTLExecution
{
public:
    // While held, the completion thread starts no command buffer; holds nest.
    static void Hold();
    static void Resume();
    // Blocks until every committed command buffer has completed (not while held).
    static void WaitUntilIdle();
    // The digests of the draws and dispatches that ran, in order.
    static std::vector<MTLCommandDigest> Digests();
    static void ClearDigests();
    // The digest of bytes as the layer computes it for a range.
    static uint64_t DigestBytes(const void* bytes, size_t length);

    // The layer's own.
    static void Commit(MTLCommandBuffer* commandBuffer);
    static void Enqueue(MTLCommandBuffer* commandBuffer);
    static void AddDigest(MTLCommandDigest digest);
    static double Now();
};
