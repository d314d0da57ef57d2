/*
 * Carries a plug-in's event through the device's command order as one heap block holding the
 * callback, the ID and, when a size is given, a copy of the data. Both insert functions go through
 * Queue, which allocates the block and splits its address into two 32-bit halves;
 * RunPluginDataEvent joins them, calls the plug-in between the device's notifications and frees
 * the block. Ownership thus passes from Queue to the run, which must happen exactly once.
 */
#include "Runtime/GfxDevice/GfxPluginEvents.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxClientRecords.h"

#include <cstring>

namespace
{
constexpr int32_t kCustomBlitEvent = 6;

// One queued event; the copied bytes follow it.
struct PluginDataEvent
{
    GfxPluginEventAndDataCallback callback;
    int32_t eventID;
    bool blit;
    void* data;
};

// Runs on the thread that drives the real device, once.
void RunPluginDataEvent(int32_t low, int32_t high)
{
    // The casts to uint32_t keep a half with its top bit set from sign-extending: 0x80000000 as
    // the low half would otherwise fill the upper 32 bits with ones.
    const uintptr_t address = uintptr_t(uint32_t(low)) | (uintptr_t(uint32_t(high)) << 32);
    PluginDataEvent* event = reinterpret_cast<PluginDataEvent*>(address);
    // The client's surface record stands for the real surface, which exists once earlier commands ran.
    if (event->blit)
    {
        // InsertPluginCustomBlit always queues a copy, so this writes into the event's own record
        // and not the caller's.
        GfxPluginBlitRecord* record = static_cast<GfxPluginBlitRecord*>(event->data);
        record->destination = GfxRealSurfaceOrItself(record->destination);
    }
    GfxDevice& real = GetRealGfxDevice();
    real.BeforePluginRender();
    event->callback(event->eventID, event->data);
    real.AfterPluginRender();
    ZORVA_FREE(kMemGfxDevice, event);
}

void Queue(GfxDevice& device, GfxPluginEventAndDataCallback callback, int32_t eventID, const void* data, size_t size,
           bool blit)
{
    if (callback == nullptr)
        return;
    PluginDataEvent* event =
        static_cast<PluginDataEvent*>(ZORVA_MALLOC_ALIGNED(kMemGfxDevice, sizeof(PluginDataEvent) + size, 16));
    event->callback = callback;
    event->eventID = eventID;
    event->blit = blit;
    event->data = const_cast<void*>(data);
    if (size != 0)
    {
        event->data = event + 1;
        memcpy(event->data, data, size);
    }
    const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(event));
    device.InsertPluginEventAndData(&RunPluginDataEvent, int32_t(uint32_t(address)), int32_t(uint32_t(address >> 32)),
                                    event->data);
}
} // namespace

void InsertPluginDataEvent(GfxDevice& device, GfxPluginEventAndDataCallback callback, int32_t eventID, const void* data,
                           size_t size)
{
    // A null pointer drops the size, so Queue never copies from null and the callback gets null.
    Queue(device, callback, eventID, data, data != nullptr ? size : 0, false);
}

void InsertPluginCustomBlit(GfxDevice& device, GfxPluginEventAndDataCallback callback,
                            const GfxPluginBlitRecord& record)
{
    Queue(device, callback, kCustomBlitEvent, &record, sizeof(record), true);
}
