// This player has no camera: the shell's camera functions give their fixed answers and touch nothing.

#include "PlatformDependent/iPhonePlayer/CameraCapture.h"
#include "Runtime/Video/WebCamDeviceList.h"

#include <gtest/gtest.h>

#include <string>

TEST(CameraCapture, EveryFunctionGivesItsFixedAnswer)
{
    WebCamDeviceList devices;
    ListCameraDevices(devices);
    int width = 17, height = 23;
    int frame[4] = {1, 2, 3, 4};
    const struct
    {
        const char* function;
        long long answer;
        long long expected;
    } cases[] = {
        {"ListCameraDevices: devices", static_cast<long long>(devices.GetCount()), 0},
        {"OpenCameraCapture", OpenCameraCapture(0, 640, 480, 30, false, nullptr) != nullptr, 0},
        {"GetCameraFrameRotation", GetCameraFrameRotation(&frame), 0},
        {"IsCameraFrameMirrored", IsCameraFrameMirrored(&frame), 0},
        {"SetCameraFocusPoint", SetCameraFocusPoint(&frame, 0.5f, 0.5f), 0},
        {"GetCameraFrameSize: width unchanged", (GetCameraFrameSize(&frame, &width, &height), width), 17},
        {"GetCameraFrameSize: height unchanged", height, 23},
        {"CopyCameraFrame: destination unchanged", (CopyCameraFrame(&frame, frame), frame[0] + frame[3]), 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.answer) << c.function;
    // Starting, pausing and stopping a capture that never opened are harmless.
    StartCameraCapture(nullptr);
    PauseCameraCapture(nullptr);
    StopCameraCapture(nullptr);
}
