/*
 * Supplies the base splash with default settings whose background is overridden to black with zero
 * alpha.
 */
#include "Modules/XR/Subsystems/Display/XRSplashScreen.h"

namespace
{
VRSplashSettings DisplaySplashSettings()
{
    VRSplashSettings settings;
    settings.backgroundColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    return settings;
}
} // namespace

XRSplashScreen::XRSplashScreen() : VRSplashScreen(DisplaySplashSettings(), nullptr) {}
