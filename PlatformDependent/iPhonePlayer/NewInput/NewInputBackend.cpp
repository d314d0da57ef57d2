/*
 * Owns the life of the single back end and turns keyboard and text input into events for the input
 * module. Creation announces the back end, registers its devices and only then publishes the
 * pointer that the plain entry functions test. Hardware keys update one persistent state event
 * that is sent whole on each change, while text goes out as separate character events. On-screen
 * keyboard text is kept between calls: each composition replaces it, and a later status either
 * types it or discards it.
 */
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputBackend.h"

#include "PlatformDependent/iPhonePlayer/NewInput/NewInputSensors.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Interfaces/IInput.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Utilities/LogAssert.h"
#include "iOS/Device.h"
#include "iOS/KeyCommand.h"
#include "iOS/TextInput.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
NewInputBackend* s_Backend = nullptr;

// Legacy key code -> key index of the new input system, as runs of consecutive codes and indices.
struct KeyRange
{
    int32_t firstCode;
    int32_t lastCode;
    int32_t firstIndex;
};
// A code maps to firstIndex plus its distance from firstCode: 99 lies in {97, 122, 15} and gives
// 15 + 2 = 17. Digits need two runs because 48 maps to 50 while 49 to 57 map to 41 to 49. Codes
// must stay below kKeyCodeCount, as they index m_KeyCodes directly.
const KeyRange kKeyRanges[] = {
    {8, 8, 65},     {9, 9, 3},      {13, 13, 2},    {27, 27, 60},   {32, 32, 1},    {39, 39, 5},    {44, 44, 8},
    {45, 45, 13},   {47, 47, 9},    {48, 48, 50},   {49, 57, 41},   {59, 59, 6},    {61, 61, 14},   {91, 91, 12},
    {92, 92, 10},   {93, 93, 11},   {96, 96, 4},    {97, 122, 15},  {256, 265, 84}, {266, 266, 82}, {267, 267, 78},
    {268, 268, 79}, {269, 269, 81}, {270, 270, 80}, {271, 271, 77}, {272, 272, 83}, {273, 273, 63}, {274, 274, 64},
    {275, 275, 62}, {276, 276, 61}, {301, 301, 72}, {304, 304, 51}, {306, 306, 55}, {308, 308, 53}, {310, 310, 57},
};

IInput* Input()
{
    return GetIInput();
}

void QueueText(int32_t deviceId, char16_t unit, double time)
{
    if (IInput* input = Input())
        input->QueueTextEvent(kInputEventText, deviceId, unit, time);
}

// Returns the id the module assigns, or 0 without a module; 0 is also what the on-screen keyboard
// code takes as "no device".
int32_t ReportDevice(const char* type, const char* product = "")
{
    IInput* input = Input();
    if (input == nullptr)
        return 0;
    InputDeviceDescriptionFields fields;
    fields.interfaceName = "iOS";
    fields.type = type;
    fields.product = product;
    return input->ReportNewInputDevice(fields, nullptr);
}
} // namespace

double GetCurrentInputTime()
{
    IInput* input = Input();
    return input != nullptr ? input->GetInputTime() : 0.0;
}

double ConvertTimestampToInputTime(double timestamp)
{
    // Subtracts the event's age from the current input time. With an uptime of 100, a timestamp of
    // 99.5 and an input time of 40, the result is 39.5.
    return GetCurrentInputTime() - (ios::SystemUptime() - timestamp);
}

NewInputBackend::NewInputBackend(bool stylusSupported)
    : m_StylusSupported(stylusSupported), m_TouchIds(kMemInput), m_OnScreenKeyboardText(kMemInput),
      m_Controllers(kMemInput)
{
}

NewInputBackend::~NewInputBackend()
{
    // These two calls also run in ShutdownNewInputBackend, so both must tolerate a second call.
    // They are needed here for a back end deleted without a shutdown. The loop below ends only
    // because freeing a record also takes it out of m_Controllers.
    DestroySensorDevices();
    RemoveControllerObservers();
    // The controllers may outlive the back end: their handlers must not call into it.
    while (!m_Controllers.empty())
        FreeControllerRecord(m_Controllers.begin()->second);
}

bool InitializeNewInputBackend(NewInputBackend& backend)
{
    IInput* input = Input();
    // Fails before anything is announced or registered, so the caller can simply delete the back
    // end.
    if (input == nullptr)
        return false;
    input->OnBackendStarted();
    backend.SetupGameControllers();
    backend.SetupSensorDevices();
    backend.SetupKeyboardDevice();
    backend.m_TouchscreenDeviceId = ReportDevice("Touchscreen");
    backend.m_LastTouchId = 0;
    if (backend.m_StylusSupported)
        backend.RegisterPen();
    backend.m_OnScreenKeyboardDeviceId = ReportDevice("Keyboard", "On-Screen Keyboard");
    return true;
}

void ShutdownNewInputBackend(NewInputBackend& backend)
{
    backend.DestroySensorDevices();
    backend.RemoveControllerObservers();
    if (IInput* input = Input())
        input->OnBackendStopped();
}

void NewInputBackend::SetupKeyboardDevice()
{
    // Codes outside the runs keep index 0.
    std::fill(m_KeyCodes, m_KeyCodes + kKeyCodeCount, 0);
    for (const KeyRange& range : kKeyRanges)
        for (int32_t code = range.firstCode; code <= range.lastCode; ++code)
            m_KeyCodes[code] = range.firstIndex + (code - range.firstCode);
    m_KeyboardEvent = KeyboardStateEvent{};
    m_KeyboardEvent.header.type = kInputEventState;
    m_KeyboardEvent.header.sizeInBytes = sizeof(KeyboardStateEvent);
    m_KeyboardEvent.header.deviceId = uint16_t(ReportDevice("Keyboard"));
    m_KeyboardEvent.format = kKeyboardStateFormat;
}

// Changes one bit and sends the state of all keys, so m_KeyboardEvent must persist between calls
// for held keys to stay down.
void NewInputBackend::SendKeyboardKey(int32_t keyCode, bool pressed)
{
    if (keyCode < 0 || keyCode >= kKeyCodeCount)
        return; // joystick buttons and beyond
    m_KeyboardEvent.header.time = GetCurrentInputTime();
    const int32_t key = m_KeyCodes[keyCode];
    // The state has 16 bytes, so indices up to 127 fit. Code 97 has index 15, which is byte 1, bit
    // 7, mask 0x80.
    if (key / 8 <= 15)
    {
        const uint8_t bit = uint8_t(1u << (key % 8));
        if (pressed)
            m_KeyboardEvent.keys[key / 8] |= bit;
        else
            m_KeyboardEvent.keys[key / 8] &= uint8_t(~bit);
    }
    if (IInput* input = Input())
        input->QueueEvent(&m_KeyboardEvent.header);
}

void NewInputBackend::SendKeyCommandText(const ios::KeyCommand& command)
{
    // Sends one event per UTF-16 unit, so a character outside the basic plane takes two. A null
    // input sends nothing.
    for (const char16_t* unit = command.input(); unit != nullptr && *unit != 0; ++unit)
    {
        m_KeyboardEvent.header.time = GetCurrentInputTime();
        QueueText(m_KeyboardEvent.header.deviceId, *unit, m_KeyboardEvent.header.time);
    }
}

void NewInputBackend::SendOnScreenKeyboardComposition(const char* utf8)
{
    if (m_OnScreenKeyboardDeviceId == 0)
        return;
    // Kept in full for a later "done" status, even when the event below carries less of it. Null
    // counts as empty text.
    m_OnScreenKeyboardText = utf8 != nullptr ? utf8 : "";
    const std::u16string units = ios::Utf16FromUtf8(m_OnScreenKeyboardText.c_str());
    CompositionEvent event = {};
    event.header.type = kCompositionEvent;
    event.header.sizeInBytes = sizeof(CompositionEvent);
    event.header.deviceId = uint16_t(m_OnScreenKeyboardDeviceId);
    event.header.time = GetCurrentInputTime();
    // Limits the copy to the event's 64 units: a text of 80 units is sent with a count of 64.
    event.count = int32_t(std::min<size_t>(units.size(), 64));
    std::memcpy(event.units, units.data(), size_t(event.count) * sizeof(char16_t));
    if (IInput* input = Input())
        input->QueueEvent(&event.header);
}

void NewInputBackend::SendOnScreenKeyboardStatus(int32_t status)
{
    switch (status)
    {
    case 1: // done: the text is typed
    {
        const std::u16string units = ios::Utf16FromUtf8(m_OnScreenKeyboardText.c_str());
        for (char16_t unit : units)
            QueueText(m_OnScreenKeyboardDeviceId, unit, GetCurrentInputTime());
        break;
    }
    case 0: // visible again, canceled or lost focus
    case 2:
    case 3:
        // Discards the text so that a later "done" cannot type what was canceled or belonged to an
        // earlier session.
        m_OnScreenKeyboardText.clear();
        break;
    default:
        break;
    }
}

NewInputBackend* GetNewInputBackend()
{
    return s_Backend;
}

void CreateNewInputBackend(bool stylusSupported)
{
    // The old back end is stopped before the new one registers its devices, so two never run side
    // by side.
    DestroyNewInputBackend();
    NewInputBackend* backend = ZORVA_NEW(NewInputBackend, kMemInput)(stylusSupported);
    if (!InitializeNewInputBackend(*backend))
    {
        PrintConsole("Could not initialize new input system\n");
        // No shutdown is needed here, because initialization fails before the module has heard of
        // this back end.
        ZORVA_DELETE(backend, kMemInput);
        return;
    }
    s_Backend = backend;
}

void DestroyNewInputBackend()
{
    if (s_Backend == nullptr)
        return;
    NewInputBackend* backend = s_Backend;
    // Cleared before the shutdown, so an entry function called while it runs finds no back end and
    // does nothing.
    s_Backend = nullptr;
    ShutdownNewInputBackend(*backend);
    ZORVA_DELETE(backend, kMemInput);
}

void ZorvaSendKeyCommandToNewInput(const ios::KeyCommand& command)
{
    if (s_Backend != nullptr)
        s_Backend->SendKeyCommandText(command);
}

void ZorvaSendOnScreenKeyboardComposition(const char* utf8)
{
    if (s_Backend != nullptr)
        s_Backend->SendOnScreenKeyboardComposition(utf8);
}

void ZorvaSendOnScreenKeyboardStatus(int32_t status)
{
    if (s_Backend != nullptr)
        s_Backend->SendOnScreenKeyboardStatus(status);
}
