#pragma once
// Touch input into the engine. The main view hands every platform touch callback to a fixed table of 128
// tracked touches; once per frame the table's phases are settled (a touch that began and ended between two
// frames is Began in one and Ended in the next, one not updated is Stationary) and the touches are published
// for the input queries, the legacy mouse emulation and the GUI. Without the legacy input manager touches
// become GUI mouse events instead. Also here: the engine side of keys, joystick axes and the motion stores
// that the sensors fill, and the input start-up and shut-down. Main thread only, except the acceleration
// store, which has its own lock. Nothing on the touch path allocates.

#include "Runtime/Input/TouchRecord.h"

#include <cstdint>

namespace ios
{
class Touch;
class View;
struct TouchSet;
struct Event;
} // namespace ios

struct TouchSlot
{
    TouchRecord record;
    ios::Touch* touch; // retained; null for a free slot
    uint32_t frameStamp;
    double lastTimestamp;
    int32_t pendingPhase; // an end that arrived while the slot was still Began this frame
};

constexpr int kMaxTouchSlots = 128;
constexpr int kMaxAccelerationEvents = 120;

struct AccelerationEvent
{
    float acceleration[3];
    float deltaTime;
};

// Main view callbacks.
void ZorvaSendTouchesBegin(const ios::TouchSet& touches, const ios::Event& event);
void ZorvaSendTouchesMoved(const ios::TouchSet& touches, const ios::Event& event);
void ZorvaSendTouchesEnded(const ios::TouchSet& touches, const ios::Event& event);
void ZorvaSendTouchesCancelled(const ios::TouchSet& touches, const ios::Event& event);
void UpdateTouchesFromEvent(const ios::TouchSet& changedTouches, const ios::Event& event);
// Mode 0: the view's touches are ignored; 1: they are located in the main engine view; others: neither.
void ZorvaSetViewTouchHandling(ios::View* view, int mode);
void RegisterViewTouchHandling(ios::View* view, int mode);
void UnregisterViewTouchHandling(ios::View* view);
void SetStylusSupportEnabled(bool enabled);

// Start-up, frames and shut-down (the frame pump and the engine entry call these).
void InitializeInput();
void ShutdownInput();
// Frame counter 1, every slot free, no acceleration events.
void ResetTouchInputState();
void ProcessTouchFrameImpl();

// Queries.
uint32_t GetTouchCount();
bool GetTouch(uint32_t index, TouchRecord& out);
uint32_t GetActiveTouchCount();
bool IsForceTouchAvailable();
bool IsStylusSupported();
bool IsTouchPressureSupported();
bool IsMultiTouchEnabled();
bool IsMousePresent();
bool IsLegacyInputEnabled();
uint32_t GetTouchFrameCounter();

// Engine side of keys, joysticks and sensors.
void SetKeyState(int32_t keyCode, bool pressed);
void SetJoystickAxis(int32_t joystick, int32_t axis, float value);
void AddAccelerationEvent(float x, float y, float z, double timestamp);
void ClearAccelerationEvents();
void SetGyroRotationRate(float x, float y, float z);
void SetGyroRotationRateUnbiased(float x, float y, float z);
void SetGyroGravity(float x, float y, float z);
void SetGyroUserAcceleration(float x, float y, float z);
void SetGyroAttitude(float x, float y, float z, float w);

// What the stores hold (copies, under the lock for the acceleration).
int GetAccelerationEvents(AccelerationEvent* out, int capacity);
void GetCurrentAcceleration(float out[3]);
struct GyroState
{
    float rotationRate[3];
    float rotationRateUnbiased[3];
    float gravity[3];
    float userAcceleration[3];
    float attitude[4];
};
GyroState GetGyroState();

// The view coordinates of `view` in engine pixels (bottom-left origin) at the screen manager's size.
void ConvertViewPointToScreen(double x, double y, const ios::View* view, float out[2]);
