/*
 * Keeps the list of connected controllers and tells observers when it changes. A value set through
 * a controller is stored in the element first and then reported to the handler of the profile that
 * contains the element, which is found by address.
 */
#include "Platform/iOS/GameController.h"

#include "Platform/iOS/Bundle.h"
#include "Platform/iOS/NotificationCenter.h"

#include <algorithm>

namespace ios
{
const char* const kControllerDidConnectNotification = "GCControllerDidConnectNotification";
const char* const kControllerDidDisconnectNotification = "GCControllerDidDisconnectNotification";

namespace
{
std::vector<std::shared_ptr<GameController>> s_Controllers;

void PostControllerNotification(const char* name, const GameController* controller)
{
    Notification notification;
    notification.name = name;
    notification.object = controller;
    NotificationCenter::Default().Post(notification);
}

// Half-open test: the first byte counts as inside, the one just past the end does not.
bool Contains(const void* begin, size_t size, const void* address)
{
    const char* start = static_cast<const char*>(begin);
    const char* at = static_cast<const char*>(address);
    return at >= start && at < start + size;
}
} // namespace

void GameController::pressPause()
{
    if (controllerPausedHandler)
        controllerPausedHandler(*this);
}

void GameController::changeButton(ControllerButton& button, float value)
{
    button.value = value;
    elementChanged(button);
}

void GameController::changeDirection(ControllerDirectionPad& pad, float x, float y)
{
    pad.x = x;
    pad.y = y;
    // Each axis splits into two buttons that are not negative: (-0.5, 1) gives up 1, down 0, right
    // 0 and left 0.5.
    pad.up.value = std::max(y, 0.0f);
    pad.down.value = std::max(-y, 0.0f);
    pad.right.value = std::max(x, 0.0f);
    pad.left.value = std::max(-x, 0.0f);
    elementChanged(pad);
}

void GameController::elementChanged(ControllerElement& element)
{
    // The profiles hold their elements by value, so an address inside a profile names its element,
    // including the four buttons nested in a pad. An element of neither profile, such as a copy,
    // reaches no handler.
    if (extendedGamepad && Contains(&*extendedGamepad, sizeof(ExtendedGamepad), &element))
    {
        if (extendedGamepad->valueChangedHandler)
            extendedGamepad->valueChangedHandler(*extendedGamepad, element);
    }
    else if (gamepad && Contains(&*gamepad, sizeof(BasicGamepad), &element))
    {
        if (gamepad->valueChangedHandler)
            gamepad->valueChangedHandler(*gamepad, element);
    }
}

const std::vector<std::shared_ptr<GameController>>& GameController::controllers()
{
    return s_Controllers;
}

void GameController::Connect(std::shared_ptr<GameController> controller)
{
    // Added before the post, so observers already find the controller in the list.
    s_Controllers.push_back(controller);
    PostControllerNotification(kControllerDidConnectNotification, controller.get());
}

void GameController::Disconnect(const std::shared_ptr<GameController>& controller)
{
    const auto at = std::find(s_Controllers.begin(), s_Controllers.end(), controller);
    if (at == s_Controllers.end())
        return;
    // The observers may still look at the controller: it lives until they are done.
    const std::shared_ptr<GameController> keep = *at;
    // Removed before the post, so observers see the list without it.
    s_Controllers.erase(at);
    PostControllerNotification(kControllerDidDisconnectNotification, keep.get());
}

void GameController::DisconnectAll()
{
    // Disconnects from the last controller back. Each call gets its own pointer, since a reference
    // into the list would not survive the erase.
    while (!s_Controllers.empty())
        Disconnect(std::shared_ptr<GameController>(s_Controllers.back()));
}

const FrameworkClass* GameControllerClassNamed(const std::string& name)
{
    static const FrameworkClass s_ControllerClass("GCController");
    return name == s_ControllerClass.className() ? &s_ControllerClass : nullptr;
}
} // namespace ios
