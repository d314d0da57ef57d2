#include "PlatformDependent/iPhonePlayer/CameraCapture.h"

void ListCameraDevices(WebCamDeviceList&) {}

void* OpenCameraCapture(int, int, int, float)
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
