#pragma once
// The OpenGL ES bring-up of the device benchmarks: an ES 3 context on Mesa over a 64 x 64 screen, the object
// model and job system, the device made current with the global pass context, and shaders built from source and
// read back the way the loader reads stored ones.

#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/InstancingBatcher.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Tests/Support/TestScreenManager.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "Tools/DataWriters/ShaderAssetWriter.h"
#include "iOS/EAGLContext.h"

#include <memory>
#include <string>
#include <vector>

namespace glesbench
{
// The shell's interface choice: 3 for OpenGL ES 3.0, 6 for the highest level (with compute).
inline int32_t s_Interface = 3;
inline int32_t SelectInterface()
{
    return s_Interface;
}

// A stored shader as the loader reads it; null when it does not build or is not supported.
inline Shader* LoadShader(const std::string& file)
{
    BuiltShader built;
    std::string error;
    if (!BuildShaderFromFile(file, {{9, 4}}, built, error))
        return nullptr;
    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteObjectToArray(*built.shader, written);
    const std::vector<uint8_t> stored =
        SpliceShaderBlobSection(*built.shader, std::vector<uint8_t>(written.begin(), written.end()), built.blobs);
    DeleteObjectAndUnregister(built.shader);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(stored.data(), stored.data() + stored.size());
    Shader* shader = static_cast<Shader*>(
        Object::Produce(TypeOf<Shader>(), TypeOf<Shader>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    MemoryCacheReader cache(bytes);
    ReadObjectFast(*shader, cache, 0, bytes.size());
    shader->PostRead();
    shader->AwakeFromLoad(kDidLoadFromDisk);
    return shader->IsSupported() ? shader : nullptr;
}

// The context, the device and the screen, for the life of the program.
struct BenchDevice
{
    std::unique_ptr<ios::EAGLContext> context;
    GfxDeviceGLES* device = nullptr;
    TestScreenManager screen;

    // False when no context or device could be made. With instancing, the support is read before any program is
    // made: programs keep their instancing layouts only with it. The interface as the shell would choose it.
    bool Start(bool instancing, int32_t interface = 3)
    {
        s_Interface = interface;
        context.reset(ios::EAGLContext::Create(ios::kEAGLRenderingAPIOpenGLES3));
        if (context == nullptr || !ios::EAGLContext::setCurrentContext(context.get()))
            return false;
        BringUpObjectModel();
        if (!JobQueueExists())
            CreateJobSystem();
        ZorvaSetEAGLContext(context.get());
        ZorvaSetMainScreenSize(64, 64);
        SetGfxDeviceShellCallbacks({&SelectInterface, nullptr});
        device = GfxDeviceCreateGLES(kGfxRendererOpenGLES3x);
        if (device == nullptr)
            return false;
        SetRealGfxDevice(device);
        SetGfxDevice(device);
        if (instancing)
            UpdateInstancingSupport();
        CreateGlobalPassContext();
        screen.width = screen.height = 64;
        SetScreenManager(&screen);
        device->BeginFrame();
        return true;
    }
};
} // namespace glesbench
