#pragma once
// Motion sensors and game controllers for the legacy input. The sensors start with the engine, are read
// once per frame (rotated into the orientation the content is shown in) into the touch input's motion
// stores, and stop at termination; the connected game controllers are polled once per frame into joystick
// keys and axes. Main thread only; samples are pulled, never pushed.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

// The per-frame sensor reads; tests that watch the frame order replace them, empty steps put the sensors'
// own back.
void ZorvaUpdateGyroDataImpl();
void ZorvaUpdateAccelerometerDataImpl();
struct SensorReadSteps
{
    void (*updateGyroData)() = &ZorvaUpdateGyroDataImpl;
    void (*updateAccelerometerData)() = &ZorvaUpdateAccelerometerDataImpl;
};
void SetSensorReadSteps(const SensorReadSteps& steps);

void ZorvaStartSensors();
void ZorvaStopSensors();
void ZorvaUpdateGyroData();
void ZorvaUpdateAccelerometerData();
void ZorvaUpdateJoysticks();
bool ZorvaIsGyroAvailable();
bool ZorvaSensorQueryStub();
// Whether starting the sensors also starts gyroscope and device-motion updates (off at program entry).
void ZorvaSetGyroUpdatesEnabled(bool enabled);
// The most acceleration events kept between two frames.
int ZorvaAccelerometerEventCapacity();
// Program entry: the gyroscope switch and touch input's stylus option both start off.
void ZorvaResetInputSwitches();

int ZorvaGetJoystickCount();
void GetJoystickNames(dynamic_array<core::string>& names);
void ZorvaGetJoystickName(int index, char* buffer, size_t size);
void ReportAggregatedJoystickButton(int joystick, int buttonNum, bool pressed);

// Rotations into the content orientation (1 portrait, 2 upside down, 3 landscape left, 4 landscape right).
void RotateToContentOrientation(int orientation, float& x, float& y);
void RotateAttitudeToContentOrientation(int orientation, float q[4]);
void QuaternionFromToRotation(const float a[3], const float b[3], float out[4]);
// The platform's reference-date clock in seconds, replaceable in tests (null puts the system's back).
void SetSensorClock(double (*clock)());
// Forgets the controllers' pause flags, pressed keys and attitude history (the engine's reset, and tests).
void ZorvaResetJoystickState();
