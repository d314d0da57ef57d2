#pragma once
// A video texture filled by a device camera through the platform's camera functions (WebCamCapture.h). Play
// finds the device by name (the first device without one) and starts a capture; each frame a new camera
// frame resizes the texture when its size changed.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Video/BaseVideoTexture.h"
#include "Runtime/Video/WebCamCapture.h"

// The video texture that names a camera device.
class BaseWebCamTexture : public BaseVideoTexture
{
public:
    BaseWebCamTexture(MemLabelId label, ObjectCreationMode mode) : BaseVideoTexture(label, mode) {}

    const core::string& GetDeviceName() const { return m_DeviceName; }
    void SetDeviceName(const core::string& name) { m_DeviceName = name; }

protected:
    core::string m_DeviceName{kMemWebCam};
};

class WebCamTexture : public BaseWebCamTexture
{
    ZORVA_DECLARE_OBJECT(WebCamTexture, BaseWebCamTexture)
public:
    WebCamTexture(MemLabelId label, ObjectCreationMode mode);
    ~WebCamTexture() override;

    uint32_t* GetPixelBufferForWriting() override;
    TextureFormat GetBufferTextureFormat() const override { return m_IsDepthCamera ? 15 : 14; }
    void Update() override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    // Before a capture record exists: 0 and false, with a warning.
    int32_t GetVideoRotationAngle() const override;
    bool IsVideoVerticallyMirrored() const override;

    bool IsCapturing() const { return m_IsCapturing; }
    // Kept when both lie in 0..1, else (-1, -1); while capturing the platform must take it first.
    void SetFocusPoint(float x, float y);
    float GetFocusPointX() const { return m_FocusX; }
    float GetFocusPointY() const { return m_FocusY; }
    void SetRequestedSize(int32_t width, int32_t height)
    {
        m_RequestedWidth = width;
        m_RequestedHeight = height;
    }
    void SetRequestedFrameRate(float rate) { m_RequestedFrameRate = rate; }
    bool IsDepthCamera() const { return m_IsDepthCamera; }
    // A camera frame arrives as this texture's own pixels: no separate planes, and texture coordinates and the
    // display take the frame as it is.
    int32_t GetFramePlaneCount() const { return 0; }
    Texture* GetFrameTexture() { return this; }
    const Matrix4x4f& GetFrameTextureTransform() const { return Matrix4x4f::identity; }
    const Matrix4x4f& GetFrameDisplayTransform() const { return Matrix4x4f::identity; }
    const WebCamCaptureRecord* GetCaptureRecord() const { return m_Capture; }

    // The index of the device of that name (or depth name, which sets `depth`), the first device for an empty
    // name; -1 after an error when there is none.
    static int FindWebCamDevice(const core::string& name, bool& depth);

private:
    void FreeCapture();

    int32_t m_RequestedWidth = 0;
    int32_t m_RequestedHeight = 0;
    float m_RequestedFrameRate = 0.0f;
    bool m_IsDepthCamera = false;
    float m_FocusX = -1.0f;
    float m_FocusY = -1.0f;
    bool m_IsCapturing = false;
    WebCamCaptureRecord* m_Capture = nullptr;
};
