#pragma once
// Native plug-ins' render events that carry data, run in the device's command order: on the render thread when
// one drives the device, else at once. The device's event operation hands its callback two 32-bit values only,
// so the event travels as a record of its own whose address they carry; the record runs once and goes.
//
//   InsertPluginDataEvent(GetGfxDevice(), &OnRenderEvent, 42, &myData, 0);   // OnRenderEvent(42, &myData)

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstddef>
#include <cstdint>

class GfxDevice;

// What a plug-in's custom blit is handed: the source texture (0 without one), the destination surface (the real
// device's; null without one) and the command with its parameter and flags.
struct GfxPluginBlitRecord
{
    uint32_t sourceTexture;
    uint32_t padding;
    RenderSurfaceBase* destination;
    uint32_t command;
    uint32_t commandParam;
    uint32_t commandFlags;
};

// callback(eventID, data) between the real device's plug-in notifications. With size 0 the callback gets the
// caller's address, which the caller keeps alive until the event ran; otherwise a copy of the size's bytes.
void InsertPluginDataEvent(GfxDevice& device, GfxPluginEventAndDataCallback callback, int32_t eventID, const void* data,
                           size_t size);
// The event with ID 6 and a copy of the record; the callback sees the destination as the real device's surface.
void InsertPluginCustomBlit(GfxDevice& device, GfxPluginEventAndDataCallback callback,
                            const GfxPluginBlitRecord& record);
