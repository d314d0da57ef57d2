#pragma once
// The stored records of a compute shader: one variant per target renderer and level, each with its kernels
// (code and binding lists) and its constant-buffer layouts. Names are stored as text and held as property ids.
// The same records are the kernel description a device fills when it reflects a compute program, so the
// back ends include this header without the asset class.

#include "Runtime/Shaders/SerializedShaderRecord.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct ComputeShaderParam
{
    int32_t name = -1;
    // Scalar type: 0 float, 1 and 4 signed integers, 5 unsigned.
    int32_t type = 0;
    int32_t offset = 0;
    // 0 for a non-array.
    int32_t arraySize = 0;
    int32_t rowCount = 1;
    int32_t colCount = 1;

    static const char* GetTypeString() { return "ComputeShaderParam"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ComputeShaderCB
{
    int32_t name = -1;
    int32_t byteSize = 0;
    dynamic_array<ComputeShaderParam> params{kMemShader};

    static const char* GetTypeString() { return "ComputeShaderCB"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ComputeShaderResource
{
    int32_t name = -1;
    int32_t generatedName = -1;
    int32_t bindPoint = -1;
    int32_t samplerBindPoint = -1;
    // -1: any dimension.
    int32_t texDimension = -1;
    // Not stored: the device's own words for the resource (OpenGL ES: counter binding, counter byte offset).
    int32_t resourceWords[2] = {-1, -1};

    static const char* GetTypeString() { return "ComputeShaderResource"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ComputeShaderBuiltinSampler
{
    uint32_t sampler = 0;
    int32_t bindPoint = -1;

    static const char* GetTypeString() { return "ComputeShaderBuiltinSampler"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ComputeShaderKernel
{
    int32_t name = -1;
    dynamic_array<ComputeShaderResource> cbs{kMemShader};
    dynamic_array<ComputeShaderResource> textures{kMemShader};
    dynamic_array<ComputeShaderBuiltinSampler> builtinSamplers{kMemShader};
    dynamic_array<ComputeShaderResource> inBuffers{kMemShader};
    dynamic_array<ComputeShaderResource> outBuffers{kMemShader};
    dynamic_array<uint8_t> code{kMemShader};
    uint32_t threadGroupSize[3] = {0, 0, 0};
    uint32_t threadGroupSizeCount = 3;

    static const char* GetTypeString() { return "ComputeShaderKernel"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ComputeShaderVariant
{
    int32_t targetRenderer = 0;
    int32_t targetLevel = 0;
    dynamic_array<ComputeShaderKernel> kernels{kMemShader};
    dynamic_array<ComputeShaderCB> constantBuffers{kMemShader};
    bool resourcesResolved = false;

    static const char* GetTypeString() { return "ComputeShaderVariant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A parameter a device keeps outside constant buffers: six words, the property id first. Type 0 float, 1 int,
// 2 unsigned; array count 0 or 1 for a single value.
struct ComputeLooseUniform
{
    int32_t name;
    int32_t type;
    int32_t location;
    int32_t arrayCount;
    int32_t rowCount;
    int32_t colCount;
};
static_assert(sizeof(ComputeLooseUniform) == 24, "loose uniforms are six 32-bit words");

template <> struct SerializeTraits<ComputeShaderParam> : SerializeTraitsForShaderRecord<ComputeShaderParam>
{
};
template <> struct SerializeTraits<ComputeShaderCB> : SerializeTraitsForShaderRecord<ComputeShaderCB>
{
};
template <> struct SerializeTraits<ComputeShaderResource> : SerializeTraitsForShaderRecord<ComputeShaderResource>
{
};
template <>
struct SerializeTraits<ComputeShaderBuiltinSampler> : SerializeTraitsForShaderRecord<ComputeShaderBuiltinSampler>
{
};
template <> struct SerializeTraits<ComputeShaderKernel> : SerializeTraitsForShaderRecord<ComputeShaderKernel>
{
};
template <> struct SerializeTraits<ComputeShaderVariant> : SerializeTraitsForShaderRecord<ComputeShaderVariant>
{
};
