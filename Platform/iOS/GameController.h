#pragma once
// Stand-in for the platform's game controllers: the list of connected controllers, each with its vendor, how
// it is attached, its profiles (extended or basic gamepad, motion) and a pause handler the player installs.
// No controller is connected unless a test or host connects one; tests press buttons by setting the
// elements' values. The framework's bundle and the controller class resolve by name only here. Main thread.

#include "Platform/iOS/MotionManager.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ios
{
struct ControllerButton
{
    float value = 0.0f;
    bool isPressed() const { return value > 0.0f; }
};

struct ControllerDirectionPad
{
    float x = 0.0f, y = 0.0f; // -1..1, y up
    ControllerButton up, down, left, right;
};

struct ExtendedGamepad
{
    ControllerDirectionPad dpad, leftThumbstick, rightThumbstick;
    ControllerButton buttonA, buttonB, buttonX, buttonY;
    ControllerButton leftShoulder, rightShoulder, leftTrigger, rightTrigger;
};

struct BasicGamepad
{
    ControllerDirectionPad dpad;
    ControllerButton buttonA, buttonB, buttonX, buttonY;
    ControllerButton leftShoulder, rightShoulder;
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

    // The connected controllers, in the platform's order.
    static const std::vector<std::shared_ptr<GameController>>& controllers();
    static void Connect(std::shared_ptr<GameController> controller);
    static void DisconnectAll();
};

// Loads a framework bundle by path; the stand-in knows the game-controller framework only.
bool LoadFrameworkBundle(const char* path);
// A class of a loaded framework by name: true for "GCController" once its framework is loaded.
bool IsClassAvailable(const char* name);
} // namespace ios
