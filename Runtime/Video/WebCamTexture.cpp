/*
 * Drives one camera capture through a table of function pointers and brings its frames into the
 * texture. Play looks up the device and creates the record shared with the platform, Update reacts
 * once that record says a frame has arrived, and GetPixelBufferForWriting copies the frame into
 * the pixel buffer. m_IsCapturing, not the mere presence of the record, tells whether a platform
 * capture is running.
 */
#include "Runtime/Video/WebCamTexture.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Video/WebCamDeviceList.h"

ZORVA_IMPLEMENT_OBJECT(WebCamTexture, 158, kTypeNoFlags)

namespace
{
const WebCamCaptureFunctions& CameraTable()
{
    return GetWebCamCaptureFunctions();
}

// The caller passes its current size in. It comes back unchanged when the slot is empty or no
// frame has come, which callers read as no change of size.
void CameraFrameSize(void* handle, int& width, int& height)
{
    if (CameraTable().frameSize != nullptr)
        CameraTable().frameSize(handle, &width, &height);
}
} // namespace

WebCamTexture::WebCamTexture(MemLabelId label, ObjectCreationMode mode) : BaseWebCamTexture(label, mode) {}

WebCamTexture::~WebCamTexture()
{
    // The platform was given the record's address, so the capture is stopped before the record is
    // freed.
    if (m_Capture != nullptr && m_IsCapturing && CameraTable().stopCapture != nullptr)
        CameraTable().stopCapture(m_Capture->handle);
    FreeCapture();
    ReleaseVideoMemory();
}

void WebCamTexture::FreeCapture()
{
    if (m_Capture != nullptr)
        ZORVA_DELETE(m_Capture, kMemWebCam);
    m_Capture = nullptr;
}

int WebCamTexture::FindWebCamDevice(const core::string& name, bool& depth)
{
    WebCamDeviceList devices;
    if (CameraTable().listDevices != nullptr)
        CameraTable().listDevices(devices);
    depth = false;
    if (!name.empty())
    {
        for (size_t index = 0; index < devices.GetCount(); ++index)
        {
            const WebCamDevice& device = devices.GetDevice(index);
            if (device.name == name || device.depthCameraName == name)
            {
                // Both names of a depth device lead to the same index, but only the depth name
                // asks for depth: "Cam DepthData" sets it, "Cam" does not.
                depth = device.depthCameraName == name;
                return int(index);
            }
        }
        core::string message("Cannot find webcam device ", kMemWebCam);
        message += name;
        message += ".";
        ErrorString(message.c_str());
        return -1;
    }
    if (devices.GetCount() == 0)
    {
        ErrorString("No available webcams are found. Either there is no webcam connected, or they are all in use by "
                    "other applications (like Skype).");
        return -1;
    }
    return 0;
}

void WebCamTexture::Play()
{
    if (!m_IsCapturing)
    {
        m_KeepsOwnBuffer = false;
        bool depth = false;
        const int device = FindWebCamDevice(m_DeviceName, depth);
        if (device >= 0)
        {
            m_IsDepthCamera = depth;
            // A record from an earlier failed start can still be here, since Stop frees it only
            // while capturing.
            FreeCapture();
            m_Capture = ZORVA_NEW(WebCamCaptureRecord, kMemWebCam)();
            void* handle = CameraTable().startCapture != nullptr
                               ? CameraTable().startCapture(device, m_RequestedWidth, m_RequestedHeight,
                                                            int(m_RequestedFrameRate), depth, m_Capture)
                               : nullptr;
            // The platform receives the record before these two fields are set; the handle is
            // known only once the call returns.
            m_Capture->handle = handle;
            m_Capture->textureID = m_TexID;
            if (handle != nullptr)
                m_IsCapturing = true;
            else
                Stop();
        }
    }
    if (m_IsCapturing)
    {
        // A focus point chosen before the capture existed is offered now. If it is refused, the
        // stored point falls back to (-1, -1).
        if (CameraTable().setFocusPoint == nullptr ||
            !CameraTable().setFocusPoint(m_Capture->handle, m_FocusX, m_FocusY))
            m_FocusX = m_FocusY = -1.0f;
        if (CameraTable().playCapture != nullptr)
            CameraTable().playCapture(m_Capture->handle);
    }
    m_IsPlaying = true;
}

void WebCamTexture::Pause()
{
    if (m_IsCapturing && CameraTable().pauseCapture != nullptr)
        CameraTable().pauseCapture(m_Capture->handle);
    m_IsPlaying = false;
}

void WebCamTexture::Stop()
{
    if (m_IsCapturing)
    {
        // The handle is read from the record, so this call has to come before FreeCapture.
        if (CameraTable().stopCapture != nullptr)
            CameraTable().stopCapture(m_Capture->handle);
        FreeCapture();
        ReleaseVideoMemory();
        m_IsCapturing = false;
    }
    m_IsPlaying = false;
}

void WebCamTexture::Update()
{
    if (!m_IsCapturing || !m_Capture->frameArrived)
        return;
    int width = m_Width, height = m_Height;
    CameraFrameSize(m_Capture->handle, width, height);
    // A 640x480 texture that meets a 1280x720 frame gives up its video memory and takes the new
    // size; an equal size keeps both.
    if (width != m_Width || height != m_Height)
    {
        ReleaseVideoMemory();
        SetSize(width, height);
    }
    // The null device keeps no textures to bind.
    if (HasGfxDevice() && GetGfxDevice().GetRenderer() != kGfxRendererNull)
        ApplySettings();
    m_UpdatedThisFrame = true;
    // Makes the next Update return early until the platform reports another frame.
    m_Capture->frameArrived = false;
}

uint32_t* WebCamTexture::GetPixelBufferForWriting()
{
    // While frameLocked is set the buffer already holds the frame, so it is handed back without
    // another copy.
    if (m_Capture == nullptr || m_Capture->frameLocked)
        return m_ImageBuffer;
    int width = m_Width, height = m_Height;
    CameraFrameSize(m_Capture->handle, width, height);
    // The camera has a new size that Update has not taken over yet. Copying now would put a frame
    // of one size into a buffer made for another.
    if (width != m_Width || height != m_Height)
        return m_ImageBuffer;
    // The size equals the texture's here, so the buffer fits the frame: 640 x 480 pixels of, say,
    // 4 bytes take 1228800. Widening first keeps the product from overflowing an int.
    if (m_ImageBuffer == nullptr)
        AllocatePixels(uint64_t(width) * uint64_t(height) * GetBytesFromTextureFormat(GetBufferTextureFormat()), 0);
    if (m_ImageBuffer == nullptr)
        return nullptr;
    if (CameraTable().lockNewestFrame != nullptr)
        CameraTable().lockNewestFrame(m_Capture->handle, m_ImageBuffer);
    m_Capture->frameLocked = true;
    return m_ImageBuffer;
}

int32_t WebCamTexture::GetVideoRotationAngle() const
{
    if (m_Capture == nullptr)
    {
        WarningStringObject("Accesing WebCamTexture.videoRotationAngle before it is fully inited. Returning 0",
                            GetInstanceID());
        return 0;
    }
    return CameraTable().rotationAngle != nullptr ? CameraTable().rotationAngle(m_Capture->handle) : 0;
}

bool WebCamTexture::IsVideoVerticallyMirrored() const
{
    if (m_Capture == nullptr)
    {
        WarningStringObject("Accesing WebCamTexture.videoVerticallyMirrored before it is fully inited. Returning false",
                            GetInstanceID());
        return false;
    }
    return CameraTable().verticallyMirrored != nullptr && CameraTable().verticallyMirrored(m_Capture->handle);
}

void WebCamTexture::SetFocusPoint(float x, float y)
{
    // While capturing, a refused point leaves the old one in place. Without a capture the point is
    // only stored, and Play offers it later.
    if (m_IsCapturing &&
        (CameraTable().setFocusPoint == nullptr || !CameraTable().setFocusPoint(m_Capture->handle, x, y)))
        return;
    // Both coordinates stand or fall together: (0.5, 1.2) is stored as (-1, -1). A NaN fails the
    // comparisons and ends the same way.
    const bool inside = x >= 0.0f && x <= 1.0f && y >= 0.0f && y <= 1.0f;
    m_FocusX = inside ? x : -1.0f;
    m_FocusY = inside ? y : -1.0f;
}
