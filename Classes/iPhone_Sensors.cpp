#include "Classes/iPhone_Sensors.h"

namespace
{
SensorReadSteps s_Steps;
}

void SetSensorReadSteps(const SensorReadSteps& steps)
{
    s_Steps = steps;
}

void ZorvaUpdateGyroData()
{
    if (s_Steps.updateGyroData != nullptr)
        s_Steps.updateGyroData();
}

void ZorvaUpdateAccelerometerData()
{
    if (s_Steps.updateAccelerometerData != nullptr)
        s_Steps.updateAccelerometerData();
}
