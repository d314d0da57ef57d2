#pragma once
// The engine's start-up splash while a display plug-in drives the headset: the headset splash with the display
// path's settings (clear background, no fade, no device of its own to show the image).

#include "Modules/VR/VRSplashScreen.h"

class XRSplashScreen : public VRSplashScreen
{
public:
    XRSplashScreen();

    // True while the splash goes on.
    bool Update() { return VRSplashScreen::Update(nullptr); }
};
