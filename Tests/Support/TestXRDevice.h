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
    int32_t furtherViews = 0;
    bool drivesFieldOfView = false;

    // "BeginEye" calls, in order, as eye numbers.
    std::vector<int32_t> EyesBegun() const;
    int32_t Count(const std::string& kind) const;
    // Read back from an eye texture (which is left active): one pixel, and the mean x of a row weighted by its
    // red channel (-1 for a row without red).
    std::array<uint8_t, 4> EyePixel(int32_t eye, int32_t x, int32_t y) const;
    float RedCentroid(int32_t eye, int32_t row) const;

    bool OfferPauseChange(int32_t, int32_t) override { return true; }
    void SetPaused(bool) override {}
    bool IsActive() const override { return active; }
    bool DrivesFieldOfView() const override { return drivesFieldOfView; }
    bool GetEyeTextureDesc(RenderTextureDesc& desc) const override;
    RenderTexture* GetEyeTexture(int32_t eye) const override;
    float GetEyeAspect(int32_t eye) const override;
    Matrix4x4f GetEyeViewMatrix(const Camera& camera, int32_t eye) const override;
    Matrix4x4f GetEyeProjectionMatrix(const Camera& camera, int32_t eye) const override;
    bool ForbidsCombinedCulling() const override { return forbidCombinedCulling; }
    void SetUsesCombinedCulling(bool combined) override;
    int32_t GetStereoRenderingMode(const Camera&) const override { return renderingMode; }
    void BeginEye(Camera& camera, int32_t eye, uint32_t eyeMask) override;
    void EndEye(Camera& camera, int32_t eye) override;
    int32_t GetFurtherViewCount(const Camera&) const override { return furtherViews; }
    bool GetSeparation(float& value) const override;
    void AddCamera(Camera& camera) override;
    void RemoveCamera(Camera& camera) override;
    void HandOverStereoTarget(const StereoRenderTexture& target, bool resolve) override;
    void CheckCameraAgainstEyeTextures(const Camera& camera) override;
    void OutputEyeTextures() override;

private:
    RenderTexture* m_EyeTextures[2] = {nullptr, nullptr};
    // Eye bits begun since the last hand-over.
    uint32_t m_EyesDrawn = 0;
    int32_t m_Width, m_Height;
    bool m_Array;
    IVRDevice* m_Previous;
};
