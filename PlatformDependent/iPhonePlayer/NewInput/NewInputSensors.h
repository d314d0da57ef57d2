#pragma once
// The motion sensors as devices of the new input system: the accelerometer, the gyroscope and device motion
// (three devices: gravity, attitude, linear acceleration) on the back end's own motion manager. Updates run
// only between the device commands 'ENBL' and 'DSBL'; each sample queues the device's state events with the
// platform's values, unrotated. Destroying a device removes its ids from the module and stops its updates.

#include "Modules/Input/Private/InputSystem.h"

#include <cstdint>

namespace ios
{
class MotionManager;
}

namespace iphone::NewInput
{
#pragma pack(push, 1)
struct alignas(4) SensorVectorEvent
{
    InputEventHeader header;
    uint32_t format;
    float value[3];
};
static_assert(sizeof(SensorVectorEvent) == 36, "vector sensor state is 36 bytes");

struct alignas(4) SensorQuaternionEvent
{
    InputEventHeader header;
    uint32_t format;
    float value[4]; // x, y, z, w
};
static_assert(sizeof(SensorQuaternionEvent) == 40, "quaternion sensor state is 40 bytes");
#pragma pack(pop)

constexpr uint32_t kSensorCommandEnable = InputFourCC('E', 'N', 'B', 'L');
constexpr uint32_t kSensorCommandDisable = InputFourCC('D', 'S', 'B', 'L');
constexpr uint32_t kSensorCommandQueryEnabled = InputFourCC('Q', 'E', 'N', 'B');
constexpr uint32_t kSensorCommandGetSamplingFrequency = InputFourCC('S', 'M', 'P', 'L');
constexpr uint32_t kSensorCommandSetSamplingFrequency = InputFourCC('S', 'S', 'P', 'L');

// The commands all three sensors answer; each sensor starts, stops and times its own updates.
class SensorDevice : public InputDeviceCallbacks
{
public:
    explicit SensorDevice(ios::MotionManager* motion) : m_MotionManager(motion) {}
    ~SensorDevice() override = default;

    // 1 handled, -1 for another command, a buffer of the wrong size or a sampling frequency that is not above 0.
    long IOCTL(uint32_t command, void* buffer, int size) override;

protected:
    // Registers a device of this object and prepares its event; the id is kept for the removal.
    void Register(const char* type, InputEventHeader& header, uint32_t format, uint16_t size);
    // Removes every device id and stops the updates (derived destructors).
    void Destroy();

    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
    virtual double& UpdateInterval() = 0;

    ios::MotionManager* m_MotionManager;

private:
    int32_t m_DeviceIds[3] = {};
    int m_DeviceCount = 0;
    bool m_Destroyed = false;
};

class AccelerometerDevice final : public SensorDevice
{
public:
    explicit AccelerometerDevice(ios::MotionManager* motion);
    ~AccelerometerDevice() override { Destroy(); }
    const SensorVectorEvent& GetEvent() const { return m_Event; }

private:
    void Start() override;
    void Stop() override;
    bool IsActive() const override;
    double& UpdateInterval() override;

    SensorVectorEvent m_Event = {};
};

class GyroscopeDevice final : public SensorDevice
{
public:
    explicit GyroscopeDevice(ios::MotionManager* motion);
    ~GyroscopeDevice() override { Destroy(); }

private:
    void Start() override;
    void Stop() override;
    bool IsActive() const override;
    double& UpdateInterval() override;

    SensorVectorEvent m_Event = {};
};

// Gravity, attitude and linear acceleration: three devices, one object, one update.
class MotionDevice final : public SensorDevice
{
public:
    explicit MotionDevice(ios::MotionManager* motion);
    ~MotionDevice() override { Destroy(); }

private:
    void Start() override;
    void Stop() override;
    bool IsActive() const override;
    double& UpdateInterval() override;

    SensorVectorEvent m_Gravity = {};
    SensorQuaternionEvent m_Attitude = {};
    SensorVectorEvent m_LinearAcceleration = {};
};
} // namespace iphone::NewInput
