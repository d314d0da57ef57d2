/*
 * Pulls camera frames from a plug-in's provider table and hands them on to the engine. After a
 * successful start UpdateFrame sits on the hub's early-update list; each run sends camera and
 * screen parameters to the provider, stores the values the frame flags as present, applies the
 * matrices to the chosen camera and material, and brings the wrapper textures in line with the
 * frame's list. Camera, material and textures are held as instance IDs and looked up at each use,
 * so one destroyed elsewhere turns up as null instead of a dangling pointer.
 */
#include "Modules/XR/Subsystems/Camera/XRCameraSubsystem.h"

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/XR/XRManifestListReader.h"
#include "Modules/XR/XRModuleCallbacks.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "artifacts/iOS/codegenerator/XRScriptingClasses.h"

#include <algorithm>
#include <cstring>

namespace
{
// Hide flags of the engine's camera textures: kept out of scenes, saves and unloads.
constexpr uint32_t kCameraTextureHideFlags = 61;

int32_t GetFrameFails(XRSubsystemHandle, void*, const XRCameraFrameParams*, XRCameraFrame*)
{
    return kXRFailure;
}

void* Function2AnswersArgument(void* argument)
{
    return argument;
}

int32_t Function3Fails(XRSubsystemHandle, void*)
{
    return kXRFailure;
}

// Used until a provider is set, and again after a refused one. Its GetFrame fails, so UpdateFrame
// can call through the table without a null check and simply ends there.
const XRCameraProvider kDefaultCameraProvider = {nullptr, &GetFrameFails, &Function2AnswersArgument, &Function3Fails};

int32_t CameraSetProvider(XRSubsystemHandle handle, const XRCameraProvider* provider)
{
    XRCameraSubsystem* subsystem = FindLiveXRSubsystem<XRCameraSubsystem>(handle);
    if (subsystem == nullptr || provider == nullptr)
        return kXRInvalidArguments;
    return subsystem->SetCameraProvider(*provider);
}

const XRCameraInterface s_CameraInterface = {&XRRegisterLifecycleProvider, &CameraSetProvider};

void UpdateCameraFrame(const void* subsystem)
{
    static_cast<XRCameraSubsystem*>(const_cast<void*>(subsystem))->UpdateFrame();
}

template <class T> T* Resolve(InstanceID id)
{
    return id != 0 ? dynamic_cast<T*>(Object::IDToPointer(id)) : nullptr;
}

void DestroyTexture(InstanceID id)
{
    if (Texture2D* texture = Resolve<Texture2D>(id))
        DestroyObjectHighLevel(texture);
}
} // namespace

const XRCameraInterface& GetXRCameraInterface()
{
    return s_CameraInterface;
}

XRSubsystemDescriptor* NewXRCameraPrototype()
{
    return ZORVA_NEW(XRCameraSubsystemDescriptor, kMemVR)();
}

XRCameraSubsystem::XRCameraSubsystem() : provider(kDefaultCameraProvider)
{
    projectionMatrix.SetIdentity();
    displayMatrix.SetIdentity();
}

XRCameraSubsystem::~XRCameraSubsystem()
{
    // Covers a subsystem deleted without Stop: the list holds its raw pointer and would call
    // UpdateFrame on freed memory.
    if (XRModuleCallbacks* callbacks = XRModuleCallbacks::GetIfExists())
        callbacks->xrEarlyUpdate.Unregister(&UpdateCameraFrame, this);
}

int32_t XRCameraSubsystem::Initialize()
{
    return InitializeProvider();
}

int32_t XRCameraSubsystem::Start()
{
    if (running)
        return kXRSuccess;
    // Joining the list only after the provider has started means a failed start leaves no callback
    // behind, and the running test above keeps a second Start from registering twice.
    const int32_t result = StartProvider();
    if (result == kXRSuccess)
        XRModuleCallbacks::Get().xrEarlyUpdate.Register(&UpdateCameraFrame, this);
    return result;
}

void XRCameraSubsystem::Stop()
{
    if (!running)
        return;
    // Leaves the list before the provider stops, so no frame is asked of a stopped provider.
    XRModuleCallbacks::Get().xrEarlyUpdate.Unregister(&UpdateCameraFrame, this);
    StopProvider();
}

void XRCameraSubsystem::Shutdown()
{
    ShutdownProvider();
    DestroyTextures();
}

ScriptingClassPtr XRCameraSubsystem::GetScriptSubsystemClass() const
{
    return XRScriptingClasses::Get().ClassAt(XRScriptingClasses::kPlace_xrCameraSubsystem);
}

// Copies the table's fields, so the caller's struct may go away after the call, while userData and
// the functions must stay valid as long as they are in use. GetFrame and Function3 are required:
// without either, the defaults replace even a provider that was accepted earlier. A missing
// Function2 alone just gets the default.
int32_t XRCameraSubsystem::SetCameraProvider(const XRCameraProvider& given)
{
    if (given.GetFrame == nullptr || given.Function3 == nullptr)
    {
        provider = kDefaultCameraProvider;
        return kXRInvalidArguments;
    }
    provider.userData = given.userData;
    provider.GetFrame = given.GetFrame;
    provider.Function2 = given.Function2 != nullptr ? given.Function2 : &Function2AnswersArgument;
    provider.Function3 = given.Function3;
    return kXRSuccess;
}

void XRCameraSubsystem::UpdateFrame()
{
    XRCameraFrameParams params;
    // Zeroed first, so without a camera or a screen manager the provider reads 0 in the fields
    // they would have filled.
    std::memset(&params, 0, sizeof(params));
    Camera* target = Resolve<Camera>(camera);
    if (target != nullptr)
    {
        params.zNear = target->GetNear();
        params.zFar = target->GetFar();
    }
    if (const ScreenManager* screen = GetScreenManagerPtr())
    {
        params.screenWidth = float(screen->GetWidth());
        params.screenHeight = float(screen->GetHeight());
        const int32_t orientation = screen->GetScreenOrientation();
        params.screenOrientation = orientation >= 1 && orientation <= 4 ? orientation : 0;
    }
    XRCameraFrame frame;
    std::memset(&frame, 0, sizeof(frame));
    // A failed call ends the update before any member changes, so the last good frame's values,
    // flags and textures stay in place and scripts get no event.
    if (provider.GetFrame(this, provider.userData, &params, &frame) != kXRSuccess)
        return;

    frameNumber = GetTimeManagerPtr() != nullptr ? GetTimeManager().GetFrameCount() : 0;
    // The bits are rebuilt for each frame, but a value whose flag is missing keeps its old
    // contents. Readers must test validFlags: if frame 11 brings no timestamp, the one from frame
    // 10 is still stored, with its bit cleared.
    validFlags = 0;
    if ((frame.flags & kXRCameraFrameAverageBrightness) != 0)
    {
        averageBrightness = frame.averageBrightness;
        validFlags |= kXRCameraValidAverageBrightness;
    }
    if ((frame.flags & kXRCameraFrameAverageColorTemperature) != 0)
    {
        averageColorTemperature = frame.averageColorTemperature;
        validFlags |= kXRCameraValidAverageColorTemperature;
    }
    if ((frame.flags & kXRCameraFrameTimestamp) != 0)
    {
        timestamp = frame.timestamp;
        validFlags |= kXRCameraValidTimestamp;
    }
    if ((frame.flags & kXRCameraFrameProjectionMatrix) != 0)
    {
        projectionMatrix = Matrix4x4f(frame.projectionMatrix);
        validFlags |= kXRCameraValidProjectionMatrix;
        if (target != nullptr)
            target->SetProjectionMatrix(projectionMatrix);
    }
    if ((frame.flags & kXRCameraFrameDisplayMatrix) != 0)
    {
        displayMatrix = Matrix4x4f(frame.displayMatrix);
        validFlags |= kXRCameraValidDisplayMatrix;
        if (Material* receiver = Resolve<Material>(material))
            receiver->SetMatrix(GetPropertyID("_ZorvaDisplayTransform"), displayMatrix);
    }
    // Textures are brought up to date before the script event, so handlers already find this
    // frame's set.
    SyncTextures(frame);
    if (IsXRScriptingAvailable())
        Invoke_XRCameraSubsystem_InvokeFrameReceivedEvent(scriptHandle);
}

// Matches textures to the frame's list by position: shared positions are updated or rebuilt,
// surplus ones destroyed, new ones made. With 3 textures held and 1 listed, kept is 1 and entries
// 1 and 2 go; with 1 held and 3 listed, position 0 is kept and positions 1 and 2 are made.
void XRCameraSubsystem::SyncTextures(XRCameraFrame& frame)
{
    // The provider's count is limited while still 64 bits wide, so the cast cannot turn a huge
    // value into a wrong small one, and the loops stay within kXRCameraMaxTextures.
    const size_t count = size_t(std::min<uint64_t>(frame.textureCount, kXRCameraMaxTextures));
    for (size_t i = 0; i < count; ++i)
        frame.textures[i].propertyName[kXRCameraPropertyNameSize - 1] = 0;
    const size_t kept = std::min(count, textures.size());
    for (size_t i = 0; i < kept; ++i)
    {
        TextureEntry& entry = textures[i];
        const XRCameraTextureDesc& desc = frame.textures[i];
        Texture2D* texture = Resolve<Texture2D>(entry.texture);
        // A new size or format needs a new texture. So does a null lookup, which covers both a
        // texture destroyed elsewhere and one whose creation failed earlier, so a failure is
        // retried with the next frame.
        if (texture == nullptr || uint32_t(entry.desc.width) != uint32_t(desc.width) ||
            uint32_t(entry.desc.height) != uint32_t(desc.height) || entry.desc.graphicsFormat != desc.graphicsFormat)
        {
            DestroyTexture(entry.texture);
            entry.desc = desc;
            MakeTexture(entry);
        }
        else if (entry.desc.nativeTexture != desc.nativeTexture)
        {
            // Same storage shape: the existing texture takes the new native texture.
            if (HasGfxDevice())
                GetGfxDevice().RegisterNativeTexture(texture->GetTextureID(), desc.nativeTexture);
            entry.desc.nativeTexture = desc.nativeTexture;
            // Sampler state lives with the native texture: the new one gets the wrapper's.
            texture->ApplySettings();
        }
    }
    for (size_t i = kept; i < textures.size(); ++i)
        DestroyTexture(textures[i].texture);
    // kept never exceeds the current size, so this can only shrink the array and exposes no
    // uninitialized entry.
    textures.resize_uninitialized(kept);
    for (size_t i = kept; i < count; ++i)
    {
        TextureEntry entry;
        entry.texture = 0;
        entry.desc = frame.textures[i];
        MakeTexture(entry);
        textures.push_back(entry);
    }
}

// Wraps the provider's native texture in a Texture2D and binds it to the material under the
// provider's property name. On failure the ID stays 0 and the material gets null for that
// property; SyncTextures still stores the entry, so positions keep matching the frame's list.
void XRCameraSubsystem::MakeTexture(TextureEntry& entry)
{
    entry.texture = 0;
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    if (texture != nullptr)
    {
        texture->SetHideFlags(kCameraTextureHideFlags);
        // Width and height above the engine's limit (or above 2^31) are refused by InitTexture.
        const int32_t width = int32_t(uint32_t(entry.desc.width));
        const int32_t height = int32_t(uint32_t(entry.desc.height));
        const int32_t format = int32_t(GetTextureFormatFromGraphicsFormat(uint32_t(entry.desc.graphicsFormat)));
        if (texture->InitTexture(width, height, format, Texture2D::kKeepDeviceTextures, 1, -1, entry.desc.nativeTexture,
                                 kTexDim2D))
        {
            texture->SetWrapMode(kTexWrapClamp);
            texture->SetColorSpace(1);
            texture->SetFilterMode(kTexFilterBilinear);
            // The setters apply only what changed; the provider's texture still has the device's defaults.
            texture->ApplySettings();
            entry.texture = texture->GetInstanceID();
        }
        else
        {
            DestroyObjectHighLevel(texture);
            texture = nullptr;
        }
    }
    if (Material* receiver = Resolve<Material>(material))
        receiver->SetTexture(GetPropertyID(entry.desc.propertyName), texture);
}

void XRCameraSubsystem::DestroyTextures()
{
    for (const TextureEntry& entry : textures)
        DestroyTexture(entry.texture);
    textures.clear_dealloc();
}

XRSubsystem* XRCameraSubsystemDescriptor::CreateSubsystemObject() const
{
    return ZORVA_NEW(XRCameraSubsystem, kMemVR)();
}

XRJsonObject* XRCameraSubsystemDescriptor::ReadManifestList(const char* manifestText) const
{
    return ReadManifestListOf<XRCameraJsonObject>(manifestText, GetManifestKey(), "XRCameraSubsystemDescriptor");
}

ScriptingClassPtr XRCameraSubsystemDescriptor::GetScriptDescriptorClass() const
{
    return XRScriptingClasses::Get().ClassAt(XRScriptingClasses::kPlace_xrCameraSubsystemDescriptor);
}

void XRCameraSubsystemDescriptor::RegisterProviderInterface() const
{
    if (const PluginInterfaceTable* registry = GetPluginInterfaceTable())
        registry->AddInterfaceByWords(kXRCameraInterfaceIDHigh, kXRCameraInterfaceIDLow,
                                      const_cast<XRCameraInterface*>(&s_CameraInterface));
}

void XRCameraSubsystemDescriptor::ReadManifestEntry(JSONRead& reader)
{
    ReadCommonKeys(reader);
    // The strings are the key names in the manifest, so renaming one here stops it from matching
    // manifests that use the old name.
    reader.Transfer(providesAverageBrightness, "providesAverageBrightness");
    reader.Transfer(providesAverageColorTemperature, "providesAverageColorTemperature");
    reader.Transfer(providesProjectionMatrix, "providesProjectionMatrix");
    reader.Transfer(providesDisplayMatrix, "providesDisplayMatrix");
    reader.Transfer(providesTimestamp, "providesTimestamp");
}
