#pragma once
// The render thread's side of the threaded device: reads the command stream the recording client writes and
// performs each record on the real device, answers the client's waiting calls (acknowledgement semaphore),
// paces presents (present semaphore), passes CPU fences, creates GPU programs for other threads, keeps a copy
// of the render thread's frame statistics and finally destroys the real device. The client creates it in
// every client mode; only modes 2 to 4 start its thread, "ZorvaGfxDeviceWorker".

#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class AtomicQueue;
class GfxThreadableDevice;
class Thread;
class ThreadedStreamBuffer;

class GfxDeviceWorker
{
public:
    explicit GfxDeviceWorker(ThreadedStreamBuffer* commandStream);
    // Joins the thread, then destroys the real device on the calling thread.
    virtual ~GfxDeviceWorker();
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    // Executes records until one ends the loop (quit, end of a display list).
    virtual void Run(ThreadedStreamBuffer& stream);
    virtual void ReportUnhandledCommand(int32_t command, ThreadedStreamBuffer& stream);
    virtual int GetThreadProcessor() const { return -1; }
    // The highest of the thread layer's six levels.
    virtual int GetThreadPriority() const { return 5; }

    void SetRealDevice(GfxThreadableDevice* device) { m_Device = device; }
    GfxThreadableDevice* GetRealDevice() const { return m_Device; }
    // Modes 2 to 4: the creating thread gives the device up and the render thread takes it.
    void StartGfxDeviceWorkerThread();
    bool HasThread() const { return m_Thread != nullptr; }

    // Reads one record and performs it; non-zero ends the loop.
    int RunCommand(ThreadedStreamBuffer& reader);
    // Runs recorded bytes (ending with the end-of-recording identifier) on the calling thread.
    void RunDisplayList(const void* bytes, size_t size);
    // Runs another stream's records up to one that ends the loop, handing back no space.
    void RunNestedStream(ThreadedStreamBuffer& stream);
    // A data block of the current record; valid until ReleaseData.
    const void* ReadData(ThreadedStreamBuffer& reader, uint32_t size, bool pointerForm);
    void ReleaseData(ThreadedStreamBuffer& reader);

    void WaitForAcknowledge() { m_Acknowledge.Wait(); }
    void WaitForPresent() { m_Present.Wait(); }
    void WaitOnCPUFence(uint32_t fence);
    bool HasCPUFencePassed(uint32_t fence) const;
    void GetFrameStats(GfxDeviceStats& destination);
    AtomicQueue& GetGpuProgramQueue() { return *m_GpuProgramQueue; }
    int32_t GetLastCommand() const { return m_LastCommand; }
    // The real device's instance key as the render thread read it after its last BeginFrame.
    uint32_t GetDeviceInstanceKey() const { return m_DeviceInstanceKey.load(std::memory_order_acquire); }
    void SetDeviceInstanceKey(uint32_t key) { m_DeviceInstanceKey.store(key, std::memory_order_release); }
    int32_t GetPresentNumber() const { return m_PresentNumber.load(std::memory_order_acquire); }
    // Tests start the fence counter elsewhere to reach the wrap-around.
    void SetCPUFenceCounterForTests(uint32_t counter) { m_CPUFenceCounter.store(counter); }

private:
    static void* RenderThreadMain(void* userData);
    void PassCPUFence();
    // 10127 and 10128: staged bytes and packed ranges into the real device's buffer.
    void WriteBuffer(ThreadedStreamBuffer& reader);
    void UpdateBufferRanges(ThreadedStreamBuffer& reader);
    void DrawBuffers(ThreadedStreamBuffer& reader);
    void DrawBuffersIndirect(ThreadedStreamBuffer& reader);
    void DrawBuffersBatch(ThreadedStreamBuffer& reader);
    // The client's surface records and the targets and passes bound on them (GfxDeviceWorkerSurfaces.cpp);
    // false for other commands.
    bool RunSurfaceCommand(int32_t command, ThreadedStreamBuffer& reader);
    // Commands that carry bytes or bring results back (GfxDeviceWorkerData.cpp); false for other commands.
    bool RunDataCommand(int32_t command, ThreadedStreamBuffer& reader);
    // Dynamic geometry: reservations, draws and jobs on the per-thread buffers and the threaded dynamic vertex
    // buffer's chunks (GfxDeviceWorkerDynamic.cpp); false for other commands.
    bool RunDynamicGeometryCommand(int32_t command, ThreadedStreamBuffer& reader);

    dynamic_array<uint8_t> m_DataBlock;
    Semaphore m_Present;
    Semaphore m_CPUFence;
    Semaphore m_Acknowledge;
    Mutex m_StatsMutex;
    GfxDeviceStats m_StatsCopy;
    int32_t m_LastCommand = 0;
    GfxThreadableDevice* m_Device = nullptr;
    Thread* m_Thread = nullptr;
    ThreadedStreamBuffer* m_CommandStream = nullptr;
    ThreadedStreamBuffer* m_CurrentReader = nullptr;
    std::atomic<uint32_t> m_CPUFenceCounter{0};
    std::atomic<int32_t> m_PresentNumber{0};
    std::atomic<uint32_t> m_DeviceInstanceKey{0};
    AtomicQueue* m_GpuProgramQueue = nullptr;
};
