#pragma once
// The engine's fixed-function render-state descriptions, and the device state objects that back ends
// derive from them. A device turns each distinct description into one object and sets objects per draw.

#include <cstdint>

struct GfxBlendTargetState
{
    uint8_t writeMask; // bit 3 red, 2 green, 1 blue, 0 alpha
    uint8_t srcBlend;
    uint8_t dstBlend;
    uint8_t srcBlendAlpha;
    uint8_t dstBlendAlpha;
    uint8_t blendOp;
    uint8_t blendOpAlpha;
};

struct GfxBlendState
{
    GfxBlendTargetState targets[8];
    uint8_t separateMRTBlend;
    uint8_t alphaToMask;
};

struct GfxDepthState
{
    uint8_t depthWrite;
    uint8_t depthFunc;
};

struct GfxStencilState
{
    uint8_t enabled;
    uint8_t readMask;
    uint8_t writeMask;
    uint8_t padding;
    uint8_t frontFunction;
    uint8_t frontPassOp;
    uint8_t frontFailOp;
    uint8_t frontDepthFailOp;
    uint8_t backFunction;
    uint8_t backPassOp;
    uint8_t backFailOp;
    uint8_t backDepthFailOp;
};

struct GfxRasterState
{
    uint32_t cullMode; // 0 off, 1 front, 2 back
    int32_t depthBias;
    float slopeScaledDepthBias;
    uint8_t depthClip;
};

struct DeviceBlendState
{
    GfxBlendState sourceState;
};
struct DeviceDepthState
{
    GfxDepthState sourceState;
};
struct DeviceStencilState
{
    GfxStencilState sourceState;
};
struct DeviceRasterState
{
    GfxRasterState sourceState;
};
