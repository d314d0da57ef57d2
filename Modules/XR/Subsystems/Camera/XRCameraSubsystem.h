#pragma once
// The camera kind: once a frame, while running, asks its provider for a frame on the XR early update, keeps
// the light estimates, matrices and timestamp it reports, hands the projection to the subsystem's camera and
// the display matrix to its material, wraps the provider's native textures in Texture2D objects bound to the
// material by their property names, and tells scripts ("InvokeFrameReceivedEvent"). Main thread only.

#include "Modules/XR/Subsystems/Camera/XRCameraSubsystemInterface.h"
#include "Modules/XR/XRJsonObject.h"
#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

// Bits of XRCameraSubsystem::validFlags: which stored values the last frame reported.
enum XRCameraValidFlags : uint32_t
{
    kXRCameraValidAverageBrightness = 1 << 0,
    kXRCameraValidAverageColorTemperature = 1 << 1,
    kXRCameraValidProjectionMatrix = 1 << 2,
    kXRCameraValidDisplayMatrix = 1 << 3,
    kXRCameraValidTimestamp = 1 << 4,
};

class XRCameraSubsystem : public XRSubsystem
{
public:
    // A provider texture and the engine texture wrapping it (0 when the device could not make one).
    struct TextureEntry
    {
        InstanceID texture;
        XRCameraTextureDesc desc;
    };

    XRCameraSubsystem();
    ~XRCameraSubsystem() override;

    int32_t Initialize() override;
    int32_t Start() override;
    void Stop() override;
    void Shutdown() override;
    ScriptingClassPtr GetScriptSubsystemClass() const override;

    // The interface entry's work (the provider is not null).
    int32_t SetCameraProvider(const XRCameraProvider& given);
    // The early-update step: one frame from the provider.
    void UpdateFrame();

    // The Material that receives the textures and "_ZorvaDisplayTransform", and the Camera whose planes are
    // sent and whose projection is set; 0 for none.
    InstanceID material = 0;
    InstanceID camera = 0;
    dynamic_array<TextureEntry> textures{kMemVR};
    // Starts as the defaults: GetFrame answers 1.
    XRCameraProvider provider;
    uint32_t validFlags = 0;
    int32_t frameNumber = 0;
    float averageBrightness = 0.0f;
    float averageColorTemperature = 0.0f;
    Matrix4x4f projectionMatrix;
    Matrix4x4f displayMatrix;
    int64_t timestamp = 0;

private:
    void SyncTextures(XRCameraFrame& frame);
    void MakeTexture(TextureEntry& entry);
    void DestroyTextures();
};

class XRCameraSubsystemDescriptor : public XRSubsystemDescriptor
{
public:
    XRSubsystem* CreateSubsystemObject() const override;
    XRJsonObject* ReadManifestList(const char* manifestText) const override;
    ScriptingClassPtr GetScriptDescriptorClass() const override;
    void RegisterProviderInterface() const override;
    const char* GetManifestKey() const override { return "cameras"; }

    void ReadManifestEntry(JSONRead& reader);

    bool providesAverageColorTemperature = false;
    bool providesAverageBrightness = false;
    bool providesProjectionMatrix = false;
    bool providesDisplayMatrix = false;
    bool providesTimestamp = false;
};

class XRCameraJsonObject : public XRJsonObjectOf<XRCameraSubsystemDescriptor>
{
public:
    using XRJsonObjectOf::XRJsonObjectOf;
};

const XRCameraInterface& GetXRCameraInterface();
XRSubsystemDescriptor* NewXRCameraPrototype();
