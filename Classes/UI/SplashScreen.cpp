/*
 * Shows the launch screen in the app's own window until HideSplashScreen(), and runs the activity
 * indicator. ShowSplashScreen() uses the launch storyboard when the bundle has one; otherwise
 * create() reads the allowed orientations, decides whether the splash follows rotation, and fills
 * it from a nib or a launch image. Later size transitions either refresh a rotating splash or turn
 * a fixed one back to its chosen orientation. The file-level pointers own the splash, controller
 * and indicator, so the Instance() functions return null before showing and after hiding.
 */
#include "Classes/UI/SplashScreen.h"

#include "Classes/UI/OrientationSupport.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Classes/ZorvaAppController.h"
#include "PlatformDependent/iPhonePlayer/DisplayList.h"
#include "iOS/Bundle.h"
#include "iOS/Device.h"
#include "iOS/Screen.h"
#include "iOS/View.h"

#include <cstdio>

namespace
{
std::unique_ptr<SplashScreen> s_Splash;
std::unique_ptr<ios::ViewController> s_Controller;
std::unique_ptr<ActivityIndicator> s_Indicator;
// True when the splash follows the interface; false when OrientView() holds it at
// s_SplashOrientation.
bool s_RotatingSplash = false;
// Set when Info.plist names this idiom's launch interface; updateOrientation() needs both this and
// the nib itself before it skips the launch images.
bool s_XibInUse = false;
int32_t s_SplashOrientation = 1;

bool HasLaunchStoryboard()
{
    return !ios::Bundle::Main().pathForResource("LaunchScreen", "storyboardc").empty();
}

int Idiom()
{
    return ios::GetDeviceFacts().userInterfaceIdiom;
}

const char* LaunchInterfaceName(int idiom)
{
    return idiom == 1 ? "LaunchScreen-iPad" : "LaunchScreen-iPhone";
}

// Formats with fewer than three %s ignore the spare arguments; names are cut at 127 characters.
std::string Format(const char* format, const char* a, const char* b = "", const char* c = "")
{
    char name[128];
    std::snprintf(name, sizeof(name), format, a, b, c);
    return name;
}
} // namespace

std::vector<std::string> LaunchImageNames(int idiom, const OrientationMask& mask, double width, double height,
                                          int32_t orientation, double scale)
{
    const bool anyPortrait = mask.portrait || mask.portraitUpsideDown;
    const bool anyLandscape = mask.landscapeLeft || mask.landscapeRight;
    // The requested orientation counts only if the mask allows it. Orientation 3 in a
    // portrait-only app stays "-Portrait", while orientation 1 in a landscape-only app becomes
    // "-Landscape".
    const char* suffix = "-Portrait";
    if ((orientation == 1 || orientation == 2) && anyPortrait)
        suffix = "-Portrait";
    else if (((orientation == 3 || orientation == 4) && anyLandscape) || !anyPortrait)
        suffix = "-Landscape";
    // Order is priority, from the most specific name to plain "LaunchImage". A 414x736 portrait
    // phone at scale 3 gets "LaunchImage-800-Portrait-736h@3x", "LaunchImage~736h",
    // "LaunchImage@2x", "LaunchImage".
    std::vector<std::string> names;
    if (idiom == 1)
    {
        names.push_back(Format("LaunchImage%s%s%s~ipad", "-700", suffix, scale > 1.0 ? "@2x" : ""));
        names.push_back("LaunchImage");
        return names;
    }
    // Either side may match, so the result does not depend on whether the bounds are given upright
    // or sideways.
    const auto sized = [&](double value) { return width == value || height == value; };
    if (sized(568))
    {
        names.push_back("LaunchImage-700-568h@2x");
        names.push_back("LaunchImage~568h");
    }
    else if (sized(667))
    {
        if (scale < 2.0)
            names.push_back("LaunchImage-800-667h");
        names.push_back("LaunchImage-800-667h@2x");
        names.push_back("LaunchImage~667h");
    }
    else if (sized(736))
    {
        if (scale < 3.0)
            names.push_back(Format("LaunchImage-800%s-736h", suffix));
        names.push_back(Format("LaunchImage-800%s-736h@3x", suffix));
        names.push_back("LaunchImage~736h");
    }
    else if (sized(812))
    {
        if (scale < 3.0)
            names.push_back(Format("LaunchImage-1100%s-2436h", suffix));
        names.push_back(Format("LaunchImage-1100%s-2436h@3x", suffix));
    }
    if (scale > 1.0)
        names.push_back("LaunchImage@2x");
    names.push_back("LaunchImage");
    return names;
}

SplashScreen::~SplashScreen()
{
    FreeSubviews();
}

SplashScreen* SplashScreen::Instance()
{
    return s_Splash.get();
}

void SplashScreen::layoutSubviews()
{
    ios::View* content = m_XibView != nullptr ? m_XibView.get() : m_ImageView.get();
    if (content == nullptr)
        return;
    const ios::Rect b = bounds();
    // Bounds and center are set separately so the content fills the splash whatever its size:
    // 667x375 puts the center at (333.5, 187.5).
    content->setBounds(ios::Rect{0.0, 0.0, b.width, b.height});
    content->setCenter(ios::Point{b.width / 2.0, b.height / 2.0});
}

void SplashScreen::FreeSubviews()
{
    // HideSplashScreen() calls this before the destructor does; the second reset finds empty
    // pointers and does nothing.
    m_ImageView.reset();
    m_XibView.reset();
}

void SplashScreen::updateOrientation(int32_t orientation, const OrientationMask& mask)
{
    const double scale = ZorvaScreenScale(ios::Screen::mainScreen());
    const ios::Rect b = bounds();
    // The pixel size is reported ahead of every early return, so the engine hears of it whichever
    // kind of content is used: 375x667 at scale 2 is reported as 750x1334.
    ZorvaReportViewSize(static_cast<uint32_t>(b.width * scale), static_cast<uint32_t>(b.height * scale), orientation);
    if (HasLaunchStoryboard())
        return;
    ios::Bundle& bundle = ios::Bundle::Main();
    const int idiom = Idiom();
    if (!bundle.pathForResource(LaunchInterfaceName(idiom), "nib").empty() && s_XibInUse)
    {
        // The nib is loaded once; later orientation changes keep the same view and leave its size
        // to layoutSubviews().
        if (m_XibView == nullptr)
        {
            m_XibView = bundle.loadNibNamed(LaunchInterfaceName(idiom));
            addSubview(m_XibView.get());
        }
        return;
    }
    const ios::Screen* screen = ios::Screen::mainScreen();
    const std::vector<std::string> names =
        LaunchImageNames(idiom, mask, screen->bounds().width, screen->bounds().height, orientation, screen->scale());
    std::shared_ptr<ios::Image> image;
    for (const std::string& name : names)
        if ((image = ios::Image::imageNamed(name)) != nullptr)
            break;
    // Loose png files are tried only after every name has failed in the first loop, so a general
    // name found by imageNamed() beats a more specific one that exists just as a file.
    for (size_t i = 0; image == nullptr && i < names.size(); ++i)
    {
        image = ios::Image::imageNamed(names[i]);
        if (image == nullptr)
        {
            const std::string path = bundle.pathForResource(names[i], "png");
            if (!path.empty())
                image = ios::Image::imageWithContentsOfFile(path);
        }
    }
    // With no image found, a picture set by an earlier call stays in place.
    if (image == nullptr)
        return;
    if (m_ImageView == nullptr)
    {
        m_ImageView = std::make_unique<ios::ImageView>(image);
        addSubview(m_ImageView.get());
    }
    else
        m_ImageView->setImage(image);
}

ios::ViewController* SplashScreenController::Instance()
{
    return s_Controller.get();
}

void SplashScreenController::create(ios::Window* window)
{
    // A reference to the member, so the narrowing further down also changes what
    // supportedInterfaceOrientations() reports.
    OrientationMask& mask = m_SupportedOrientations;
    mask = OrientationMask();
    if (const ios::PropertyValue* list =
            ios::Bundle::Main().objectForInfoDictionaryKey("UISupportedInterfaceOrientations"))
    {
        for (const ios::PropertyValue& entry : list->array)
        {
            mask.portrait |= entry.text == "UIInterfaceOrientationPortrait";
            mask.portraitUpsideDown |= entry.text == "UIInterfaceOrientationPortraitUpsideDown";
            // The landscape names are crossed on purpose of numbering: the landscapeLeft field
            // stands for interface orientation 3, landscape right, and
            // supportedInterfaceOrientations() gives it 8 = 1 << 3 to match.
            mask.landscapeLeft |= entry.text == "UIInterfaceOrientationLandscapeRight";
            mask.landscapeRight |= entry.text == "UIInterfaceOrientationLandscapeLeft";
        }
    }
    const int idiom = Idiom();
    const ios::Screen* screen = ios::Screen::mainScreen();
    const ios::ScreenSize size = screen->bounds();
    // The conditional covers the whole || chain: a 736-point side or a non-zero idiom rotates at
    // once, and other devices only from system version 11.0.
    s_RotatingSplash = size.width == 736 || size.height == 736 || idiom != 0 ? true : ZorvaOSVersionAtLeast11_0();
    s_XibInUse = false;
    s_SplashOrientation = 1;
    const ios::PropertyValue* storyboard = ios::Bundle::Main().objectForInfoDictionaryKey("UILaunchStoryboardName");
    if (storyboard != nullptr && storyboard->text == LaunchInterfaceName(idiom))
    {
        s_XibInUse = true;
        if (!mask.portrait && !mask.portraitUpsideDown)
            s_SplashOrientation = 3;
    }
    s_Splash = std::make_unique<SplashScreen>(ios::Rect{0.0, 0.0, size.width, size.height});
    s_Splash->setContentScaleFactor(screen->scale());
    if (s_RotatingSplash)
    {
        s_Splash->setAutoresizingMask(ios::kAutoresizingFlexibleWidth | ios::kAutoresizingFlexibleHeight);
        // A fixed splash that allows portrait gives up both landscapes, so the interface is not
        // offered a turn the splash would not follow.
        s_Splash->setAutoresizesSubviews(true);
    }
    else if (mask.portrait || mask.portraitUpsideDown)
        mask.landscapeLeft = mask.landscapeRight = false;
    // Only landscape-only masks get here, since portrait cleared landscapeRight above. With both
    // landscapes allowed, orientation 3 stays and landscapeRight is dropped; with landscapeRight
    // alone, the splash uses 4.
    if (!s_RotatingSplash && s_XibInUse && mask.landscapeRight)
    {
        if (mask.landscapeLeft)
            mask.landscapeRight = false;
        else
            s_SplashOrientation = 4;
    }
    window->setRootViewController(this);
    setView(s_Splash.get());
    window->addSubview(s_Splash.get());
    window->bringSubviewToFront(s_Splash.get());
    // Read after the view has joined the window, because the orientation comes from that window's
    // screen; before that it would come from the main screen.
    const int32_t orientation = ViewControllerOrientation(this);
    s_Splash->updateOrientation(orientation, mask);
    int32_t target = s_RotatingSplash ? orientation : s_SplashOrientation;
    // LaunchImageNames() gives the 568 and 667 sizes no orientation suffix, so the same picture
    // serves every orientation and is shown as portrait.
    if (idiom == 0 && s_RotatingSplash && !s_XibInUse &&
        (size.width == 568 || size.height == 568 || size.width == 667 || size.height == 667))
        target = 1;
    OrientView(this, s_Splash.get(), target);
}

unsigned SplashScreenController::supportedInterfaceOrientations() const
{
    const OrientationMask& m = m_SupportedOrientations;
    return (m.portrait ? 2u : 0u) | (m.portraitUpsideDown ? 4u : 0u) | (m.landscapeLeft ? 8u : 0u) |
           (m.landscapeRight ? 16u : 0u);
}

void SplashScreenController::viewWillTransitionToSize(double width, double height,
                                                      ios::TransitionCoordinator* coordinator)
{
    const int32_t to = OrientationAfterTransition(this, coordinator);
    if (s_RotatingSplash && s_Splash != nullptr)
        s_Splash->updateOrientation(to, m_SupportedOrientations);
    // The block is passed as the completion, so OrientView() reads the orientation after the turn.
    // The splash is checked again there because it may have been hidden meanwhile.
    if (coordinator != nullptr)
        coordinator->animateAlongsideTransition(nullptr,
                                                [this]
                                                {
                                                    if (!s_RotatingSplash && s_Splash != nullptr)
                                                        OrientView(this, s_Splash.get(), s_SplashOrientation);
                                                });
    ZorvaViewControllerBase::viewWillTransitionToSize(width, height, coordinator);
}

void ShowSplashScreen(ios::Window* window)
{
    if (HasLaunchStoryboard())
    {
        // No SplashScreen is made on this path, so SplashScreen::Instance() stays null.
        s_Controller = ios::Bundle::Main().instantiateInitialViewController("LaunchScreen");
        window->setRootViewController(s_Controller.get());
    }
    else
    {
        auto controller = std::make_unique<SplashScreenController>();
        SplashScreenController* splash = controller.get();
        // Ownership moves to s_Controller before create() hands the controller to the window; the
        // raw pointer stays valid because the object itself does not move.
        s_Controller = std::move(controller);
        splash->create(window);
    }
    window->makeKeyAndVisible();
}

void HideSplashScreen()
{
    if (s_Splash != nullptr)
    {
        // The splash leaves its superview before being destroyed, so the window is not left
        // holding it. A second call finds null pointers and changes nothing.
        s_Splash->removeFromSuperview();
        s_Splash->FreeSubviews();
    }
    s_Splash.reset();
    s_Controller.reset();
}

ActivityIndicator* ActivityIndicator::Instance()
{
    return s_Indicator.get();
}

void ActivityIndicator::show(ios::View* parent)
{
    m_Parent = parent;
    if (parent != nullptr)
        parent->addSubview(this);
    startAnimating();
}

void ActivityIndicator::layoutSubviews()
{
    // Centers on the parent's bounds at each layout, so the indicator follows the parent's size.
    if (m_Parent != nullptr)
        setCenter(ios::Point{m_Parent->bounds().width / 2.0, m_Parent->bounds().height / 2.0});
}

void ShowActivityIndicator(ios::View* parent, int style)
{
    // Without a splash view (a launch storyboard) there is nothing to spin over.
    if (style < 0 || s_Indicator != nullptr || parent == nullptr)
        return;
    // An indicator already showing keeps its style and parent, because the check above ignores
    // further calls until HideActivityIndicator().
    s_Indicator = std::make_unique<ActivityIndicator>(style);
    s_Indicator->setContentScaleFactor(ios::Screen::mainScreen()->scale());
    s_Indicator->show(parent);
}

void HideActivityIndicator()
{
    if (s_Indicator == nullptr)
        return;
    // Stopped and detached first, since the parent still lists the view until
    // removeFromSuperview(); the reset then allows a new one to be shown.
    s_Indicator->stopAnimating();
    s_Indicator->removeFromSuperview();
    s_Indicator.reset();
}
