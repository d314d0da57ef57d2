/*
 * Fills the webcam layer's function table with versions that find no camera. A static initializer
 * hands the table over, without a call from other code. The open call returns a null capture, so
 * the other functions ignore their arguments and do nothing or return a fixed answer.
 */
#include "PlatformDependent/iPhonePlayer/CameraCapture.h"

#include "Runtime/Video/WebCamCapture.h"

void ListCameraDevices(WebCamDeviceList&) {}

void* OpenCameraCapture(int, int, int, int, bool, WebCamCaptureRecord*)
{
    return nullptr;
}

void StartCameraCapture(void*) {}

void PauseCameraCapture(void*) {}

void StopCameraCapture(void*) {}

void GetCameraFrameSize(void*, int*, int*) {}

void CopyCameraFrame(void*, void*) {}

int GetCameraFrameRotation(void*)
{
    return 0;
}

bool IsCameraFrameMirrored(void*)
{
    return false;
}

bool SetCameraFocusPoint(void*, float, float)
{
    return false;
}

namespace
{
// The value is there so that the lambda runs during static initialization.
const bool s_CameraInstalled = []
{
    WebCamCaptureFunctions functions;
    functions.listDevices = &ListCameraDevices;
    functions.startCapture = &OpenCameraCapture;
    functions.playCapture = &StartCameraCapture;
    functions.pauseCapture = &PauseCameraCapture;
    functions.stopCapture = &StopCameraCapture;
    functions.frameSize = &GetCameraFrameSize;
    functions.lockNewestFrame = &CopyCameraFrame;
    functions.rotationAngle = &GetCameraFrameRotation;
    functions.verticallyMirrored = &IsCameraFrameMirrored;
    functions.setFocusPoint = &SetCameraFocusPoint;
    SetWebCamCaptureFunctions(functions);
    return true;
}();
} // namespace
