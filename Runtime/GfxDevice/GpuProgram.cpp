/*
 * Chooses how a shader variant's program is made from its type number and the renderer of the real
 * device. OpenGL types go to the factory installed through SetGlslProgramFactory, so that call
 * must come before the first such program is wanted; the remaining types end in null.
 * GpuProgramCreationParameters travels along with the call and owns a layout until TakeParameters
 * hands it over.
 */
#include "Runtime/GfxDevice/GpuProgram.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
GlslProgramFactory s_GlslFactory = nullptr;

int32_t RealRenderer()
{
    // Without a real device the answer is the null renderer, which makes CheckGpuProgramUsable
    // accept every type.
    GfxDevice* device = GetUncheckedRealGfxDevice();
    return device != nullptr ? device->GetRenderer() : kGfxRendererNull;
}

bool IsGLRenderer(int32_t renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLCore;
}

bool CapsListProgramType(int32_t type)
{
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    for (int32_t i = 0; i < gles.programTypeCount; ++i)
    {
        if (gles.programTypes[i] == type)
            return true;
    }
    return false;
}
} // namespace

GpuProgram::GpuProgram()
{
    for (int32_t& binding : m_ChannelBindings)
        binding = -1;
}

void GpuProgram::SetChannels(int32_t sourceMap, const int32_t channelBindings[kVertexChannelCount])
{
    m_SourceMap = sourceMap;
    for (int i = 0; i < kVertexChannelCount; ++i)
        m_ChannelBindings[i] = channelBindings[i];
}

GpuProgramCreationParameters::GpuProgramCreationParameters()
{
    for (int32_t& binding : channelBindings)
        binding = -1;
}

GpuProgramCreationParameters::~GpuProgramCreationParameters()
{
    delete parameters;
}

GpuProgramParameters* GpuProgramCreationParameters::CreateParameters()
{
    // A second call destroys the earlier layout, so pointers to it must no longer be used.
    delete parameters;
    parameters = new GpuProgramParameters();
    return parameters;
}

GpuProgramParameters* GpuProgramCreationParameters::TakeParameters()
{
    GpuProgramParameters* taken = parameters;
    // Cleared so that the destructor leaves the layout alone; from here the caller owns it. Null
    // comes back when none was made.
    parameters = nullptr;
    return taken;
}

bool IsInstancingSupported()
{
    return (GetGraphicsCaps().shaderCaps & kShaderRequireInstancing) != 0;
}

void SetGlslProgramFactory(GlslProgramFactory factory)
{
    s_GlslFactory = factory;
}

GpuProgram* CreateGpuProgram(int32_t programType, const uint8_t* source, size_t sourceSize,
                             GpuProgramCreationParameters& parameters)
{
    const int32_t renderer = RealRenderer();
    if (programType >= kGpuProgramGLES31AEP && programType <= kGpuProgramGLCore43)
    {
        // A running OpenGL renderer is not enough: the device's capabilities must list the type
        // and a factory must be installed. Otherwise null is returned without the warning below.
        if (IsGLRenderer(renderer) && CapsListProgramType(programType) && s_GlslFactory != nullptr)
            return s_GlslFactory(source, sourceSize, parameters);
        return nullptr;
    }
    // Known types that this build never creates: the Metal programs need the Metal back end, the others
    // belong to renderers that do not exist here.
    if ((programType >= 15 && programType <= 22) || programType == kGpuProgramMetalVS ||
        programType == kGpuProgramMetalFS || programType == 1 || (programType >= 9 && programType <= 12) ||
        programType == 25)
        return nullptr;
    WarningString("GpuProgram creation error: shader program type is unrecognised. You might have a precompiled "
                  "shader asset from an old Zorva version.");
    return nullptr;
}

int32_t CheckGpuProgramUsable(int32_t programType)
{
    const int32_t renderer = RealRenderer();
    if (renderer == kGfxRendererNull)
        return 0;
    if (programType >= kGpuProgramGLES31AEP && programType <= kGpuProgramGLCore43)
        return IsGLRenderer(renderer) && CapsListProgramType(programType) ? 0 : 1;
    if (programType >= 15 && programType <= 22)
        return 1;
    if (programType == kGpuProgramMetalVS || programType == kGpuProgramMetalFS)
        return renderer == kGfxRendererMetal ? 0 : 1;
    if (programType == 1 || (programType >= 9 && programType <= 14) || programType == 25)
        return 1;
    // Types outside the ranges above count as usable.
    return 0;
}
