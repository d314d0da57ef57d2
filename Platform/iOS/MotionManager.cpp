/*
 * Simulates motion sensors with process-wide state: which sensors exist, the latest sample of
 * each, and a list of live managers. An injected sample is stored first and then pushed to the
 * managers' handlers, while the getters let a manager poll the same stored sample as long as its
 * own update runs. Availability is read when an update starts, so sensors have to be made
 * available before that.
 */
#include "Platform/iOS/MotionManager.h"

#include <algorithm>
#include <vector>

namespace ios
{
namespace
{
MotionManager::Sensors s_Sensors;
std::optional<AccelerometerData> s_Accelerometer;
std::optional<GyroData> s_Gyro;
std::optional<DeviceMotion> s_DeviceMotion;
std::vector<MotionManager*> s_Managers;
OperationQueue s_MainQueue("main", 1);
} // namespace

// A handler may stop updates or delete a manager: the list is walked on a copy, each handler called from one.
template <class Sample>
void MotionManager::Push(std::function<void(const Sample&)> MotionManager::*handler, const Sample& sample)
{
    const std::vector<MotionManager*> managers = s_Managers;
    // A manager deleted by an earlier handler is no longer in s_Managers and is skipped without
    // being dereferenced; one created during the push misses this sample.
    for (MotionManager* manager : managers)
        if (std::find(s_Managers.begin(), s_Managers.end(), manager) != s_Managers.end())
            if (std::function<void(const Sample&)> call = manager->*handler)
                call(sample);
}

OperationQueue* OperationQueue::MainQueue()
{
    return &s_MainQueue;
}

MotionManager::MotionManager()
{
    s_Managers.push_back(this);
}

MotionManager::~MotionManager()
{
    // The constructor put this in the list once and copying is deleted, so the search finds it.
    s_Managers.erase(std::find(s_Managers.begin(), s_Managers.end(), this));
}

void MotionManager::startAccelerometerUpdatesToQueue(OperationQueue*, AccelerometerHandler handler)
{
    startAccelerometerUpdates();
    // With the sensor unavailable the start leaves the flag false, and the handler is dropped
    // rather than kept for later.
    m_AccelerometerHandler = m_Accelerometer ? std::move(handler) : nullptr;
}

void MotionManager::stopAccelerometerUpdates()
{
    m_Accelerometer = false;
    m_AccelerometerHandler = nullptr;
}

void MotionManager::startGyroUpdatesToQueue(OperationQueue*, GyroHandler handler)
{
    startGyroUpdates();
    m_GyroHandler = m_Gyro ? std::move(handler) : nullptr;
}

void MotionManager::stopGyroUpdates()
{
    m_Gyro = false;
    m_GyroHandler = nullptr;
}

void MotionManager::startDeviceMotionUpdatesToQueue(OperationQueue*, DeviceMotionHandler handler)
{
    startDeviceMotionUpdates();
    m_DeviceMotionHandler = m_DeviceMotion ? std::move(handler) : nullptr;
}

void MotionManager::stopDeviceMotionUpdates()
{
    m_DeviceMotion = false;
    m_DeviceMotionHandler = nullptr;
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
    // Stored before the push, so a handler that reads accelerometerData() gets this sample and not
    // the one before.
    s_Accelerometer = sample;
    Push(&MotionManager::m_AccelerometerHandler, sample);
}

void MotionManager::InjectGyro(const GyroData& sample)
{
    s_Gyro = sample;
    Push(&MotionManager::m_GyroHandler, sample);
}

void MotionManager::InjectDeviceMotion(const DeviceMotion& sample)
{
    s_DeviceMotion = sample;
    Push(&MotionManager::m_DeviceMotionHandler, sample);
}

void MotionManager::ResetHardware()
{
    // Managers keep their flags and handlers: a running update reads no sample until the next
    // injection, which still reaches its handler.
    s_Sensors = Sensors();
    s_Accelerometer.reset();
    s_Gyro.reset();
    s_DeviceMotion.reset();
}

int MotionManager::LiveCount()
{
    return static_cast<int>(s_Managers.size());
}
} // namespace ios
