#pragma once
// An XR device for tests: two eye textures of its own, eye views a separation apart around the camera, a
// perspective projection from the camera's field of view at the eye aspect, and a record of every eye and
// stack-end call. A stereo target handed over for a resolve is resolved into the eye textures, so that they can be
// read back. Installed as the engine's VR device for its lifetime; the previous device comes back after.

#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Math/Matrix4x4.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TestXRDevice : public IVRDevice
{
public:
    // Eye textures of width x height, RGBA8 with depth; one per eye unless `arrayTexture` (then the
    // descriptor says dimension 5 and both eyes get the same texture).
    TestXRDevice(int32_t eyeWidth, int32_t eyeHeight, bool arrayTexture = false);
    ~TestXRDevice() override;
    TestXRDevice(const TestXRDevice&) = delete;
    TestXRDevice& operator=(const TestXRDevice&) = delete;

    // `mask`: the eyes of an eye render (3 for both in one single-pass render), the resolve flag of a
    // hand-over, the single-culling-pass flag of a camera render.
    struct Call
    {
        std::string kind;
        int32_t eye;
        uint32_t mask;
    };
    std::vector<Call> calls;
    bool active = true;
    int32_t renderingMode = 0;
    bool forbidCombinedCulling = false;
    bool eyeTexturesPresent = true;
    float separation = 0.2f;
    // Passes after the eyes: each reads the centre eye's texture.
    int32_t furtherViews = 0;
    bool drivesFieldOfView = false;
    bool skyboxStereoProjection = false;
    bool submitsDepth = false;
    // The colour format the eye-texture descriptor names; 0 leaves the descriptor's default.
    uint32_t eyeColorFormat = 0;

    // "BeginEye" calls, in order, as eye numbers.
    std::vector<int32_t> EyesBegun() const;
    int32_t Count(const std::string& kind) const;
    // Read back from an eye texture (which is left active): one pixel, and the mean x of a row weighted by its
    // red channel (-1 for a row without red).
    std::array<uint8_t, 4> EyePixel(int32_t eye, int32_t x, int32_t y) const;
    float RedCentroid(int32_t eye, int32_t row) const;

    bool ShouldApplyPauseState(int32_t, int32_t) override { return true; }
    intptr_t OnEyeSurfaceCreated(void* nativeDevice, RenderSurfaceBase* surface, bool* renderDirectly,
                                 void* nativeResourceSlot) override;
    void OnPlayerPauseChanged(bool) override {}
    bool IsActive() override { return active; }
    bool ProvidesFieldOfView() override { return drivesFieldOfView; }
    bool UsesSkyboxStereoProjection() override { return skyboxStereoProjection; }
    bool ShouldSubmitDepth() override { return submitsDepth; }
    RenderTextureDesc GetEyeTextureDescriptor() override;
    int32_t GetEyeTextureDimension() override;
    RenderTexture* GetEyeTexture(int32_t eye) override;
    float GetEyeAspectRatio(const Rectf* cameraRect, int32_t eye, int32_t stereoMode) override;
    Matrix4x4f GetEyeViewMatrix(Camera* camera, int32_t eye) override;
    Matrix4x4f GetEyeProjectionMatrix(Camera* camera, int32_t eye) override;
    bool NeedsCullingPerEye() override { return forbidCombinedCulling; }
    void BeginCameraRender(Camera* camera, bool singleCullingPass) override;
    int32_t GetStereoRenderingMode() override { return renderingMode; }
    void BeginEyeRender(Camera* camera, int32_t eye, int32_t stereoMode) override;
    void EndEyeRender(Camera* camera, int32_t eye) override;
    bool HasExtraRenderPasses() override { return furtherViews > 0; }
    bool ProvidesStereoSeparation() override { return true; }
    float GetStereoSeparation() override { return separation; }
    void AddStereoCamera(Camera* camera) override;
    void RemoveStereoCamera(Camera* camera) override;
    void ResolveIntoEyeTextures(const StereoRenderTexture* target, bool resolve) override;
    void CheckEyeTextureAntiAliasing(Camera* camera) override;
    void MirrorToGameView() override;
    // Recorded as "ViewportScaleSupported" with the value as its mask.
    void SetRenderViewportScaleSupported(bool supported) override;

private:
    RenderTexture* m_EyeTextures[2] = {nullptr, nullptr};
    // Eye bits begun since the last hand-over.
    uint32_t m_EyesDrawn = 0;
    int32_t m_Width, m_Height;
    bool m_Array;
    IVRDevice* m_Previous;
};
