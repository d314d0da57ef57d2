#pragma once
// The Metal part of the capabilities record. Only a Metal device writes it; without one every flag stays false.

struct GraphicsCapsMetal
{
    // Feature set 1 of the GPU family; deferred shading needs it.
    bool isGPUFamily2 = false;
};
