/*
 * Keeps the list of screens, whose front element is the main screen, and announces the others as
 * they come and go. ScreenList creates a default main screen on first use, so mainScreen has a
 * front element to return. The list owns the screens and callers get raw pointers, valid until
 * Disconnect or ResetScreens destroys the object.
 */
#include "Platform/iOS/Screen.h"

#include "Platform/iOS/NotificationCenter.h"
#include "Platform/iOS/ViewController.h"

#include <algorithm>

namespace ios
{
const char* const kScreenDidConnectNotification = "UIScreenDidConnectNotification";
const char* const kScreenDidDisconnectNotification = "UIScreenDidDisconnectNotification";

namespace
{
std::vector<std::unique_ptr<Screen>>& ScreenList()
{
    static std::vector<std::unique_ptr<Screen>> s_Screens;
    if (s_Screens.empty())
        s_Screens.push_back(std::make_unique<Screen>(ScreenShape()));
    return s_Screens;
}

void PostScreenNotification(const char* name, Screen* screen)
{
    Notification notification;
    notification.name = name;
    notification.object = screen;
    NotificationCenter::Default().Post(notification);
}
} // namespace

Screen::Screen(const ScreenShape& shape) : m_Shape(shape)
{
    m_CurrentMode = preferredMode();
}

ScreenSize Screen::bounds() const
{
    // Only the main screen rotates; another screen is treated as orientation 1 and keeps its
    // portrait size.
    const int orientation = this == mainScreen() ? GetInterfaceOrientation() : 1;
    if (orientation == 3 || orientation == 4)
        return {m_Shape.heightPoints, m_Shape.widthPoints};
    return {m_Shape.widthPoints, m_Shape.heightPoints};
}

void Screen::originInFixedCoordinateSpace(double& x, double& y) const
{
    const int orientation = this == mainScreen() ? GetInterfaceOrientation() : 1;
    // For 375 x 667 points, orientation 2 gives (375, 667), 3 gives (375, 0), 4 gives (0, 667) and
    // 1 gives (0, 0).
    x = orientation == 2 || orientation == 3 ? m_Shape.widthPoints : 0.0;
    y = orientation == 2 || orientation == 4 ? m_Shape.heightPoints : 0.0;
}

Screen* Screen::mainScreen()
{
    return ScreenList().front().get();
}

std::vector<Screen*> Screen::screens()
{
    std::vector<Screen*> screens;
    for (const std::unique_ptr<Screen>& screen : ScreenList())
        screens.push_back(screen.get());
    return screens;
}

Screen* Screen::Connect(const ScreenShape& shape)
{
    ScreenList().push_back(std::make_unique<Screen>(shape));
    Screen* screen = ScreenList().back().get();
    PostScreenNotification(kScreenDidConnectNotification, screen);
    return screen;
}

void Screen::Disconnect(Screen* screen)
{
    auto& list = ScreenList();
    // The search starts after the front element, so passing the main screen finds nothing.
    auto it = std::find_if(list.begin() + 1, list.end(), [screen](const auto& s) { return s.get() == screen; });
    if (it == list.end())
        return; // the main screen never leaves
    PostScreenNotification(kScreenDidDisconnectNotification, screen);
    // Searched again because an observer may have connected a screen, and the growing vector would
    // invalidate the first iterator.
    list.erase(std::find_if(list.begin() + 1, list.end(), [screen](const auto& s) { return s.get() == screen; }));
}

void Screen::ResetScreens(const ScreenShape& main)
{
    auto& list = ScreenList();
    // Destroys the old screens without posting a disconnection; pointers to them must not be used
    // afterwards.
    list.clear();
    list.push_back(std::make_unique<Screen>(main));
}
} // namespace ios
