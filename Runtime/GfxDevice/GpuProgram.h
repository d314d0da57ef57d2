#pragma once
// A compiled shader variant as the device runs it: the back end's program object, made by program type from
// the variant's blob. Programs of the OpenGL ES family build their own parameter layout from the linked
// program; the others take the layout the shader layer read from the variant.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/VertexChannelsInfo.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class GpuProgramParameters;

// Program types of a shader variant ("m_GpuProgramType").
enum GpuProgramType : int32_t
{
    kGpuProgramGLES31AEP = 2,
    kGpuProgramGLES31 = 3,
    kGpuProgramGLES3 = 4,
    kGpuProgramGLES = 5,
    kGpuProgramGLCore32 = 6,
    kGpuProgramGLCore41 = 7,
    kGpuProgramGLCore43 = 8,
    kGpuProgramMetalVS = 23,
    kGpuProgramMetalFS = 24,
};

class GpuProgram
{
public:
    GpuProgram();
    virtual ~GpuProgram() = default;
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    bool IsSupported() const { return !m_NotSupported; }

    int32_t GetBackendType() const { return m_BackendType; }
    int32_t GetSourceMap() const { return m_SourceMap; }
    const int32_t* GetChannelBindings() const { return m_ChannelBindings; }
    void SetChannels(int32_t sourceMap, const int32_t channelBindings[kVertexChannelCount]);

protected:
    // Set by the back end (6 for GLSL programs).
    int32_t m_BackendType = -1;
    bool m_NotSupported = false;
    bool m_SecondFlag = false;
    int32_t m_Kind = 1;
    int32_t m_SourceMap = -1;
    int32_t m_ChannelBindings[kVertexChannelCount];
};

// What the shader layer hands to CreateGpuProgram.
struct GpuProgramCreationParameters
{
    GpuProgramCreationParameters();
    ~GpuProgramCreationParameters();
    GpuProgramCreationParameters(const GpuProgramCreationParameters&) = delete;
    GpuProgramCreationParameters& operator=(const GpuProgramCreationParameters&) = delete;

    // A fresh layout, owned by this record until the shader layer takes it (TakeParameters).
    GpuProgramParameters* CreateParameters();
    GpuProgramParameters* TakeParameters();

    // Null until a back end that reflects its own layout asks for one.
    GpuProgramParameters* parameters = nullptr;
    // Plain property-name ids the back end's layout uses; the shader layer adds them to the variant's list.
    dynamic_array<int32_t> propertyNames{kMemDynamicArray};
    const char* shaderName = nullptr;
    int32_t sourceMap = -1;
    int32_t channelBindings[kVertexChannelCount];
    // Bit 0x2000000 asks GLSL programs for the uniform index table of instancing variants.
    uint32_t programFlags = 0;
};

// The base device's CreateGpuProgram: by type and the real device's renderer.
GpuProgram* CreateGpuProgram(int32_t programType, const uint8_t* source, size_t sourceSize,
                             GpuProgramCreationParameters& parameters);
// 0 when the type can run on the running device, 1 when it cannot.
int32_t CheckGpuProgramUsable(int32_t programType);

// Whether GPU instancing is available: the capabilities of the device created at start-up name it.
bool IsInstancingSupported();

// How the OpenGL ES back end makes its programs; installed by the back end so that the device layer does
// not depend on it.
typedef GpuProgram* (*GlslProgramFactory)(const uint8_t* source, size_t sourceSize,
                                          GpuProgramCreationParameters& parameters);
void SetGlslProgramFactory(GlslProgramFactory factory);
