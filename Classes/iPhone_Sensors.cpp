/*
 * Feeds motion sensors and game controllers into the engine's input state. Sensor data passes from
 * the motion manager through a turn into the content orientation and then to the input setters,
 * while controllers are polled into numbered axes and named keys. Each controller poll collects
 * the pressed keys in one set, compares it with the set of the poll before and sends only the
 * differences. The state is file-wide and has no locking. Sensors deliver data only between
 * ZorvaStartSensors and ZorvaStopSensors, whereas the controller poll initialises itself on first
 * use.
 */
#include "Classes/iPhone_Sensors.h"

#include "Classes/ZorvaAppController.h"
#include "PlatformDependent/iPhonePlayer/PlatformQueries.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Input/KeyNames.h"
#include "iOS/Bundle.h"
#include "iOS/GameController.h"
#include "iOS/MotionManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

namespace
{
// The two plain update functions forward to these pointers; a null pointer makes its update do
// nothing.
SensorReadSteps s_Steps;
ios::MotionManager* s_MotionManager = nullptr;
ios::OperationQueue* s_OperationQueue = nullptr;
bool s_GyroUpdates = false;
// Interval 0: the platform's shortest.
const float kGyroUpdateInterval = 0.0f;

// Valid button numbers are 0 to 16; ReportAggregatedJoystickButton drops others.
constexpr int BTN_COUNT = 17;
struct AggregatedJoystickButton
{
    int32_t keyCode;
    bool pressed;
};
// Keys that do not name a joystick: the code is looked up once at initialisation, and pressed is
// rebuilt in each poll from all controllers together.
AggregatedJoystickButton s_Aggregated[BTN_COUNT];
bool s_JoysticksInitialized = false;
bool s_ControllerClass = false;

// The joystick keys of one poll: 16 joysticks of 13 buttons and the 17 aggregated keys fit.
constexpr int kMaxPressedKeys = 256;
// Fixed-size set that needs no allocation during a poll. Adding ignores code 0, duplicates and
// anything beyond the capacity, and the search is linear. Setting count to 0 empties it.
struct KeySet
{
    int32_t codes[kMaxPressedKeys];
    int count = 0;

    bool contains(int32_t code) const { return std::find(codes, codes + count, code) != codes + count; }
    void add(int32_t code)
    {
        if (code != 0 && count < kMaxPressedKeys && !contains(code))
            codes[count++] = code;
    }
};
KeySet s_Pressed; // pressed by the last poll
KeySet s_Polling; // being pressed by this poll

// Controllers are matched to flags by list position, so those from the fifth on have no pause
// button.
constexpr int kPauseFlagCount = 4;
bool s_PauseFlags[kPauseFlagCount];
// Starts as the identity, not as zeros, because ReportControllerMotion divides by its squared
// length.
float s_PreviousAttitude[4] = {0.0f, 0.0f, 0.0f, 1.0f};
double s_PreviousTime = 0.0;

// Seconds since the first instant of 2001, the platform's reference date.
double ReferenceDateNow()
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    // The system clock counts from 1970. The 31 years up to 2001 hold 8 leap days, so 11323 days
    // of 86400 seconds, 978307200 in all, are taken off.
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9 - 978307200.0;
}
double (*s_Clock)() = &ReferenceDateNow;

// Runs when a controller's pause button is used, outside the poll's own reading of buttons. It
// leaves a mark in the flag at the controller's list position, which the next ZorvaUpdateJoysticks
// reports as button 0 and clears.
void ControllerPausedHandler(ios::GameController& controller)
{
    const auto& list = ios::GameController::controllers();
    for (size_t i = 0; i < list.size() && i < kPauseFlagCount; ++i)
        if (list[i].get() == &controller)
            s_PauseFlags[i] = !s_PauseFlags[i];
}

void ZorvaInitJoysticks()
{
    if (s_JoysticksInitialized)
        return;
    // Set before the loading, so a missing framework is not looked for again at each poll;
    // s_ControllerClass then stays false and the poll skips the controllers.
    s_JoysticksInitialized = true;
    ios::FrameworkBundle* framework = ios::LoadFrameworkBundle("/System/Library/Frameworks/GameController.framework");
    s_ControllerClass = framework != nullptr && framework->classNamed("GCController") != nullptr;
    for (int n = 0; n < BTN_COUNT; ++n)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "joystick button %d", n);
        s_Aggregated[n] = AggregatedJoystickButton{StringToKey(name), false};
    }
}

// One number serves both as button and as axis: the left trigger, number 10, presses button 10 and
// puts its analogue value on axis 10.
void ReportJoystickButton(int joystick, int n, const ios::ControllerButton& button)
{
    ReportAggregatedJoystickButton(joystick, n, button.isPressed());
    SetJoystickAxis(joystick, n, button.value);
}

void ReportJoystickVector(int joystick, int firstAxis, const ios::Vector3& v)
{
    SetJoystickAxis(joystick, firstAxis, static_cast<float>(v.x));
    SetJoystickAxis(joystick, firstAxis + 1, static_cast<float>(v.y));
    SetJoystickAxis(joystick, firstAxis + 2, static_cast<float>(v.z));
}

// A template because the extended and the basic pad are separate types sharing these members.
// Numbers 10 and 11 are left out here, since the poll gives them to the triggers of the extended
// pad.
template <class Pad> void ReportButtons(int j, const Pad& pad)
{
    ReportJoystickButton(j, 4, pad.dpad.up);
    ReportJoystickButton(j, 5, pad.dpad.right);
    ReportJoystickButton(j, 6, pad.dpad.down);
    ReportJoystickButton(j, 7, pad.dpad.left);
    ReportJoystickButton(j, 14, pad.buttonA);
    ReportJoystickButton(j, 13, pad.buttonB);
    ReportJoystickButton(j, 12, pad.buttonY);
    ReportJoystickButton(j, 15, pad.buttonX);
    ReportJoystickButton(j, 8, pad.leftShoulder);
    ReportJoystickButton(j, 9, pad.rightShoulder);
}

// Quaternion product a times b, stored as x, y, z, w. The order matters: as a rotation, b acts
// first and then a. The results go through locals, so out may be the same array as an input.
void Hamilton(const float a[4], const float b[4], float out[4])
{
    const float x = a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1];
    const float y = a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0];
    const float z = a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3];
    const float w = a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2];
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
}

// Fills axes 15 to 17 with gravity, 18 to 20 with user acceleration, 21 to 23 with the rotation
// rate and 24 to 27 with the attitude. The last two groups come from the controller when it has
// them and are otherwise derived from gravity.
void ReportControllerMotion(int j, const ios::ControllerMotion& motion)
{
    ReportJoystickVector(j, 15, motion.gravity);
    ReportJoystickVector(j, 18, motion.userAcceleration);
    // Below system version 11.0 the flag is not consulted, and the controller's own attitude and
    // rate are used.
    if (!ZorvaOSVersionAtLeast11_0() || motion.hasAttitudeAndRotationRate)
    {
        ReportJoystickVector(j, 21, motion.rotationRate);
        SetJoystickAxis(j, 24, static_cast<float>(motion.attitude.x));
        SetJoystickAxis(j, 25, static_cast<float>(motion.attitude.y));
        SetJoystickAxis(j, 26, static_cast<float>(motion.attitude.z));
        SetJoystickAxis(j, 27, static_cast<float>(motion.attitude.w));
        return;
    }
    // No attitude from the controller: it follows from gravity, the rate from the change since last poll.
    const float gravity[3] = {static_cast<float>(motion.gravity.x), static_cast<float>(motion.gravity.y),
                              static_cast<float>(motion.gravity.z)};
    const float down[3] = {0.0f, 0.0f, -1.0f};
    float q[4];
    // The attitude is the rotation that brings measured gravity onto the negative z axis, so
    // gravity of (0, 0, -1) gives the identity. A turn around the gravity direction itself leaves
    // no trace in it.
    QuaternionFromToRotation(gravity, down, q);
    const float* p = s_PreviousAttitude;
    // This is the squared length, which is what the conjugate must be divided by to give the
    // inverse.
    const float norm = p[0] * p[0] + p[1] * p[1] + p[2] * p[2] + p[3] * p[3];
    const float inverse[4] = {-p[0] / norm, -p[1] / norm, -p[2] / norm, p[3] / norm};
    float d[4];
    // Inverse of the old attitude times the new one leaves just the change between the two polls.
    Hamilton(inverse, q, d);
    const double t1 = s_Clock();
    const double span = s_PreviousTime - t1;
    // Two polls at one instant give no rate, not an infinite one.
    const float scale = span != 0.0 ? static_cast<float>(1.0 / span) : 0.0f;
    const float x = d[0], y = d[1], z = d[2], w = d[3];
    SetJoystickAxis(j, 21, std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y)) * scale);
    // Rounding can push the value slightly past 1, where asin would return NaN.
    SetJoystickAxis(j, 22, std::asin(std::clamp(2.0f * (w * x - y * z), -1.0f, 1.0f)) * scale);
    SetJoystickAxis(j, 23, std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * scale);
    for (int i = 0; i < 4; ++i)
    {
        SetJoystickAxis(j, 24 + i, q[i]);
        s_PreviousAttitude[i] = q[i];
    }
    // Stored along with the attitude, so that the next change and its time span cover the same
    // interval.
    s_PreviousTime = t1;
}

// The content turns around the z axis, so v[2] stays as it is.
void RotateVector(int orientation, float v[3])
{
    RotateToContentOrientation(orientation, v[0], v[1]);
}
} // namespace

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

// Orientation 2 is a half turn; 3 is a quarter turn taking (1, 0) to (0, 1); 4 is the opposite
// quarter turn, taking it to (0, -1). Other values, including the 0 reported without a main view,
// change nothing.
void RotateToContentOrientation(int orientation, float& x, float& y)
{
    const float ox = x, oy = y;
    switch (orientation)
    {
    case 2:
        x = -ox;
        y = -oy;
        break;
    case 3:
        x = -oy;
        y = ox;
        break;
    case 4:
        x = oy;
        y = -ox;
        break;
    default:
        break;
    }
}

// The attitude's counterpart of RotateToContentOrientation. The turn is multiplied on the right,
// in the device's own axes, and so runs opposite to the turn applied to vectors.
void RotateAttitudeToContentOrientation(int orientation, float q[4])
{
    // Sine and cosine of 45 degrees, since a quaternion holds half the angle of a quarter turn.
    // Negating all four parts keeps the rotation, so (0, 0, s, -s) in case 3 is minus 90 degrees
    // around z.
    const float s = 0.70710677f;
    float r[4];
    switch (orientation)
    {
    case 2:
        r[0] = 0.0f, r[1] = 0.0f, r[2] = 1.0f, r[3] = 0.0f;
        break;
    case 3:
        r[0] = 0.0f, r[1] = 0.0f, r[2] = s, r[3] = -s;
        break;
    case 4:
        r[0] = 0.0f, r[1] = 0.0f, r[2] = -s, r[3] = -s;
        break;
    default:
        return;
    }
    const float in[4] = {q[0], q[1], q[2], q[3]};
    Hamilton(in, r, q);
}

// Builds the rotation from the cross product and the cosine of the two directions; the lengths of
// a and b do not matter. The result is written before the inputs are last read, so out must not
// overlap a or b.
void QuaternionFromToRotation(const float a[3], const float b[3], float out[4])
{
    const float la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const float lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    // The identity is set first, so the early returns for a vector without direction or for equal
    // directions leave a valid rotation.
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
    if (la < 1.1920929e-7f || lb < 1.1920929e-7f)
        return;
    const float u[3] = {a[0] / la, a[1] / la, a[2] / la};
    const float v[3] = {b[0] / lb, b[1] / lb, b[2] / lb};
    const float d = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    if (d >= 0.999999f)
        return;
    if (d < -0.999999f)
    {
        out[2] = 1.0f;
        out[3] = 0.0f;
        return;
    }
    // Twice the cosine of half the angle. For (1, 0, 0) to (0, 1, 0), d is 0, k is 1.414 and the
    // result is (0, 0, 0.707, 0.707), 90 degrees around z. The exit for d near -1 keeps this
    // divisor away from zero.
    const float k = std::sqrt(2.0f * (d + 1.0f));
    float q[4] = {(u[1] * v[2] - u[2] * v[1]) / k, (u[2] * v[0] - u[0] * v[2]) / k, (u[0] * v[1] - u[1] * v[0]) / k,
                  k / 2.0f};
    const float n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (int i = 0; i < 4; ++i)
        out[i] = q[i] / n;
}

// May be called again while running: the queue and manager are kept and the gyro part is applied
// anew if enabled. The accelerometer is started only along with a new manager, so a changed
// frequency needs ZorvaStopSensors first.
void ZorvaStartSensors()
{
    if (s_OperationQueue == nullptr)
        s_OperationQueue = new ios::OperationQueue("sensors", 1);
    const bool existed = s_MotionManager != nullptr;
    if (!existed)
        s_MotionManager = new ios::MotionManager();
    if (s_GyroUpdates)
    {
        if (s_MotionManager->isGyroAvailable())
        {
            s_MotionManager->startGyroUpdates();
            s_MotionManager->gyroUpdateInterval = kGyroUpdateInterval;
        }
        if (s_MotionManager->isDeviceMotionAvailable())
        {
            s_MotionManager->deviceMotionUpdateInterval = kGyroUpdateInterval;
            s_MotionManager->startDeviceMotionUpdates();
        }
    }
    if (!existed && s_MotionManager->isAccelerometerAvailable())
    {
        const int frequency = GetAccelerometerFrequency();
        // Below 1 the accelerometer stays off, which also avoids a division by zero; 50 gives an
        // interval of 0.02 seconds.
        if (frequency >= 1)
        {
            s_MotionManager->accelerometerUpdateInterval = 1.0 / frequency;
            s_MotionManager->startAccelerometerUpdates();
        }
    }
}

// Clearing the pointers makes the readers find no manager and lets the next start build new
// objects. A second call finds nothing left to stop.
void ZorvaStopSensors()
{
    if (s_MotionManager != nullptr)
    {
        s_MotionManager->stopGyroUpdates();
        s_MotionManager->stopDeviceMotionUpdates();
        s_MotionManager->stopAccelerometerUpdates();
        delete s_MotionManager;
        s_MotionManager = nullptr;
    }
    delete s_OperationQueue;
    s_OperationQueue = nullptr;
}

void ZorvaUpdateAccelerometerDataImpl()
{
    if (s_MotionManager == nullptr)
        return;
    const std::optional<ios::AccelerometerData> sample = s_MotionManager->accelerometerData();
    // Without a sample no event is added, unlike the gyro update, which then writes neutral
    // values.
    if (!sample)
        return;
    float v[3] = {static_cast<float>(sample->acceleration.x), static_cast<float>(sample->acceleration.y),
                  static_cast<float>(sample->acceleration.z)};
    RotateVector(ZorvaGetContentOrientation(), v);
    AddAccelerationEvent(v[0], v[1], v[2], sample->timestamp);
}

// Raw gyro and device motion are read separately, and either may be missing. Whatever is missing
// is still written, as zeros or as an identity attitude turned to the content orientation, so old
// values do not linger.
void ZorvaUpdateGyroDataImpl()
{
    float rate[3] = {0, 0, 0}, unbiased[3] = {0, 0, 0}, user[3] = {0, 0, 0}, gravity[3] = {0, 0, 0};
    float attitude[4] = {0, 0, 0, 1};
    if (s_MotionManager != nullptr)
    {
        if (const auto gyro = s_MotionManager->gyroData())
        {
            rate[0] = static_cast<float>(gyro->rotationRate.x);
            rate[1] = static_cast<float>(gyro->rotationRate.y);
            rate[2] = static_cast<float>(gyro->rotationRate.z);
        }
        if (const auto motion = s_MotionManager->deviceMotion())
        {
            const auto copy = [](float to[3], const ios::Vector3& v)
            {
                to[0] = static_cast<float>(v.x);
                to[1] = static_cast<float>(v.y);
                to[2] = static_cast<float>(v.z);
            };
            copy(unbiased, motion->rotationRate);
            copy(user, motion->userAcceleration);
            copy(gravity, motion->gravity);
            attitude[0] = static_cast<float>(motion->attitude.x);
            attitude[1] = static_cast<float>(motion->attitude.y);
            attitude[2] = static_cast<float>(motion->attitude.z);
            attitude[3] = static_cast<float>(motion->attitude.w);
        }
    }
    const int orientation = ZorvaGetContentOrientation();
    RotateVector(orientation, rate);
    RotateVector(orientation, unbiased);
    RotateVector(orientation, user);
    RotateVector(orientation, gravity);
    RotateAttitudeToContentOrientation(orientation, attitude);
    SetGyroRotationRate(rate[0], rate[1], rate[2]);
    SetGyroRotationRateUnbiased(unbiased[0], unbiased[1], unbiased[2]);
    SetGyroUserAcceleration(user[0], user[1], user[2]);
    SetGyroGravity(gravity[0], gravity[1], gravity[2]);
    SetGyroAttitude(attitude[0], attitude[1], attitude[2], attitude[3]);
}

// Only records presses; ZorvaUpdateJoysticks sends the key changes. Button 14 of joystick 2 adds
// the key "joystick 2 button 14" and marks shared entry 14. A button that is up needs no record,
// because its absence from the set releases it. Presses recorded outside a poll are lost when the
// next one empties the set.
void ReportAggregatedJoystickButton(int joystick, int buttonNum, bool pressed)
{
    if (buttonNum < 0 || buttonNum >= BTN_COUNT)
        return;
    if (pressed)
    {
        char name[48];
        std::snprintf(name, sizeof(name), "joystick %d button %d", joystick, buttonNum);
        s_Polling.add(StringToKey(name));
        s_Aggregated[buttonNum].pressed = true;
    }
}

void ZorvaUpdateJoysticks()
{
    ZorvaInitJoysticks();
    // Keys still held stay down: only those this poll does not press again are released below, so that a
    // held button does not go down and up every frame.
    s_Polling.count = 0;
    for (AggregatedJoystickButton& entry : s_Aggregated)
        entry.pressed = false;
    const auto& list = ios::GameController::controllers();
    // The class check sits in the loop condition so that the release step below still runs when
    // there are no controllers to read.
    for (size_t i = 0; s_ControllerClass && i < list.size(); ++i)
    {
        ios::GameController& controller = *list[i];
        // Joystick numbers start at 1 and follow the list position.
        const int j = static_cast<int>(i) + 1;
        // A handler that is already set is left in place.
        if (!controller.controllerPausedHandler)
            controller.controllerPausedHandler = &ControllerPausedHandler;
        if (controller.extendedGamepad)
        {
            const ios::ExtendedGamepad& pad = *controller.extendedGamepad;
            SetJoystickAxis(j, 0, pad.leftThumbstick.x);
            SetJoystickAxis(j, 1, -pad.leftThumbstick.y);
            SetJoystickAxis(j, 2, pad.rightThumbstick.x);
            SetJoystickAxis(j, 3, -pad.rightThumbstick.y);
            ReportButtons(j, pad);
            ReportJoystickButton(j, 10, pad.leftTrigger);
            ReportJoystickButton(j, 11, pad.rightTrigger);
        }
        else if (controller.gamepad)
        {
            // This pad has no thumbsticks here, so its d-pad drives axes 0 and 1, and axes 2 and 3
            // are not written.
            const ios::BasicGamepad& pad = *controller.gamepad;
            SetJoystickAxis(j, 0, pad.dpad.x);
            SetJoystickAxis(j, 1, -pad.dpad.y);
            ReportButtons(j, pad);
        }
        if (controller.motion)
            ReportControllerMotion(j, *controller.motion);
        // Clearing the flag after the report makes a pause press last one poll: button 0 goes down
        // now and is released by the next poll unless it is marked again.
        const bool paused = i < kPauseFlagCount && s_PauseFlags[i];
        ReportAggregatedJoystickButton(j, 0, paused);
        if (i < kPauseFlagCount)
            s_PauseFlags[i] = false;
    }
    // Added after all controllers have reported, so a shared key stays down as long as one of them
    // holds it.
    for (const AggregatedJoystickButton& entry : s_Aggregated)
        if (entry.pressed)
            s_Polling.add(entry.keyCode);
    // If the last poll held A and B and this one holds B and C, A is released here, C is pressed
    // below and B is not touched.
    for (int k = 0; k < s_Pressed.count; ++k)
        if (!s_Polling.contains(s_Pressed.codes[k]))
            SetKeyState(s_Pressed.codes[k], false);
    for (int k = 0; k < s_Polling.count; ++k)
        if (!s_Pressed.contains(s_Polling.codes[k]))
            SetKeyState(s_Polling.codes[k], true);
    s_Pressed = s_Polling;
}

void SetSensorClock(double (*clock)())
{
    s_Clock = clock != nullptr ? clock : &ReferenceDateNow;
}

// Sends no releases to the input state. A button still held afterwards counts as newly pressed at
// the next poll.
void ZorvaResetJoystickState()
{
    s_Pressed.count = s_Polling.count = 0;
    std::fill(s_PauseFlags, s_PauseFlags + kPauseFlagCount, false);
    const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::copy(identity, identity + 4, s_PreviousAttitude);
    s_PreviousTime = 0.0;
}

// Also false while the sensors are stopped, whatever the device has.
bool ZorvaIsGyroAvailable()
{
    return s_MotionManager != nullptr && s_MotionManager->isGyroAvailable();
}

bool ZorvaSensorQueryStub()
{
    return false;
}

// Takes effect at the next ZorvaStartSensors; updates already running are not stopped by switching
// this off.
void ZorvaSetGyroUpdatesEnabled(bool enabled)
{
    s_GyroUpdates = enabled;
}

int ZorvaAccelerometerEventCapacity()
{
    return kMaxAccelerationEvents;
}

void ZorvaResetInputSwitches()
{
    ZorvaSetGyroUpdatesEnabled(false);
    SetStylusSupportEnabled(false);
}

int ZorvaGetJoystickCount()
{
    return static_cast<int>(ios::GameController::controllers().size());
}

// The index starts at 0 while the printed number starts at 1, matching the poll's joystick
// numbers. An index out of range gives "unknown", and text too long for the buffer is cut.
void ZorvaGetJoystickName(int index, char* buffer, size_t size)
{
    const auto& list = ios::GameController::controllers();
    if (index < 0 || static_cast<size_t>(index) >= list.size())
    {
        std::snprintf(buffer, size, "unknown");
        return;
    }
    const ios::GameController& controller = *list[static_cast<size_t>(index)];
    // A vendor name containing "Forwarded" decides first, even for an attached controller.
    const char* connection = controller.vendorName.find("Forwarded") != std::string::npos ? "unknown"
                             : controller.attachedToDevice                                ? "wired"
                                                                                          : "wireless";
    std::snprintf(buffer, size, "[%s,%s] joystick %d by %s", controller.extendedGamepad ? "extended" : "basic",
                  connection, index + 1, controller.vendorName.c_str());
}

void GetJoystickNames(dynamic_array<core::string>& names)
{
    names.clear();
    const int count = ZorvaGetJoystickCount();
    for (int i = 0; i < count; ++i)
    {
        // Longer names are cut to 127 characters.
        char name[128];
        ZorvaGetJoystickName(i, name, sizeof(name));
        names.push_back(core::string(name));
    }
}
