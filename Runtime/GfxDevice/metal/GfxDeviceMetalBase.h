#pragma once
// The Metal graphics device's base. For now it holds what the depth-stencil state cache keys on; the device
// itself grows here.

#include "Runtime/GfxDevice/utilities/GfxDeviceStateCache.h"

#include <cstdint>
#include <cstring>

class GfxDeviceMetalBase
{
public:
    // A depth-stencil state is one combination of these. The five bytes after the flags are no member: keys are
    // zero-filled (Make) so that they never differ between equal keys.
    struct DepthStencilKey
    {
        const DepthStateDesc* depthState;     // unique, from the state cache
        const StencilStateDesc* stencilState; // unique, from the state cache; may be null
        // The current inverted-projection setting: it separates entries but builds the same state.
        uint8_t invertProjection;
        uint8_t hasDepthAttachment;   // the current pass has a depth attachment
        uint8_t hasStencilAttachment; // the depth attachment's format has stencil

        static DepthStencilKey Make(const DepthStateDesc* depth, const StencilStateDesc* stencil, bool invertProjection,
                                    bool hasDepthAttachment, bool hasStencilAttachment)
        {
            DepthStencilKey key;
            std::memset(static_cast<void*>(&key), 0, sizeof(key));
            key.depthState = depth;
            key.stencilState = stencil;
            key.invertProjection = invertProjection ? 1 : 0;
            key.hasDepthAttachment = hasDepthAttachment ? 1 : 0;
            key.hasStencilAttachment = hasStencilAttachment ? 1 : 0;
            return key;
        }
        // Sets every member byte (the cache's deleted key); the bytes between members keep what they hold.
        static void FillMembers(DepthStencilKey& key, uint8_t byte)
        {
            std::memset(static_cast<void*>(&key.depthState), byte, sizeof(key.depthState));
            std::memset(static_cast<void*>(&key.stencilState), byte, sizeof(key.stencilState));
            key.invertProjection = byte;
            key.hasDepthAttachment = byte;
            key.hasStencilAttachment = byte;
        }
    };
    static_assert(sizeof(DepthStencilKey) == 24);
};
