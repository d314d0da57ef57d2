#pragma once
// Stand-in for the platform's motion manager: which sensors exist, which updates run, and the latest sample
// of each. This machine has no motion sensors: every sensor is unavailable and no sample arrives until a test
// or host makes the sensors available and injects samples (process-wide, as the hardware is). Updates are
// either pulled (the latest sample, read once per frame) or pushed: started with a queue and a handler, each
// injected sample reaches the handler of every manager whose update of that sensor runs. The main operation
// queue is the injecting thread. Main thread only.

#include "Platform/iOS/URLSession.h"

#include <functional>
#include <optional>

namespace ios
{
struct Vector3
{
    double x = 0.0, y = 0.0, z = 0.0;
};

struct Quaternion
{
    double x = 0.0, y = 0.0, z = 0.0, w = 1.0;
};

struct AccelerometerData
{
    Vector3 acceleration; // in g
    double timestamp = 0.0;
};

struct GyroData
{
    Vector3 rotationRate;
    double timestamp = 0.0;
};

struct DeviceMotion
{
    Quaternion attitude;
    Vector3 rotationRate;
    Vector3 gravity;
    Vector3 userAcceleration;
    double timestamp = 0.0;
};

class MotionManager
{
public:
    MotionManager();
    ~MotionManager();
    MotionManager(const MotionManager&) = delete;
    MotionManager& operator=(const MotionManager&) = delete;

    bool isAccelerometerAvailable() const;
    bool isGyroAvailable() const;
    bool isDeviceMotionAvailable() const;

    double accelerometerUpdateInterval = 0.0;
    double gyroUpdateInterval = 0.0;
    double deviceMotionUpdateInterval = 0.0;

    typedef std::function<void(const AccelerometerData&)> AccelerometerHandler;
    typedef std::function<void(const GyroData&)> GyroHandler;
    typedef std::function<void(const DeviceMotion&)> DeviceMotionHandler;

    void startAccelerometerUpdates() { m_Accelerometer = isAccelerometerAvailable(); }
    void startAccelerometerUpdatesToQueue(OperationQueue* queue, AccelerometerHandler handler);
    void stopAccelerometerUpdates();
    void startGyroUpdates() { m_Gyro = isGyroAvailable(); }
    void startGyroUpdatesToQueue(OperationQueue* queue, GyroHandler handler);
    void stopGyroUpdates();
    void startDeviceMotionUpdates() { m_DeviceMotion = isDeviceMotionAvailable(); }
    void startDeviceMotionUpdatesToQueue(OperationQueue* queue, DeviceMotionHandler handler);
    void stopDeviceMotionUpdates();
    bool isAccelerometerActive() const { return m_Accelerometer; }
    bool isGyroActive() const { return m_Gyro; }
    bool isDeviceMotionActive() const { return m_DeviceMotion; }

    // The latest sample of a running update; none before the first or while stopped.
    std::optional<AccelerometerData> accelerometerData() const;
    std::optional<GyroData> gyroData() const;
    std::optional<DeviceMotion> deviceMotion() const;

    // The hardware, for tests and hosts. Injecting a sample pushes it to the running handlers.
    struct Sensors
    {
        bool accelerometer = false;
        bool gyro = false;
        bool deviceMotion = false;
    };
    static void SetAvailableSensors(const Sensors& sensors);
    static void InjectAccelerometer(const AccelerometerData& sample);
    static void InjectGyro(const GyroData& sample);
    static void InjectDeviceMotion(const DeviceMotion& sample);
    // No sensors, no samples.
    static void ResetHardware();
    // How many motion managers exist now.
    static int LiveCount();

private:
    template <class Sample>
    static void Push(std::function<void(const Sample&)> MotionManager::*handler, const Sample& sample);

    bool m_Accelerometer = false;
    bool m_Gyro = false;
    bool m_DeviceMotion = false;
    AccelerometerHandler m_AccelerometerHandler;
    GyroHandler m_GyroHandler;
    DeviceMotionHandler m_DeviceMotionHandler;
};
} // namespace ios
