#pragma once
// The stored render state of a pass: blending per render target, depth, culling, depth bias, alpha to
// coverage, stencil, the fixed-function fog values, tags and a few flags. Each numeric setting is a value
// that is either fixed or named after the shader property that supplies it at draw time (the name "<noninit>"
// means fixed). Tags are stored as texts and held as shader tag ids. Version 2 of the state keeps one blend
// state per render target; version 1 kept a single blend state in the state itself and is still read.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Shaders/SerializedShaderRecord.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <cstdint>

struct SerializedShaderFloatValue
{
    float val = 0.0f;
    // The property that supplies the value; -1 for the fixed value.
    FastPropertyName name;

    SerializedShaderFloatValue() = default;
    explicit SerializedShaderFloatValue(float value) : val(value) {}

    static const char* GetTypeString() { return "SerializedShaderFloatValue"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Four values that can also be bound as a whole to a vector property.
struct SerializedShaderVectorValue
{
    SerializedShaderFloatValue x, y, z, w;
    FastPropertyName name;

    static const char* GetTypeString() { return "SerializedShaderVectorValue"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct SerializedStencilOp
{
    SerializedShaderFloatValue pass, fail, zFail, comp;

    static const char* GetTypeString() { return "SerializedStencilOp"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct SerializedShaderRTBlendState
{
    SerializedShaderFloatValue srcBlend{1.0f};
    SerializedShaderFloatValue destBlend{0.0f};
    SerializedShaderFloatValue srcBlendAlpha{1.0f};
    SerializedShaderFloatValue destBlendAlpha{0.0f};
    SerializedShaderFloatValue blendOp{0.0f};
    SerializedShaderFloatValue blendOpAlpha{0.0f};
    SerializedShaderFloatValue colMask{15.0f};

    static const char* GetTypeString() { return "SerializedShaderRTBlendState"; }
    // The seven values under the node being read (a blend state's own, or a version-1 state's).
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Tags of a sub-shader, pass or state: stored as a map of texts, held as tag-name id to tag-value id.
struct SerializedTagMap
{
    ShaderTagMap tags;

    static const char* GetTypeString() { return "SerializedTagMap"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class SerializedShaderState
{
public:
    static constexpr int kRenderTargetCount = 8;

    core::string m_Name;
    SerializedShaderRTBlendState rtBlend[kRenderTargetCount];
    // False: rtBlend[0] serves every render target.
    bool rtSeparateBlend = false;
    SerializedShaderFloatValue zClip;
    SerializedShaderFloatValue zTest;
    SerializedShaderFloatValue zWrite;
    SerializedShaderFloatValue culling;
    SerializedShaderFloatValue offsetFactor;
    SerializedShaderFloatValue offsetUnits;
    SerializedShaderFloatValue alphaToMask;
    SerializedStencilOp stencilOp;
    SerializedStencilOp stencilOpFront;
    SerializedStencilOp stencilOpBack;
    SerializedShaderFloatValue stencilReadMask;
    SerializedShaderFloatValue stencilWriteMask;
    SerializedShaderFloatValue stencilRef;
    SerializedShaderFloatValue fogStart;
    SerializedShaderFloatValue fogEnd;
    SerializedShaderFloatValue fogDensity;
    SerializedShaderVectorValue fogColor;
    int32_t fogMode = -1;
    int32_t gpuProgramID = -1;
    SerializedTagMap m_Tags;
    int32_t m_LOD = 0;
    bool lighting = false;

    static const char* GetTypeString() { return "SerializedShaderState"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

template <>
struct SerializeTraits<SerializedShaderFloatValue> : SerializeTraitsForShaderRecord<SerializedShaderFloatValue>
{
};
template <>
struct SerializeTraits<SerializedShaderVectorValue> : SerializeTraitsForShaderRecord<SerializedShaderVectorValue>
{
};
template <> struct SerializeTraits<SerializedStencilOp> : SerializeTraitsForShaderRecord<SerializedStencilOp>
{
};
template <>
struct SerializeTraits<SerializedShaderRTBlendState> : SerializeTraitsForShaderRecord<SerializedShaderRTBlendState>
{
};
template <> struct SerializeTraits<SerializedTagMap> : SerializeTraitsForShaderRecord<SerializedTagMap>
{
};
template <> struct SerializeTraits<SerializedShaderState> : SerializeTraitsForShaderRecord<SerializedShaderState>
{
};
