#pragma once
// The platform's camera functions as the webcam texture reaches them: the shell fills the table at start-up.
// A slot left empty answers as a platform without cameras does (no device listed, no capture started, angle 0,
// not mirrored, focus point refused).

#include "Runtime/GfxDevice/TextureIDs.h"

class WebCamDeviceList;

// What a capture shares with the texture it fills; the platform sets `frameArrived` when a new frame is in.
struct WebCamCaptureRecord
{
    void* handle = nullptr;
    TextureID textureID = 0;
    bool frameArrived = false;
    // The newest frame is locked into the texture's pixel buffer.
    bool frameLocked = false;
};

struct WebCamCaptureFunctions
{
    // Adds one entry per device.
    void (*listDevices)(WebCamDeviceList& devices) = nullptr;
    // Null when the capture cannot start.
    void* (*startCapture)(int deviceIndex, int width, int height, int frameRate, bool depth,
                          WebCamCaptureRecord* record) = nullptr;
    void (*playCapture)(void* capture) = nullptr;
    void (*pauseCapture)(void* capture) = nullptr;
    void (*stopCapture)(void* capture) = nullptr;
    // Leaves the outputs unchanged while no frame has come.
    void (*frameSize)(void* capture, int* width, int* height) = nullptr;
    // Copies the newest frame into the destination, of the size frameSize gave.
    void (*lockNewestFrame)(void* capture, void* destination) = nullptr;
    int (*rotationAngle)(void* capture) = nullptr;
    bool (*verticallyMirrored)(void* capture) = nullptr;
    // False when the point is not taken.
    bool (*setFocusPoint)(void* capture, float x, float y) = nullptr;
};

// Replaces the whole table; answers the one it replaced.
WebCamCaptureFunctions SetWebCamCaptureFunctions(const WebCamCaptureFunctions& functions);
const WebCamCaptureFunctions& GetWebCamCaptureFunctions();
