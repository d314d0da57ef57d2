// The pen: registered only with stylus support; each pencil touch updates and queues its one 'PEN ' state
// event. Without stylus support the event was never prepared (size 0), so the module refuses it.

#include "PlatformDependent/iPhonePlayer/NewInput/NewInputBackend.h"
#include "Runtime/Interfaces/IInput.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Utilities/LogAssert.h"
#include "iOS/Touch.h"

#include <cmath>

void NewInputBackend::RegisterPen()
{
    IInput* input = GetIInput();
    if (input == nullptr)
        return;
    InputDeviceDescriptionFields fields;
    fields.interfaceName = "iOS";
    fields.type = "Pen";
    m_PenDeviceId = input->ReportNewInputDevice(fields, nullptr);
    m_PenEvent = PenStateEvent{};
    m_PenEvent.header.type = kInputEventState;
    m_PenEvent.header.sizeInBytes = sizeof(PenStateEvent);
    m_PenEvent.header.deviceId = uint16_t(m_PenDeviceId);
    m_PenEvent.format = kPenStateFormat;
}

void NewInputBackend::SendStylusTouch(ios::Touch& touch)
{
    switch (touch.phase())
    {
    case ios::kTouchPhaseBegan:
    case ios::kTouchPhaseMoved:
    case ios::kTouchPhaseStationary:
        m_PenEvent.buttons |= 1u;
        break;
    case ios::kTouchPhaseEnded:
    case ios::kTouchPhaseCancelled:
        m_PenEvent.buttons &= uint16_t(~1u);
        break;
    default:
        ErrorStringMsg("Unknown stylus event: %d", int(touch.phase()));
        break;
    }
    ConvertTouchToScreen(touch, m_PenEvent.position);
    const double azimuth = touch.azimuthAngleInView(touch.view());
    const double altitude = touch.altitudeAngle;
    m_PenEvent.tilt[0] = float(std::cos(altitude) * std::cos(azimuth));
    m_PenEvent.tilt[1] = float(std::cos(altitude) * std::sin(azimuth));
    // A pen always reports its maximum force; without one the pressure stays 0 rather than becoming NaN.
    m_PenEvent.pressure = touch.maximumPossibleForce > 0.0 ? float(touch.force / touch.maximumPossibleForce) : 0.0f;
    m_PenEvent.header.time = ConvertTimestampToInputTime(touch.timestamp());
    if (IInput* input = GetIInput())
        input->QueueEvent(&m_PenEvent.header);
}
