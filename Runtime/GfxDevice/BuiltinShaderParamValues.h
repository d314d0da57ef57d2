#pragma once
// The values of the built-in shader parameters that the device keeps for shaders: one vector per built-in
// vector name, one matrix per built-in matrix name and one record per built-in texture, plus the matrices
// and state words the device derives them from. Copied whole between devices (the recording client and the
// real device) by GetBuiltinParamState and SetBuiltinParamState.

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

// The built-in matrices the device itself derives, by index in the matrix table.
enum BuiltinDeviceMatrix : int32_t
{
    kBuiltinMatrixProjection = 0,
    kBuiltinMatrixView = 1,
    kBuiltinMatrixInverseView = 2,
    kBuiltinMatrixViewProjection = 3,
    kBuiltinMatrixWorldToLight = 15,
};

// Vector indices the device and the light set-up write; the eight-light arrays are consecutive.
enum BuiltinDeviceVector : int32_t
{
    kBuiltinVectorLightColor0 = 0,
    kBuiltinVectorLightPosition0 = 8,
    kBuiltinVectorSpotDirection0 = 16,
    kBuiltinVectorLightAtten0 = 24,
    kBuiltinVectorVertexLightParams = 32,
    kBuiltinVectorWorldSpaceLightPos0 = 34,
    kBuiltinVectorMainLightColor = 35,
    kBuiltinVectorProbesOcclusion = 47,
    kBuiltinVectorSHAr = 68,
    kBuiltinVectorSHC = 74,
    kBuiltinVector4LightPosX0 = 81,
    kBuiltinVector4LightPosY0 = 82,
    kBuiltinVector4LightPosZ0 = 83,
    kBuiltinVector4LightAtten0 = 84,
    kBuiltinVectorProjectionParams = 38,
    kBuiltinVectorStereoEyeIndex = 114,
};

struct BuiltinTexEnvRecord
{
    uint64_t words[3];
};

struct BuiltinShaderParamValues
{
    int32_t dirty;
    float vectors[kBuiltinVectorParamCount][4];
    Matrix4x4f matrices[kBuiltinMatrixParamCount];
    BuiltinTexEnvRecord texEnvs[kBuiltinTexEnvCount];
    Matrix4x4f world;
    // The projection as SetProjectionMatrix received it; matrices[0] holds the device's form.
    Matrix4x4f userProjection;
    Matrix4x4f worldView;
    bool worldViewDirty;
    // Copied from the last render-target setup: mip level, face, depth slice.
    int32_t renderTargetWords[3];
    int32_t singlePassStereo;
    uint32_t stereoEyeMask;
    bool projectionInverted;
    // Beside the inverted flag; InvalidateState clears it so the next draw sends the winding again.
    bool projectionInvertedCached;
    bool stateDirty;
    int32_t forceCullMode;
    float depthBias;
    float slopeDepthBias;

    // Zero values and matrices, x of the eight light positions at 1, texture records (0, 1, upper word set) and the
    // state words of a fresh device.
    void Initialize();

    // Copies `vectorCount` vectors from index `firstVector` and `matrixCount` matrices from `firstMatrix` in (spans
    // outside the tables are refused whole) and marks the block dirty.
    void WriteSpans(int32_t firstVector, int32_t vectorCount, const float* vectorValues, int32_t firstMatrix,
                    int32_t matrixCount, const Matrix4x4f* matrixValues);

    void SetVector(int32_t index, float x, float y, float z, float w)
    {
        float* v = vectors[index];
        v[0] = x;
        v[1] = y;
        v[2] = z;
        v[3] = w;
    }
};
