#pragma once
// The VR device's services to the player, reached through GetIVRDevice (null while no VR device module is
// active).

#include "Runtime/Math/Rect.h"

#include <cstdint>

struct RenderSurfaceBase;

class IVRDevice
{
public:
    virtual ~IVRDevice() = default;
    // Offered before the player's pause state changes (player pause states); false refuses the change.
    virtual bool OfferPauseChange(int32_t currentState, int32_t newState) = 0;
    // Told once the player is paused or running again.
    virtual void SetPaused(bool paused) = 0;
    // Events the graphics device forwards (SendVRDeviceEvent).
    virtual void OnGfxDeviceEvent(int32_t eventCode, void* data)
    {
        (void)eventCode;
        (void)data;
    }
    // Eye textures of surfaces the VR device makes or owns: true when the device took care of the surface's
    // texture (the graphics back end then makes or deletes none of its own).
    virtual bool CreateEyeTextureResources(RenderSurfaceBase& surface)
    {
        (void)surface;
        return false;
    }
    virtual bool DestroyEyeTextureResources(RenderSurfaceBase& surface)
    {
        (void)surface;
        return false;
    }
    // The headset's refresh rate; false when the device does not say.
    virtual bool GetRefreshRate(float& rate)
    {
        (void)rate;
        return false;
    }
    // The normalized rectangle of eye 0 or 1 for a normalized reference viewport; false when the device gives
    // none.
    virtual bool GetEyeViewport(int32_t eye, const Rectf& reference, Rectf& rect)
    {
        (void)eye;
        (void)reference;
        (void)rect;
        return false;
    }
    // Whether a clear of the active target covers all of it, when the device decides that for its eye
    // targets; false leaves the decision to the viewport.
    virtual bool IsFullTargetClear(bool& whole)
    {
        (void)whole;
        return false;
    }
};
