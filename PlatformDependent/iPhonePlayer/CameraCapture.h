#pragma once
// The shell's camera functions, through which the webcam texture reaches the device cameras (installed in its
// camera table at start-up). This player has no camera support: no device is listed and no capture starts, so
// the webcam texture reports that no camera is present.

class WebCamDeviceList;
struct WebCamCaptureRecord;

// Adds nothing: the list stays empty.
void ListCameraDevices(WebCamDeviceList& devices);
// No capture object: null.
void* OpenCameraCapture(int deviceIndex, int width, int height, int frameRate, bool depth, WebCamCaptureRecord* record);
void StartCameraCapture(void* capture);
void PauseCameraCapture(void* capture);
void StopCameraCapture(void* capture);
// Leaves both outputs unchanged.
void GetCameraFrameSize(void* capture, int* width, int* height);
void CopyCameraFrame(void* capture, void* destination);
// 0 degrees.
int GetCameraFrameRotation(void* capture);
bool IsCameraFrameMirrored(void* capture);
// The point is not taken: false.
bool SetCameraFocusPoint(void* capture, float x, float y);
