/*
 * Turns one table of operations into the virtual functions of an abstract device class, so that
 * the declarations, the inactive answers and the table order come from a single place.
 * ZORVA_VR_DEVICE_OPERATIONS hands each entry to the macro it is given: here that macro writes a
 * declaration inside IVRDevice, and IVRDevice.cpp expands the same table again to write the
 * bodies. The kind column is pasted into a helper macro's name, which decides whether a function
 * is pure. The two compositor structs are the records that slots 99 and 100 take by pointer, and
 * their layout is checked at compile time because it belongs to the contract as much as the slot
 * order does.
 */
#pragma once
// The one interface through which the engine talks to a head-mounted display, reached through GetIVRDevice
// (null while no VR device is loaded: every caller then behaves as without VR). Plug-in devices and the XR
// device shim implement it, so its virtual slots are a fixed contract: slots 0 and 1 are the in-place and
// deleting destructors, and the list below gives slots 2 to 127 in order. Never reorder or insert entries.
//
// X(kind, slot, return type, name, (parameters), (argument names), answer of a device that is not active)
//   kind BASE: IVRDevice answers with the last column, so that an inactive device (and a test double) need
//   not override it; ABSTRACT: every device supplies it; OWN: IVRDevice has a body of its own (IVRDevice.cpp).
// Eye indices: 0 left, 1 right, 2 centre or both. Rectangles are normalized {x, y, width, height}. Stereo
// rendering modes: 0 multi-pass, 1 single-pass double wide, 2 single-pass instancing, 3 multiview.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// A declared name is enough for the types that the operations take or return by pointer, so this
// header does not pull in the camera and texture headers. Code that looks inside one of them
// includes its header itself. RenderTextureDesc, the last of the group, is the one returned by
// value.
class Camera;
class ImageReference;
class RenderTexture;
class StereoRenderTexture;
struct RenderSurfaceBase;
// GetEyeTextureDescriptor returns this by value. C++ lets a function be declared with an
// incomplete return type, but the full type must be known where the function is defined,
// overridden with a body or called. That is why IVRDevice.cpp includes RenderTexture.h, and a
// device that overrides slot 74 has to do the same.
struct RenderTextureDesc;
// A compositor layer asked for (slot 99), 16 bytes each, and a layer's per-frame update (slot 100).
struct CompositorLayerRegistration
{
    // None of the four members has an initialiser, so a plain local entry starts with
    // indeterminate values. Whoever fills the array for RegisterCompositorLayers sets all four in
    // every entry it counts.
    int32_t width;
    int32_t height;
    int32_t sampleCount;
    int32_t colorFormatIndex;
};
// RegisterCompositorLayers receives a bare pointer and a count, so both sides must agree on the
// stride: entry i starts at byte 16 * i, and the third entry (i = 2) at byte 32. If a fifth
// int32_t were added, the caller would place entry 1 at byte 20 while a device built with the
// former layout still read it at byte 16. The check stops the build before that can happen.
static_assert(sizeof(CompositorLayerRegistration) == 16, "a registration entry is 16 bytes");

// Describes one layer for one call of UpdateCompositorLayer. The layer's index travels as a
// separate argument and is not stored here, so the same record can be filled again for the next
// layer. The device gets it through a pointer to const. Members are placed by their order and
// size, which makes reordering them, or putting a new one before layerFlag, a change of the
// contract with devices built separately.
struct CompositorLayerUpdate
{
    // A plain pointer: the record neither retains nor releases the texture, and copying the record
    // copies only the address. It has no initialiser, so it must be set, to null if need be,
    // before the record is passed on. Its 8 bytes are what puts position at offset 8.
    RenderTexture* texture;
    Vector3f position;
    Vector3f scale;
    // Starts at byte 32, after the pointer (8) and two vectors of 12 bytes each. The identity is
    // (0, 0, 0, 1), the value an inactive device answers for GetNodeRotation. Four zeros are not a
    // rotation, so clearing the record's memory does not give a usable default.
    Quaternionf rotation;
    // Byte 48 follows from 8 + 12 + 12 + 16, with no padding between the members. Like layerFlag,
    // which comes right after it at byte 52, it has no initialiser and needs a value in each
    // update.
    int32_t layerValue;
    uint8_t layerFlag;
};
// Three offsets are enough to pin the whole record. Position at 8 requires an 8-byte pointer, so a
// build for a 32-bit target stops here. LayerValue at 48 leaves exactly 40 bytes for the two
// vectors and the quaternion, so a math type that gained a member or a stricter alignment would be
// noticed. LayerFlag at 52 confirms that layerValue is still 4 bytes wide. A device compiled on
// its own reads these bytes directly and has no other way to notice a difference.
static_assert(offsetof(CompositorLayerUpdate, position) == 8 && offsetof(CompositorLayerUpdate, layerValue) == 48 &&
                  offsetof(CompositorLayerUpdate, layerFlag) == 52,
              "CompositorLayerUpdate offsets");

// Every line but the last ends in a backslash, so the table is one logical line. Notes inside it
// must be block comments, because a line comment would swallow all the entries after it. Parameter
// lists and answers with commas stay in parentheses, or the preprocessor would split them into
// extra arguments. Entries carry no separator, as the macro passed as X adds what it needs. Slot
// 35's formula holds for eyes 0 and 1: x 0.5 and width 0.5 become x (0.5 + 1) * 0.5 = 0.75 and
// width 0.25 for the right eye.
#define ZORVA_VR_DEVICE_OPERATIONS(X)                                                                                  \
    /* Lifetime and the device definition */                                                                           \
    X(BASE, 2, void, Shutdown, (), (), (void)0)                                                                        \
    X(BASE, 3, bool, IsActive, (), (), false)                                                                          \
    X(BASE, 4, intptr_t, QueryGraphicsAdapter, (intptr_t adapter), (adapter), 0)                                       \
    X(BASE, 5, bool, GetDefinitionFlag3, (), (), false)                                                                \
    X(BASE, 6, bool, GetDefinitionFlag1, (), (), false)                                                                \
    /* Render-texture depth format of the eye textures: 0 none, 1 16-bit, 2 24-bit */                                  \
    X(BASE, 7, int32_t, GetEyeDepthFormat, (), (), 2)                                                                  \
    X(BASE, 8, bool, GetUsesPerEyeFramebuffers, (), (), false)                                                         \
    X(BASE, 9, void, StopRendering, (), (), (void)0)                                                                   \
    /* The back end made or is about to free the native surface of an eye texture; non-zero / true when the     */     \
    /* device took care of its storage (the back end then makes or deletes none of its own). The slot is the    */     \
    /* back end's texture record, whose native name the device may replace.                                     */     \
    X(BASE, 10, intptr_t, OnEyeSurfaceCreated,                                                                         \
      (void* nativeDevice, RenderSurfaceBase* surface, bool* renderDirectly, void* nativeResourceSlot),                \
      (nativeDevice, surface, renderDirectly, nativeResourceSlot), 0)                                                  \
    X(BASE, 11, bool, OnEyeSurfaceDestroyed, (void* ignored, RenderSurfaceBase* surface), (ignored, surface), false)   \
    X(BASE, 12, void, RequestEyeTextureRecreation, (), (), (void)0)                                                    \
    X(BASE, 13, bool, GetDefinitionFlag4, (), (), false)                                                               \
    X(BASE, 14, intptr_t, InvokeDefinitionHook1, (intptr_t a, intptr_t b), (a, b), 0)                                  \
    X(BASE, 15, intptr_t, InvokeDefinitionHook2, (intptr_t a, intptr_t b), (a, b), 0)                                  \
    /* The frame */                                                                                                    \
    X(BASE, 16, void, BeginFrame, (), (), (void)0)                                                                     \
    X(BASE, 17, void, Update, (), (), (void)0)                                                                         \
    X(BASE, 18, void, FixedUpdate, (), (), (void)0)                                                                    \
    X(BASE, 19, void, DrawOcclusionMesh, (const Rectf* cameraViewport), (cameraViewport), (void)0)                     \
    X(BASE, 20, void, EndFrame, (), (), (void)0)                                                                       \
    X(BASE, 21, void, PostPresent, (), (), (void)0)                                                                    \
    /* Told once the player is paused (state 2) or running again */                                                    \
    X(ABSTRACT, 22, void, OnPlayerPauseChanged, (bool paused), (paused), (void)0)                                      \
    /* Stereo cameras */                                                                                               \
    X(BASE, 23, void, BeginCameraRender, (Camera * camera, bool singleCullingPass), (camera, singleCullingPass),       \
      (void)0)                                                                                                         \
    X(BASE, 24, void, BeginEyeRender, (Camera * camera, int32_t eye, int32_t stereoMode), (camera, eye, stereoMode),   \
      (void)0)                                                                                                         \
    X(BASE, 25, void, EndEyeRender, (Camera * camera, int32_t eye), (camera, eye), (void)0)                            \
    X(BASE, 26, void, CheckEyeTextureAntiAliasing, (Camera * camera), (camera), (void)0)                               \
    /* True: after the eyes the camera renders further passes while GetEyeTexture of the next index answers one */     \
    X(BASE, 27, bool, HasExtraRenderPasses, (), (), false)                                                             \
    X(BASE, 28, bool, NeedsCullingPerEye, (), (), false)                                                               \
    X(BASE, 29, bool, HasEyeTextures, (), (), true)                                                                    \
    X(BASE, 30, Matrix4x4f, GetEyeViewMatrix, (Camera * camera, int32_t eye), (camera, eye), Matrix4x4f::identity)     \
    X(BASE, 31, Matrix4x4f, GetEyeProjectionMatrix, (Camera * camera, int32_t eye), (camera, eye),                     \
      Matrix4x4f::identity)                                                                                            \
    /* One frustum that encloses both eyes */                                                                          \
    X(OWN, 32, void, GetStereoCullingMatrices,                                                                         \
      (Camera * camera, Matrix4x4f * view, Matrix4x4f * projection, float* separation),                                \
      (camera, view, projection, separation), (void)0)                                                                 \
    X(BASE, 33, bool, IsPacingFrames, (), (), false)                                                                   \
    X(BASE, 34, bool, IsPresentingFrames, (), (), false)                                                               \
    /* Mode 1 only: out = in with x = (in.x + eye) * 0.5 and width * 0.5 */                                            \
    X(BASE, 35, bool, GetDoubleWideEyeViewport, (int32_t eye, int32_t stereoMode, const Rectf* in, Rectf* out),        \
      (eye, stereoMode, in, out), false)                                                                               \
    X(BASE, 36, bool, UsesSkyboxStereoProjection, (), (), false)                                                       \
    X(BASE, 37, bool, ProvidesFieldOfView, (), (), false)                                                              \
    X(BASE, 38, float, GetFieldOfView, (), (), 0.0f)                                                                   \
    X(BASE, 39, float, GetEyeAspectRatio, (const Rectf* cameraRect, int32_t eye, int32_t stereoMode),                  \
      (cameraRect, eye, stereoMode), 1.0f)                                                                             \
    X(BASE, 40, bool, ProvidesStereoSeparation, (), (), false)                                                         \
    X(BASE, 41, float, GetStereoSeparation, (), (), 0.064f)                                                            \
    X(BASE, 42, float, GetRenderViewportScale, (), (), 1.0f)                                                           \
    X(BASE, 43, void, SetRenderViewportScale, (float scale), (scale), (void)0)                                         \
    X(BASE, 44, float, GetEffectiveViewportScale, (), (), 1.0f)                                                        \
    X(BASE, 45, float, GetOcclusionMaskScale, (), (), 1.0f)                                                            \
    X(BASE, 46, void, SetOcclusionMaskScale, (float scale), (scale), (void)0)                                          \
    X(BASE, 47, void, SetRenderViewportScaleSupported, (bool supported), (supported), (void)0)                         \
    X(BASE, 48, bool, GetRenderViewportScaleSupported, (), (), true)                                                   \
    X(BASE, 49, int32_t, GetEyeTextureWidth, (), (), 0)                                                                \
    X(BASE, 50, int32_t, GetEyeTextureHeight, (), (), 0)                                                               \
    X(BASE, 51, bool, UsesSharedEyeTexture, (), (), false)                                                             \
    X(BASE, 52, void, AddStereoCamera, (Camera * camera), (camera), (void)0)                                           \
    X(BASE, 53, void, RemoveStereoCamera, (Camera * camera), (camera), (void)0)                                        \
    X(BASE, 54, Rectf, GetEyeViewport, (bool zeroOffset), (zeroOffset), Rectf(0, 0, 1, 1))                             \
    X(BASE, 55, bool, GetOcclusionMeshEnabled, (), (), true)                                                           \
    X(BASE, 56, void, SetOcclusionMeshEnabled, (bool enabled), (enabled), (void)0)                                     \
    X(BASE, 57, Vector3f, GetNodePosition, (int32_t node), (node), Vector3f(0, 0, 0))                                  \
    X(BASE, 58, Quaternionf, GetNodeRotation, (int32_t node), (node), Quaternionf(0, 0, 0, 1))                         \
    /* Delivered by the graphics device on the thread that drives the real device */                                   \
    X(BASE, 59, void, OnRenderThreadEvent, (int32_t eventCode, intptr_t data), (eventCode, data), (void)0)             \
    /* Splash screen and pause */                                                                                      \
    X(BASE, 60, bool, HasSplashScreen, (), (), false)                                                                  \
    X(BASE, 61, void, CreateSplashScreen, (), (), (void)0)                                                             \
    X(BASE, 62, void, UpdateSplashScreen, (), (), (void)0)                                                             \
    /* Offered before the player's pause state changes; false refuses the change */                                    \
    X(ABSTRACT, 63, bool, ShouldApplyPauseState, (int32_t currentState, int32_t requestedState),                       \
      (currentState, requestedState), true)                                                                            \
    X(BASE, 64, bool, IsControllingPause, (), (), false)                                                               \
    X(BASE, 65, bool, IsRequestingPause, (), (), false)                                                                \
    X(BASE, 66, intptr_t, ShowDeviceSplash, (intptr_t a, intptr_t b, intptr_t c), (a, b, c), 0)                        \
    X(BASE, 67, intptr_t, HideDeviceSplash, (), (), 0)                                                                 \
    X(BASE, 68, intptr_t, DeviceHookD, (), (), 0)                                                                      \
    /* Device facts */                                                                                                 \
    X(BASE, 69, core::string, GetDeviceName, (), (), core::string())                                                   \
    X(BASE, 70, core::string, GetDeviceModel, (), (), core::string())                                                  \
    X(BASE, 71, int32_t, GetStereoRenderingMode, (), (), 0)                                                            \
    /* Hz while active, else 0 */                                                                                      \
    X(BASE, 72, float, GetRefreshRate, (), (), 0.0f)                                                                   \
    X(BASE, 73, float, GetAspectRatio, (), (), 0.0f)                                                                   \
    /* Eye textures */                                                                                                 \
    X(OWN, 74, RenderTextureDesc, GetEyeTextureDescriptor, (), (), (void)0)                                            \
    X(BASE, 75, RenderTexture*, GetEyeTexture, (int32_t eye), (eye), nullptr)                                          \
    X(BASE, 76, RenderTexture*, GetDeviceEyeTexture, (int32_t eye), (eye), nullptr)                                    \
    X(BASE, 77, void, MirrorToGameView, (), (), (void)0)                                                               \
    /* 5 when both eyes are slices of one array texture, else 2 */                                                     \
    X(BASE, 78, int32_t, GetEyeTextureDimension, (), (), 2)                                                            \
    X(BASE, 79, void, SetFieldOfViewZoom, (float zoom), (zoom), (void)0)                                               \
    X(BASE, 80, float, GetFieldOfViewZoom, (), (), 1.0f)                                                               \
    X(BASE, 81, void, SetDeviceMatrix, (const Matrix4x4f* matrix), (matrix), (void)0)                                  \
    X(BASE, 82, Vector3f, GetPlayAreaDimensions, (), (), Vector3f(0, 0, 0))                                            \
    X(BASE, 83, Vector3f, GetTrackedAreaDimensions, (), (), Vector3f(0, 0, 0))                                         \
    X(BASE, 84, void, GetPlayAreaGeometry, (dynamic_array<Vector3f> * points), (points), (void)0)                      \
    X(BASE, 85, void, GetTrackedAreaGeometry, (dynamic_array<Vector3f> * points), (points), (void)0)                   \
    X(BASE, 86, float, GetRenderScale, (), (), 1.0f)                                                                   \
    X(BASE, 87, void, SetRenderScale, (float scale), (scale), (void)0)                                                 \
    X(BASE, 88, bool, HasInputTracker, (), (), false)                                                                  \
    /* Between BeginEyeRender and EndEyeRender; whether the eye viewport covers the whole scaled texture */            \
    X(BASE, 89, bool, IsRenderingEye, (), (), false)                                                                   \
    X(BASE, 90, bool, IsEyeViewportFull, (), (), false)                                                                \
    X(BASE, 91, float, GetEyeDistance, (), (), 0.0f)                                                                   \
    X(BASE, 92, bool, GetShowDeviceView, (), (), false)                                                                \
    X(BASE, 93, void, SetShowDeviceView, (bool show), (show), (void)0)                                                 \
    X(BASE, 94, void, SetMirrorTarget, (RenderTexture * target), (target), (void)0)                                    \
    X(BASE, 95, bool, ShouldSubmitDepth, (), (), false)                                                                \
    /* The end of a stereo camera stack: its per-eye target, resolved into the eye textures when asked */              \
    X(BASE, 96, void, ResolveIntoEyeTextures, (const StereoRenderTexture* target, bool resolveAntiAliasing),           \
      (target, resolveAntiAliasing), (void)0)                                                                          \
    /* Compositor layers: limits[0] the layer count, limits[1] their first colour format */                           \
    X(BASE, 97, void, GetCompositorLayerLimits, (int32_t * limits), (limits),                                          \
      limits != nullptr ? (void)(limits[0] = limits[1] = 0) : (void)0)                                                 \
    X(BASE, 98, bool, HasUpdatedThisFrame, (), (), false)                                                              \
    X(BASE, 99, intptr_t, RegisterCompositorLayers, (const CompositorLayerRegistration* layers, int32_t count),        \
      (layers, count), 0)                                                                                              \
    X(BASE, 100, void, UpdateCompositorLayer, (int32_t index, const CompositorLayerUpdate* layer), (index, layer),     \
      (void)0)                                                                                                         \
    X(BASE, 101, RenderTexture*, GetCompositorLayerTexture, (int32_t index), (index), nullptr)                         \
    /* Screen capture; the caller owns the image */                                                                    \
    X(BASE, 102, bool, CanCaptureEyeTextures, (), (), false)                                                           \
    X(BASE, 103, void, CreateCaptureTexture, (int32_t width, int32_t height, int32_t mirrorMode),                      \
      (width, height, mirrorMode), (void)0)                                                                            \
    X(BASE, 104, ImageReference*, CaptureEyeTexturesToImage, (), (), nullptr)                                          \
    X(BASE, 105, void*, GetNativePointer, (), (), nullptr)                                                             \
    X(BASE, 106, void*, GetSecondaryNativePointer, (), (), nullptr)                                                    \
    X(BASE, 107, bool, HasCapabilities, (uint32_t mask), (mask), false)                                                \
    X(BASE, 108, bool, GetEnabled, (), (), false)                                                                      \
    X(BASE, 109, void, SetEnabled, (bool enabled), (enabled), (void)0)                                                 \
    X(BASE, 110, bool, CannotBeUnloaded, (), (), false)                                                                \
    /* 1 while no device is present */                                                                                 \
    X(BASE, 111, int32_t, GetMirrorBlitMode, (), (), 1)                                                                \
    X(BASE, 112, bool, SetMirrorBlitMode, (int32_t mode), (mode), false)                                               \
    X(BASE, 113, bool, IsDevicePresent, (), (), false)                                                                 \
    /* -1 unknown */                                                                                                   \
    X(BASE, 114, int32_t, GetUserPresence, (), (), -1)                                                                 \
    X(BASE, 115, void, DeviceHookA, (), (), (void)0)                                                                   \
    X(BASE, 116, int32_t, DeviceHookB, (int32_t value), (value), 0)                                                    \
    X(BASE, 117, void, SetAutoCameraTrackingDisabled, (Camera * camera, bool disabled), (camera, disabled), (void)0)   \
    /* Frame statistics: each answers whether the device has it and writes the value */                                \
    X(BASE, 118, bool, TryGetGPULastFrameTime, (float* seconds), (seconds), false)                                     \
    X(BASE, 119, bool, TryGetDroppedFrameCount, (int32_t * count), (count), false)                                     \
    X(BASE, 120, bool, TryGetFramePresentCount, (int32_t * count), (count), false)                                     \
    /* Boundary of kind 0 play area, 1 tracked area */                                                                 \
    X(BASE, 121, bool, TryGetBoundaryDimensions, (Vector3f * dimensions, int32_t kind), (dimensions, kind), false)     \
    X(BASE, 122, bool, TryGetBoundaryGeometry, (dynamic_array<Vector3f> * points, int32_t kind), (points, kind),       \
      false)                                                                                                           \
    X(BASE, 123, bool, GetBoundaryConfigured, (), (), false)                                                           \
    X(BASE, 124, void, SetBoundaryVisible, (bool visible), (visible), (void)0)                                         \
    X(BASE, 125, bool, GetBoundaryVisible, (), (), false)                                                              \
    X(BASE, 126, int32_t, DeviceHookC, (), (), 2)                                                                      \
    /* The player setting of the stereo rendering path */                                                              \
    X(BASE, 127, int32_t, GetStereoRenderingPath, (), (), 0)

// The three helpers supply what follows the parameter list in a declaration: "= 0" for ABSTRACT,
// nothing for the others. BASE and OWN look alike here and differ only in IVRDevice.cpp, where
// BASE generates a body that returns the last column and OWN generates none. Changing an entry
// from BASE to OWN therefore needs a handwritten body, or linking fails; changing it from OWN to
// BASE while that body remains defines the function twice. A new kind needs a helper here and
// another one there.
#define ZORVA_VR_PURE_ABSTRACT = 0
#define ZORVA_VR_PURE_BASE
#define ZORVA_VR_PURE_OWN
// Uses the kind, return type, name and parameters of an entry and ignores the rest. Slot 3 becomes
// "virtual bool IsActive ();" and slot 22 becomes "virtual void OnPlayerPauseChanged (bool paused)
// = 0;". The slot number is not used in the expansion: a function's real position comes from its
// place in the table, so number and place have to be kept in step by hand. A misspelt kind leaves
// an undefined helper name behind the parameter list, which the compiler rejects.
#define ZORVA_VR_DECLARE_OPERATION(kind, slot, ret, name, params, args, inactive)                                      \
    virtual ret name params ZORVA_VR_PURE_##kind;

// Cannot be instantiated by itself: a concrete device supplies at least the two ABSTRACT
// operations, OnPlayerPauseChanged and ShouldApplyPauseState. The class has no data members, so
// the setters it answers for store nothing. After SetRenderViewportScale(0.5f) the inherited
// GetRenderViewportScale still answers 1, which means that a device overriding one half of such a
// pair has to override the other. Inherited operations with output pointers leave the targets
// untouched, apart from GetCompositorLayerLimits, which zeroes both values when its pointer is not
// null. Callers of the TryGet operations therefore check the result before they read the value.
class IVRDevice
{
public:
    // Has to stay the first virtual function. Under the Itanium C++ ABI a virtual destructor takes
    // two table entries, so Shutdown lands in slot 2 as its number says; a virtual function
    // declared above it would shift all 126 operations. Being virtual, it also lets a device be
    // deleted through an IVRDevice pointer. It does not call Shutdown, and a call from here would
    // reach only the base version, since the derived part is already destroyed by then.
    virtual ~IVRDevice() = default;
    // With 8-byte table entries, slot n sits at byte 8 * n: ProvidesStereoSeparation, slot 40, at
    // byte 320. One entry inserted earlier would move it to 328, and a device built before the
    // change would run its neighbour instead. The two OWN operations call other slots virtually,
    // so overriding those is often enough. GetEyeTextureDescriptor takes its size from slots 49
    // and 50. GetStereoCullingMatrices uses slots 30 and 31 and writes the separation only if slot
    // 40 answers true; a device that overrides slot 40 alone reports 0.064, the inherited answer
    // of slot 41.
    ZORVA_VR_DEVICE_OPERATIONS(ZORVA_VR_DECLARE_OPERATION)
};
