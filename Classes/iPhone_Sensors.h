#pragma once
// The motion sensors' reads for one frame. The platform's motion manager is not on this machine: the sensor
// reads are steps that a motion source installs (tests, a later input host); without one a frame reads no
// motion and hands the input stores nothing.

struct SensorReadSteps
{
    void (*updateGyroData)() = nullptr;
    void (*updateAccelerometerData)() = nullptr;
};

// Installs the motion source's reads (empty steps remove them).
void SetSensorReadSteps(const SensorReadSteps& steps);

void ZorvaUpdateGyroData();
void ZorvaUpdateAccelerometerData();
