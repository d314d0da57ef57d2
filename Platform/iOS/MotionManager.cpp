#include "Platform/iOS/MotionManager.h"

namespace ios
{
namespace
{
MotionManager::Sensors s_Sensors;
std::optional<AccelerometerData> s_Accelerometer;
std::optional<GyroData> s_Gyro;
std::optional<DeviceMotion> s_DeviceMotion;
int s_Live = 0;
} // namespace

MotionManager::MotionManager()
{
    ++s_Live;
}

MotionManager::~MotionManager()
{
    --s_Live;
}

bool MotionManager::isAccelerometerAvailable() const
{
    return s_Sensors.accelerometer;
}

bool MotionManager::isGyroAvailable() const
{
    return s_Sensors.gyro;
}

bool MotionManager::isDeviceMotionAvailable() const
{
    return s_Sensors.deviceMotion;
}

std::optional<AccelerometerData> MotionManager::accelerometerData() const
{
    return m_Accelerometer ? s_Accelerometer : std::nullopt;
}

std::optional<GyroData> MotionManager::gyroData() const
{
    return m_Gyro ? s_Gyro : std::nullopt;
}

std::optional<DeviceMotion> MotionManager::deviceMotion() const
{
    return m_DeviceMotion ? s_DeviceMotion : std::nullopt;
}

void MotionManager::SetAvailableSensors(const Sensors& sensors)
{
    s_Sensors = sensors;
}

void MotionManager::InjectAccelerometer(const AccelerometerData& sample)
{
    s_Accelerometer = sample;
}

void MotionManager::InjectGyro(const GyroData& sample)
{
    s_Gyro = sample;
}

void MotionManager::InjectDeviceMotion(const DeviceMotion& sample)
{
    s_DeviceMotion = sample;
}

void MotionManager::ResetHardware()
{
    s_Sensors = Sensors();
    s_Accelerometer.reset();
    s_Gyro.reset();
    s_DeviceMotion.reset();
}

int MotionManager::LiveCount()
{
    return s_Live;
}
} // namespace ios
