/*
 * Carries the platform's controller callbacks over to the engine's side. A rotation runs in two
 * halves: viewWillTransitionToSize prepares the keyboard and the application controller, and the
 * transition's completion block lays the view out again and closes both. The appearance and layout
 * callbacks run the platform's base first and post their notification second, so listeners act
 * after the base has done its part. The status bar answers come from one record shared by all
 * controllers and filled at first use.
 */
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/ZorvaViewControllerBase+iOS.h"

#include "Classes/AppDelegateListener.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/ZorvaAppController.h"
#include "PlatformDependent/iPhonePlayer/DisplayList.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/LogAssert.h"
#include "iOS/Bundle.h"
#include "iOS/View.h"

namespace
{
struct StatusBarSettings
{
    // The defaults describe a record not read yet; GetStatusBarSettings replaces both answers when
    // it fills it.
    bool read = false;
    bool hidden = true;
    int style = 0;
};
StatusBarSettings s_StatusBar;

const StatusBarSettings& GetStatusBarSettings()
{
    if (!s_StatusBar.read)
    {
        s_StatusBar.read = true;
        ios::Bundle& bundle = ios::Bundle::Main();
        const ios::PropertyValue* hidden = bundle.objectForInfoDictionaryKey("UIStatusBarHidden");
        // A missing key hides the bar. A boolean counts as it stands, an integer hides when it is
        // not zero, and any other kind is judged by its text, where only the exact spellings YES
        // and true hide: "yes" leaves the bar visible.
        s_StatusBar.hidden = hidden == nullptr || (hidden->kind == ios::PropertyValue::kBoolean ? hidden->boolean
                                                   : hidden->kind == ios::PropertyValue::kInteger
                                                       ? hidden->integer != 0
                                                       : hidden->text == "YES" || hidden->text == "true");
        const ios::PropertyValue* style = bundle.objectForInfoDictionaryKey("UIStatusBarStyle");
        // Only a string value can select the light style; a missing key or another kind gives 0.
        s_StatusBar.style = style != nullptr && style->kind == ios::PropertyValue::kString &&
                                    style->text == "UIStatusBarStyleLightContent"
                                ? 1
                                : 0;
    }
    return s_StatusBar;
}
} // namespace

void ZorvaForgetStatusBarSettings()
{
    // A fresh record has its read flag off, which sends the next question back to the property
    // list.
    s_StatusBar = StatusBarSettings();
}

bool ZorvaViewControllerBase::prefersStatusBarHidden() const
{
    return GetStatusBarSettings().hidden;
}

int ZorvaViewControllerBase::preferredStatusBarStyle() const
{
    return GetStatusBarSettings().style;
}

unsigned ZorvaViewControllerBase::preferredScreenEdgesDeferringSystemGestures() const
{
    // Top 1, left 2, bottom 4, right 8: the platform's edge bits, unchanged.
    return static_cast<unsigned>(ScreenManagerIPhone::GetDeferSystemGesturesMode());
}

bool ZorvaViewControllerBase::prefersHomeIndicatorAutoHidden() const
{
    return ScreenManagerIPhone::GetHideHomeButton();
}

// Tells the engine's side about a rotation only if the controller supports the target. Any other
// size change, such as one to an unsupported orientation, goes to the base alone.
void ZorvaViewControllerBase::viewWillTransitionToSize(double width, double height,
                                                       ios::TransitionCoordinator* coordinator)
{
    const int32_t from = ViewControllerOrientation(this);
    const int32_t to = OrientationAfterTransition(this, coordinator);
    const int32_t target = SanitizeOrientation(to);
    // The mask has one bit per orientation, at the position of its number: a target of 3 tests bit
    // 8, and a mask of 24 allows 3 and 4.
    if ((supportedInterfaceOrientations() & (1u << target)) != 0)
    {
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        // Animations stay on when there are no settings or the system's own rotation is in use,
        // and go off otherwise. The completion block turns them on again in either case.
        ios::View::setAnimationsEnabled(settings == nullptr || settings->useOSAutorotation);
        KeyboardDelegate::StartReorientation();
        if (ZorvaAppController* app = GetAppController())
            app->interfaceWillChangeOrientationTo(target);
        // Worked out before the transition and captured by value, because the controller's
        // orientation may have changed by the time the completion block runs.
        const int32_t sanitisedFrom = SanitizeOrientation(from);
        if (coordinator != nullptr)
            coordinator->animateAlongsideTransition(nullptr,
                                                    [this, sanitisedFrom]
                                                    {
                                                        // The layout requested here is what makes the view
                                                        // compare its size and report it anew.
                                                        if (view() != nullptr)
                                                            view()->setNeedsLayout();
                                                        if (ZorvaAppController* app = GetAppController())
                                                            app->interfaceDidChangeOrientationFrom(sanitisedFrom);
                                                        // The keyboard is finished after the application
                                                        // controller has heard of the change, mirroring the
                                                        // start, where the keyboard goes first.
                                                        KeyboardDelegate::FinishReorientation();
                                                        ios::View::setAnimationsEnabled(true);
                                                    });
    }
    ios::ViewController::viewWillTransitionToSize(width, height, coordinator);
}

void ZorvaViewControllerBase::viewWillLayoutSubviews()
{
    ios::ViewController::viewWillLayoutSubviews();
    ZorvaPostViewControllerNotification(kZorvaViewWillLayoutSubviews);
}

void ZorvaViewControllerBase::viewDidLayoutSubviews()
{
    ios::ViewController::viewDidLayoutSubviews();
    ZorvaPostViewControllerNotification(kZorvaViewDidLayoutSubviews);
}

void ZorvaViewControllerBase::viewWillAppear(bool animated)
{
    ios::ViewController::viewWillAppear(animated);
    ZorvaPostViewControllerNotification(kZorvaViewWillAppear);
}

void ZorvaViewControllerBase::viewDidAppear(bool animated)
{
    ios::ViewController::viewDidAppear(animated);
    ZorvaPostViewControllerNotification(kZorvaViewDidAppear);
}

void ZorvaViewControllerBase::viewWillDisappear(bool animated)
{
    ios::ViewController::viewWillDisappear(animated);
    ZorvaPostViewControllerNotification(kZorvaViewWillDisappear);
}

void ZorvaViewControllerBase::viewDidDisappear(bool animated)
{
    ios::ViewController::viewDidDisappear(animated);
    ZorvaPostViewControllerNotification(kZorvaViewDidDisappear);
}

unsigned ZorvaDefaultViewController::supportedInterfaceOrientations() const
{
    // This controller takes its mask from the allowed orientations, which fits only a player set
    // to rotate by itself; the locked controllers serve the fixed cases.
    AssertMsg(ZorvaIsAutorotationRequested(),
              "ZorvaDefaultViewController should be used only if zorva is set to autorotate");
    return DefaultOrientationMask();
}

template <int32_t Orientation> void ZorvaOrientationLockedViewController<Orientation>::viewWillAppear(bool animated)
{
    // The orientation is passed on before the base runs, because the base posts
    // kZorvaViewWillAppear and its listeners should find the application controller already
    // updated.
    if (ZorvaAppController* app = GetAppController())
        app->updateAppOrientation(Orientation);
    ZorvaViewControllerBase::viewWillAppear(animated);
}

// The body of viewWillAppear is defined in this source and not in the header, so users of the
// template link against these instantiations. Another orientation needs its own line here.
template class ZorvaOrientationLockedViewController<1>;
template class ZorvaOrientationLockedViewController<2>;
template class ZorvaOrientationLockedViewController<3>;
template class ZorvaOrientationLockedViewController<4>;
