#pragma once
// The VR device's services to the player, reached through GetIVRDevice (null while no VR device module is
// active).

#include <cstdint>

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
};
