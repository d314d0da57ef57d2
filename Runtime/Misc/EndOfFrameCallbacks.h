#pragma once
// Work that any thread hands the main thread to run once the current (or the next) frame has finished,
// and the graphics-device event sent to listeners and native plug-ins when the device starts or stops.

#include <cstdint>

// The first virtual operation performs the work. The queue does not own or free the object.
class EndOfFrameCallback
{
public:
    virtual void Invoke() = 0;

protected:
    ~EndOfFrameCallback() = default;
};

// Any thread.
void EnqueueEndOfFrameCallback(EndOfFrameCallback* callback, bool nextFrame);
// Main thread, once per frame: runs the current frame's callbacks in order, then flips the frame parity.
void TriggerEndOfFrameCallbacks();
// Drains both queues (twice over) and frees them; the runtime's clean-up does the same at exit.
void CleanupEndOfFrameCallbacks();

enum GfxDeviceEventType : int32_t
{
    kGfxDeviceEventInitialize = 0,
    kGfxDeviceEventShutdown = 1,
};

// Listeners of the module callback record hear the event type; plug-ins hear (renderer, event).
void SendGfxDeviceEvent(int32_t rendererType, int32_t eventType);
// The renderer type remembered at the last initialise event.
int32_t GetPluginRendererType();
// Device events plug-ins are asked about: 8 asks whether one stereo draw reaches both eyes by itself.
enum PluginDeviceEventQuery : int32_t
{
    kPluginDeviceEventStereoDrawOnce = 8,
};
// Every plug-in's device-event callback is asked (event, mode); the answers are ORed. No plug-in: false.
bool QueryPluginDeviceEvent(int32_t eventType, int32_t mode);
// Native plug-in records; nothing in the engine adds them yet, so the count is 0.
int GetPluginCount();
// The audio-effect-definitions entry of record `index`: 0 for an index out of range or an empty entry.
int CallPluginAudioEffectEntry(int index, void* out);
