#pragma once
// Stand-in for the platform's game controllers: the list of connected controllers, each with its vendor, how
// it is attached, its profiles (extended or basic gamepad, motion) and a pause handler the player installs.
// No controller is connected unless a test or host connects one; connecting and disconnecting post the
// platform's notifications. Tests press buttons by setting the elements' values, directly (a poll sees
// them) or through the controller, which also calls the profile's value-changed handler with the element.
// The framework's bundle and the controller class resolve by name only here. Main thread.

#include "Platform/iOS/MotionManager.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ios
{
extern const char* const kControllerDidConnectNotification;
extern const char* const kControllerDidDisconnectNotification;

// What a value-changed handler is told about: a button or a direction pad (its address names it).
struct ControllerElement
{
};

struct ControllerButton : ControllerElement
{
    float value = 0.0f;
    bool isPressed() const { return value > 0.0f; }
};

struct ControllerDirectionPad : ControllerElement
{
    float x = 0.0f, y = 0.0f; // -1..1, y up
    ControllerButton up, down, left, right;
};

struct ExtendedGamepad
{
    ControllerDirectionPad dpad, leftThumbstick, rightThumbstick;
    ControllerButton buttonA, buttonB, buttonX, buttonY;
    ControllerButton leftShoulder, rightShoulder, leftTrigger, rightTrigger;
    std::function<void(ExtendedGamepad&, ControllerElement&)> valueChangedHandler;
};

struct BasicGamepad
{
    ControllerDirectionPad dpad;
    ControllerButton buttonA, buttonB, buttonX, buttonY;
    ControllerButton leftShoulder, rightShoulder;
    std::function<void(BasicGamepad&, ControllerElement&)> valueChangedHandler;
};

struct ControllerMotion
{
    Vector3 gravity, userAcceleration, rotationRate;
    Quaternion attitude;
    bool hasAttitudeAndRotationRate = false;
};

class GameController
{
public:
    std::string vendorName;
    bool attachedToDevice = false;
    std::optional<ExtendedGamepad> extendedGamepad;
    std::optional<BasicGamepad> gamepad;
    std::optional<ControllerMotion> motion;
    // Called when the controller's pause button is pressed.
    std::function<void(GameController&)> controllerPausedHandler;

    // Presses the pause button: its handler runs now.
    void pressPause();
    // A button of one of this controller's profiles takes a value; the profile's handler hears it.
    void changeButton(ControllerButton& button, float value);
    // A pad or stick moves to (x, y); its four direction buttons follow, then the profile's handler hears it.
    void changeDirection(ControllerDirectionPad& pad, float x, float y);

    // The connected controllers, in the platform's order.
    static const std::vector<std::shared_ptr<GameController>>& controllers();
    // Each posts its notification with the controller as the sender.
    static void Connect(std::shared_ptr<GameController> controller);
    static void Disconnect(const std::shared_ptr<GameController>& controller);
    static void DisconnectAll();

private:
    void elementChanged(ControllerElement& element);
};

class FrameworkClass;
// The game-controller framework's classes by name (its bundle answers through them): "GCController".
const FrameworkClass* GameControllerClassNamed(const std::string& name);
} // namespace ios
