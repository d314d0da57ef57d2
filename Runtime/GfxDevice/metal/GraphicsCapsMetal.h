#pragma once
// The Metal part of the capabilities record, filled with the rest of the record from the Metal device before
// the device object is made (InitMetalGraphicsCaps). Only a Metal device writes it; without one every flag stays
// false. The other Metal back-end parts test these flags, never the feature sets.

#include <cstdint>

struct GraphicsCaps;
class MTLDevice;

struct GraphicsCapsMetal
{
    // A pass may store and resolve a multisampled attachment at once (feature set 7).
    bool hasStoreAndMultisampleResolve = false;
    // Store actions may be decided when the encoder ends (feature set 7).
    bool hasDeferredStoreActions = false;
    // Multisampled surfaces leaving their slot lose their per-use flags: none of the two above nor depth resolve.
    bool clearsMultisampleFlagsOnTargetChange = false;
    // Multisampled depth may be resolved (feature set 4).
    bool hasDepthResolve = false;
    // Indirect draws and dispatches run on the GPU; otherwise their arguments are read on the CPU (feature set 4).
    bool hasIndirectDraws = false;
    bool hasComputePipelineDescriptors = false;
    // Programs may carry tessellation (feature set 7).
    bool hasTessellation = false;
    // Functions, and the pipelines made from them, take labels.
    bool hasObjectLabels = false;
    // From OS version 10.
    bool hasFences = false;
    // Render encoders take setDepthClipMode: (OS version 11).
    bool hasDepthClipMode = false;
    // Fences and feature set 5.
    bool hasHeaps = false;
    // From the device name.
    bool isAMD = false;
    bool isApple = false;
    bool isIntel = false;
    bool isNVIDIA = false;
    // Feature set 1 of the GPU family; deferred shading needs it.
    bool isGPUFamily2 = false;
    // Command-buffer splitting, from "ZORVA_METAL_SPLITTING_CB_COMMITS".
    bool splitCommandBuffers = false;
    // Blit encoders offer optimizeContentsForGPUAccess:.
    bool hasOptimizeContentsForGPUAccess = false;
};

// Fills the whole record from the device: identity, limits, flags, format usage, default formats, the Metal
// block, and the resource options new Metal buffers may carry. Prints the device's name.
void InitMetalGraphicsCaps(GraphicsCaps& caps, MTLDevice* device);

// The resource options new Metal buffers may carry (0x21 below OS version 10, 0x31 from 10, and 0x100 with
// fences); 0 until the capabilities were filled.
uint32_t GetMetalResourceOptionMask();
