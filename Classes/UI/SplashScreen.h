#pragma once
// The launch picture shown between launch and the first game frame, so that the hand-over from the
// system's launch screen looks seamless, with an optional spinning activity indicator on top. The picture
// comes from the launch storyboard when the bundle has one, else from the launch interface file of the
// device kind, else from the best matching launch image.

#include "Classes/UI/ZorvaViewControllerBase+iOS.h"
#include "iOS/Image.h"

#include <memory>
#include <string>
#include <vector>

namespace ios
{
class Window;
}

// Portrait, portrait upside down, landscape left, landscape right, in the engine's naming.
struct OrientationMask
{
    bool portrait = false;
    bool portraitUpsideDown = false;
    bool landscapeLeft = false;
    bool landscapeRight = false;
};

class SplashScreen : public ios::ImageView
{
public:
    explicit SplashScreen(const ios::Rect& frame) : ios::ImageView(frame) {}
    ~SplashScreen() override;
    static SplashScreen* Instance();

    void layoutSubviews() override;
    void FreeSubviews();
    void updateOrientation(int32_t orientation, const OrientationMask& mask);
    ios::ImageView* imageView() const { return m_ImageView.get(); }
    ios::View* xibView() const { return m_XibView.get(); }

private:
    std::unique_ptr<ios::ImageView> m_ImageView;
    std::unique_ptr<ios::View> m_XibView;
};

class SplashScreenController : public ZorvaViewControllerBase
{
public:
    // The current splash controller: this class, or a launch storyboard's initial controller.
    static ios::ViewController* Instance();

    void create(ios::Window* window);
    bool shouldAutorotate() const override { return true; }
    unsigned supportedInterfaceOrientations() const override;
    void viewWillTransitionToSize(double width, double height, ios::TransitionCoordinator* coordinator) override;
    const OrientationMask& supportedOrientations() const { return m_SupportedOrientations; }

private:
    OrientationMask m_SupportedOrientations;
};

// The launch image names to try, best first.
std::vector<std::string> LaunchImageNames(int idiom, const OrientationMask& mask, double width, double height,
                                          int32_t orientation, double scale);

void ShowSplashScreen(ios::Window* window);
void HideSplashScreen();

class ActivityIndicator : public ios::ActivityIndicatorView
{
public:
    using ios::ActivityIndicatorView::ActivityIndicatorView;
    static ActivityIndicator* Instance();
    void show(ios::View* parent);
    void layoutSubviews() override;

private:
    ios::View* m_Parent = nullptr;
};

// Nothing for a negative style or while an indicator shows.
void ShowActivityIndicator(ios::View* parent, int style);
void HideActivityIndicator();
