/*
 * Turns the platform's motion samples into state events and answers the device commands that
 * control them. A device registers itself in its constructor but queues nothing until an enable
 * command reaches IOCTL, which calls the derived Start; from then on each sample is stamped,
 * converted to floats and queued from a callback on the main queue. The base class holds the
 * command handling, registration and removal, while the derived classes choose which part of the
 * motion manager they drive. All devices share one motion manager, which must be created before
 * them and outlive them, because their destructors stop updates on it.
 */
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputSensors.h"

#include "PlatformDependent/iPhonePlayer/NewInput/NewInputBackend.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Interfaces/IInput.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "iOS/MotionManager.h"

#include <cstring>

namespace iphone::NewInput
{
namespace
{
void Fill(float out[3], const ios::Vector3& v)
{
    out[0] = float(v.x);
    out[1] = float(v.y);
    out[2] = float(v.z);
}

void Queue(const InputEventHeader& header)
{
    if (IInput* input = GetIInput())
        input->QueueEvent(&header);
}
} // namespace

// The caller's size is checked before the buffer is touched. Enable and disable ignore the buffer,
// so null and 0 will do for them.
long SensorDevice::IOCTL(uint32_t command, void* buffer, int size)
{
    switch (command)
    {
    case kSensorCommandEnable:
        Start();
        return 1;
    case kSensorCommandDisable:
        Stop();
        return 1;
    case kSensorCommandQueryEnabled:
        // The answer is a single bool, hence exactly one byte.
        if (size != 1)
            return -1;
        *static_cast<bool*>(buffer) = IsActive();
        return 1;
    case kSensorCommandGetSamplingFrequency:
    {
        if (size != 4)
            return -1;
        // The platform keeps an interval in seconds, the command speaks in samples per second:
        // 0.01 s is answered as 100.
        const float frequency = float(1.0 / UpdateInterval());
        // Copied bytewise, so the caller's buffer needs no particular alignment.
        std::memcpy(buffer, &frequency, 4);
        return 1;
    }
    case kSensorCommandSetSamplingFrequency:
    {
        if (size != 4)
            return -1;
        float frequency;
        std::memcpy(&frequency, buffer, 4);
        // Zero, a negative number or NaN would make an infinite, negative or NaN interval: the interval stays.
        if (!(frequency > 0.0f))
            return -1;
        // UpdateInterval returns a reference into the motion manager, so this assignment sets the
        // platform's own value: 100 becomes 0.01 s.
        UpdateInterval() = 1.0 / double(frequency);
        return 1;
    }
    default:
        return -1;
    }
}

// Fills the header fields that stay the same for every sample; the callbacks later write only the
// time and the values. Without a module the id is 0.
void SensorDevice::Register(const char* type, InputEventHeader& header, uint32_t format, uint16_t size)
{
    int32_t id = 0;
    if (IInput* input = GetIInput())
    {
        InputDeviceDescriptionFields fields;
        fields.interfaceName = "iOS";
        fields.type = type;
        // The object passes itself as the receiver of commands. MotionDevice does so for three
        // devices, so a command to any of them acts on their one shared update.
        id = input->ReportNewInputDevice(fields, this);
    }
    // There is room for three ids, which MotionDevice uses up. A further registration in one
    // object needs a larger array.
    m_DeviceIds[m_DeviceCount++] = id;
    header.type = kInputEventState;
    header.sizeInBytes = size;
    header.deviceId = uint16_t(id);
    // Only the header is passed in, so the format is written by offset: both event structs are
    // packed and hold it directly behind the header.
    std::memcpy(reinterpret_cast<uint8_t*>(&header) + sizeof(InputEventHeader), &format, 4);
}

// Called from the derived destructors, not the base one, because Stop is pure virtual here and the
// derived part must still exist. The flag limits the work to one run.
void SensorDevice::Destroy()
{
    if (m_Destroyed)
        return;
    m_Destroyed = true;
    if (IInput* input = GetIInput())
        for (int i = 0; i < m_DeviceCount; ++i)
            input->RemoveDevice(m_DeviceIds[i], input->GetInputTime());
    // Runs even without a module, since the platform's callback holds a pointer to this object.
    Stop();
}

AccelerometerDevice::AccelerometerDevice(ios::MotionManager* motion) : SensorDevice(motion)
{
    Register("Accelerometer", m_Event.header, InputFourCC('A', 'C', 'C', 'L'), sizeof(m_Event));
}

void AccelerometerDevice::Start()
{
    m_MotionManager->startAccelerometerUpdatesToQueue(ios::OperationQueue::MainQueue(),
                                                      [this](const ios::AccelerometerData& sample)
                                                      {
                                                          // Uses the time the sample was taken, not the time
                                                          // of the callback, converted to the input clock.
                                                          m_Event.header.time =
                                                              ConvertTimestampToInputTime(sample.timestamp);
                                                          Fill(m_Event.value, sample.acceleration);
                                                          Queue(m_Event.header);
                                                      });
}

void AccelerometerDevice::Stop()
{
    m_MotionManager->stopAccelerometerUpdates();
}

bool AccelerometerDevice::IsActive() const
{
    return m_MotionManager->isAccelerometerActive();
}

double& AccelerometerDevice::UpdateInterval()
{
    // A reference, so that the same method serves both reading and setting the frequency.
    return m_MotionManager->accelerometerUpdateInterval;
}

GyroscopeDevice::GyroscopeDevice(ios::MotionManager* motion) : SensorDevice(motion)
{
    Register("Gyroscope", m_Event.header, InputFourCC('G', 'Y', 'R', 'O'), sizeof(m_Event));
}

void GyroscopeDevice::Start()
{
    m_MotionManager->startGyroUpdatesToQueue(ios::OperationQueue::MainQueue(),
                                             [this](const ios::GyroData& sample)
                                             {
                                                 m_Event.header.time = ConvertTimestampToInputTime(sample.timestamp);
                                                 // The three values are the rotation rates about x, y
                                                 // and z, as the platform gives them.
                                                 Fill(m_Event.value, sample.rotationRate);
                                                 Queue(m_Event.header);
                                             });
}

void GyroscopeDevice::Stop()
{
    m_MotionManager->stopGyroUpdates();
}

bool GyroscopeDevice::IsActive() const
{
    return m_MotionManager->isGyroActive();
}

double& GyroscopeDevice::UpdateInterval()
{
    return m_MotionManager->gyroUpdateInterval;
}

MotionDevice::MotionDevice(ios::MotionManager* motion) : SensorDevice(motion)
{
    // The registration order fixes the order in which the module sees these devices and later
    // their removals.
    Register("Gravity", m_Gravity.header, InputFourCC('G', 'R', 'V', ' '), sizeof(m_Gravity));
    Register("Attitude", m_Attitude.header, InputFourCC('A', 'T', 'T', 'D'), sizeof(m_Attitude));
    Register("LinearAcceleration", m_LinearAcceleration.header, InputFourCC('L', 'A', 'C', 'C'),
             sizeof(m_LinearAcceleration));
}

void MotionDevice::Start()
{
    m_MotionManager->startDeviceMotionUpdatesToQueue(ios::OperationQueue::MainQueue(),
                                                     [this](const ios::DeviceMotion& sample)
                                                     {
                                                         const double time =
                                                             ConvertTimestampToInputTime(sample.timestamp);
                                                         // One sample feeds three events, and the common time
                                                         // lets a reader match them up.
                                                         m_Gravity.header.time = m_Attitude.header.time =
                                                             m_LinearAcceleration.header.time = time;
                                                         // A quaternion has four parts, so Fill does not fit;
                                                         // the order is x, y, z, w.
                                                         m_Attitude.value[0] = float(sample.attitude.x);
                                                         m_Attitude.value[1] = float(sample.attitude.y);
                                                         m_Attitude.value[2] = float(sample.attitude.z);
                                                         m_Attitude.value[3] = float(sample.attitude.w);
                                                         Fill(m_LinearAcceleration.value, sample.userAcceleration);
                                                         Fill(m_Gravity.value, sample.gravity);
                                                         // The queue order, linear acceleration, attitude,
                                                         // gravity, differs from the registration order, and
                                                         // the tests check it.
                                                         Queue(m_LinearAcceleration.header);
                                                         Queue(m_Attitude.header);
                                                         Queue(m_Gravity.header);
                                                     });
}

void MotionDevice::Stop()
{
    m_MotionManager->stopDeviceMotionUpdates();
}

bool MotionDevice::IsActive() const
{
    return m_MotionManager->isDeviceMotionActive();
}

double& MotionDevice::UpdateInterval()
{
    return m_MotionManager->deviceMotionUpdateInterval;
}
} // namespace iphone::NewInput

void NewInputBackend::SetupSensorDevices()
{
    using namespace iphone::NewInput;
    // Comes first, because the devices keep this pointer and the availability checks need it.
    m_MotionManager = ZORVA_NEW(ios::MotionManager, kMemInput)();
    // A device is created only for a sensor that exists; otherwise its pointer is left as it was
    // and nothing is registered.
    if (m_MotionManager->isAccelerometerAvailable())
        m_Accelerometer = ZORVA_NEW(AccelerometerDevice, kMemInput)(m_MotionManager);
    if (m_MotionManager->isGyroAvailable())
        m_Gyroscope = ZORVA_NEW(GyroscopeDevice, kMemInput)(m_MotionManager);
    if (m_MotionManager->isDeviceMotionAvailable())
        m_Motion = ZORVA_NEW(MotionDevice, kMemInput)(m_MotionManager);
}

void NewInputBackend::DestroySensorDevices()
{
    // The devices go before the motion manager: their destructors call Stop, which uses it.
    ZORVA_DELETE(m_Accelerometer, kMemInput);
    ZORVA_DELETE(m_Gyroscope, kMemInput);
    ZORVA_DELETE(m_Motion, kMemInput);
    m_Accelerometer = nullptr;
    m_Gyroscope = nullptr;
    m_Motion = nullptr;
    ZORVA_DELETE(m_MotionManager, kMemInput);
    m_MotionManager = nullptr;
}
