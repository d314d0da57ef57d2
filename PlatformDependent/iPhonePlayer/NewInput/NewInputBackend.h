#pragma once
// The new input system's back end: while the player setting asks for it, the device's touchscreen, pen,
// keyboards, motion sensors and game controllers are described to the input module as devices with JSON
// descriptions, and the shell's touches, keys, text and sensor and controller changes reach it as binary
// events beside the legacy input path. Created once at engine start, shut down at engine end; main thread.

#include "Modules/Input/Private/InputSystem.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/hash_map.h"

#include <cstdint>
#include <memory>

namespace ios
{
class GameController;
class MotionManager;
class Touch;
struct TouchSet;
struct KeyCommand;
struct ControllerElement;
} // namespace ios

namespace iphone::NewInput
{
class AccelerometerDevice;
class GyroscopeDevice;
class MotionDevice;
} // namespace iphone::NewInput

// State events: the event head, the state format and the device's state, packed as the scripts read them.
// Aligned to 4 bytes so that their float fields are, wherever the events live.
#pragma pack(push, 1)
struct alignas(4) KeyboardStateEvent
{
    InputEventHeader header;
    uint32_t format;  // 'KEYS'
    uint8_t keys[16]; // key index k is bit k % 8 of byte k / 8
};
static_assert(sizeof(KeyboardStateEvent) == 40, "keyboard state is 40 bytes");

struct alignas(4) TouchStateEvent
{
    InputEventHeader header;
    uint32_t format; // 'TOUC'
    int32_t touchId;
    float position[2]; // engine pixels, bottom-left origin
    float unused[2];
    float pressure;
    float radius[2];
    uint8_t phase; // 1 began, 2 moved, 3 ended, 4 cancelled
    uint8_t zero[2];
    uint8_t flags; // bit 0: indirect
};
static_assert(sizeof(TouchStateEvent) == 60, "touch state is 60 bytes");

struct alignas(4) PenStateEvent
{
    InputEventHeader header;
    uint32_t format; // 'PEN '
    float position[2];
    float zero[2];
    float tilt[2];
    float pressure; // force over the maximum possible force
    float zero2;
    uint16_t buttons; // bit 0: tip down
    uint16_t zero3;
};
static_assert(sizeof(PenStateEvent) == 60, "pen state is 60 bytes");

struct alignas(4) ControllerStateEvent
{
    InputEventHeader header;
    uint32_t format; // 'IGC '
    uint32_t buttons;
    float values[16]; // the analog value of button b
    float sticks[4];  // left x, left y, right x, right y
};
static_assert(sizeof(ControllerStateEvent) == 108, "controller state is 108 bytes");

struct alignas(4) CompositionEvent
{
    InputEventHeader header; // 'IMES'
    int32_t count;
    char16_t units[64];
};
static_assert(sizeof(CompositionEvent) == 152, "composition is 152 bytes");
#pragma pack(pop)

constexpr uint32_t kKeyboardStateFormat = InputFourCC('K', 'E', 'Y', 'S');
constexpr uint32_t kTouchStateFormat = InputFourCC('T', 'O', 'U', 'C');
constexpr uint32_t kPenStateFormat = InputFourCC('P', 'E', 'N', ' ');
constexpr uint32_t kControllerStateFormat = InputFourCC('I', 'G', 'C', ' ');
constexpr uint32_t kCompositionEvent = InputFourCC('I', 'M', 'E', 'S');

// Game controller button numbers in 'IGC '.
enum ControllerButtonIndex
{
    kControllerDpadUp = 0,
    kControllerDpadDown = 1,
    kControllerDpadLeft = 2,
    kControllerDpadRight = 3,
    kControllerLeftShoulder = 6,
    kControllerRightShoulder = 7,
    kControllerLeftTrigger = 8,
    kControllerRightTrigger = 9,
    kControllerX = 10,
    kControllerY = 11,
    kControllerA = 12,
    kControllerB = 13,
    kControllerPause = 14,
};

// One registered controller: its state event and what each of its elements writes.
struct ControllerRecord
{
    enum ElementKind : int32_t
    {
        kButton = 0,
        kDpad = 1,
        kStick = 3,
    };
    struct Element
    {
        ElementKind kind;
        int32_t index;
    };

    std::shared_ptr<ios::GameController> controller;
    ControllerStateEvent state;
    core::hash_map<const ios::ControllerElement*, Element> elements;
    bool present = false;
};

class NewInputBackend
{
public:
    static constexpr int kKeyCodeCount = 311;

    // stylusSupported: whether a pen is registered (the device's answer by default).
    explicit NewInputBackend(bool stylusSupported);
    ~NewInputBackend();
    NewInputBackend(const NewInputBackend&) = delete;
    NewInputBackend& operator=(const NewInputBackend&) = delete;

    // Keyboard and text.
    void SendKeyboardKey(int32_t keyCode, bool pressed);
    void SendKeyCommandText(const ios::KeyCommand& command);
    void SendOnScreenKeyboardComposition(const char* utf8);
    void SendOnScreenKeyboardStatus(int32_t status);

    // Touches and the pen.
    void SendTouchesToNewInput(const ios::TouchSet& touches);

    // Game controllers.
    void SetupGameControllers();
    void RescanGameControllers();
    void RemoveControllerObservers();
    // Null (with "Unknown device state: %d") for a format other than 'IGC '.
    ControllerRecord* CreateControllerRecord(int32_t deviceId, uint32_t stateFormat);

    // Motion sensors.
    void SetupSensorDevices();
    void DestroySensorDevices();

    int32_t GetKeyboardDeviceId() const { return m_KeyboardEvent.header.deviceId; }
    int32_t GetTouchscreenDeviceId() const { return m_TouchscreenDeviceId; }
    int32_t GetPenDeviceId() const { return m_PenDeviceId; }
    int32_t GetOnScreenKeyboardDeviceId() const { return m_OnScreenKeyboardDeviceId; }
    // The controller's device id, 0 when it has none.
    int32_t GetControllerDeviceId(const ios::GameController* controller) const;
    iphone::NewInput::AccelerometerDevice* GetAccelerometer() const { return m_Accelerometer; }
    iphone::NewInput::GyroscopeDevice* GetGyroscope() const { return m_Gyroscope; }
    iphone::NewInput::MotionDevice* GetMotion() const { return m_Motion; }

private:
    friend bool InitializeNewInputBackend(NewInputBackend& backend);
    friend void ShutdownNewInputBackend(NewInputBackend& backend);

    void SetupKeyboardDevice();
    int32_t AllocateTouchId(ios::Touch* touch);
    // 0 when the touch has none.
    int32_t FindTouchId(ios::Touch* touch) const;
    bool ReleaseTouchId(ios::Touch* touch, int32_t& id);
    void SendStylusTouch(ios::Touch& touch);
    void RegisterPen();
    void InstallControllerHandlers(ControllerRecord& record);
    void OnControllerElementChanged(ios::GameController& controller, const ios::ControllerElement& element);
    void OnControllerPaused(ios::GameController& controller);
    ControllerRecord* FindControllerRecord(const ios::GameController* controller);
    void FreeControllerRecord(ControllerRecord* record);

    bool m_StylusSupported;
    int32_t m_LastTouchId = 0;
    int32_t m_TouchscreenDeviceId = 0;
    core::hash_map<ios::Touch*, int32_t> m_TouchIds;
    int32_t m_PenDeviceId = 0;
    int32_t m_OnScreenKeyboardDeviceId = 0;
    core::string m_OnScreenKeyboardText;
    int32_t m_KeyCodes[kKeyCodeCount] = {};
    KeyboardStateEvent m_KeyboardEvent = {};
    core::hash_map<int32_t, ControllerRecord*> m_Controllers;
    int32_t m_UnregisteredControllerKey = 0;
    bool m_ControllerClassAvailable = false;
    bool m_ObservingControllers = false;
    PenStateEvent m_PenEvent = {};
    ios::MotionManager* m_MotionManager = nullptr;
    iphone::NewInput::AccelerometerDevice* m_Accelerometer = nullptr;
    iphone::NewInput::GyroscopeDevice* m_Gyroscope = nullptr;
    iphone::NewInput::MotionDevice* m_Motion = nullptr;
};

// Start: the module hears of the back end, then controllers, sensors, the hardware keyboard, the
// touchscreen, the pen (with stylus support) and the on-screen keyboard are registered. False when the input
// module is absent. Stop: the sensors go, the controller observers are removed and the module hears of it;
// the other devices stay registered.
bool InitializeNewInputBackend(NewInputBackend& backend);
void ShutdownNewInputBackend(NewInputBackend& backend);

// The time of an event built from a platform object stamped with the system uptime, on the input clock.
double ConvertTimestampToInputTime(double timestamp);
double GetCurrentInputTime();
// A touch's location in its own view in engine pixels, scaled with the main engine view's bounds.
void ConvertTouchToScreen(const ios::Touch& touch, float out[2]);

// The back end in force: created by InitializeInput when "enableNativePlatformBackendsForNewInputSystem" is
// set, destroyed by ShutdownInput. Null otherwise.
NewInputBackend* GetNewInputBackend();
// Creates and starts the back end; prints "Could not initialize new input system\n" and keeps none when it
// cannot start.
void CreateNewInputBackend(bool stylusSupported);
void DestroyNewInputBackend();

// Plain entry functions of the shell: each does nothing without a back end.
void ZorvaSendKeyCommandToNewInput(const ios::KeyCommand& command);
void ZorvaSendOnScreenKeyboardComposition(const char* utf8);
void ZorvaSendOnScreenKeyboardStatus(int32_t status);
