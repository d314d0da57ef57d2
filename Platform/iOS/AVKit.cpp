#include "Platform/iOS/AVKit.h"

#include "Platform/iOS/View.h"

namespace ios
{
const char* const AVLayerVideoGravityResize = "AVLayerVideoGravityResize";
const char* const AVLayerVideoGravityResizeAspect = "AVLayerVideoGravityResizeAspect";
const char* const AVLayerVideoGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";

namespace
{
AVPlayerViewController::OrientationsMethod s_Orientations;
AVPlayerViewController::StatusBarMethod s_StatusBar;
} // namespace

AVPlayerViewController::AVPlayerViewController() : m_OwnView(new View(Rect{}))
{
    setView(m_OwnView.get());
}

AVPlayerViewController::~AVPlayerViewController()
{
    if (presentingViewController() != nullptr)
        presentingViewController()->dismissViewController();
    setView(nullptr);
}

unsigned AVPlayerViewController::supportedInterfaceOrientations() const
{
    return s_Orientations ? s_Orientations(*this) : ViewController::supportedInterfaceOrientations();
}

bool AVPlayerViewController::prefersStatusBarHidden() const
{
    return s_StatusBar ? s_StatusBar(*this) : ViewController::prefersStatusBarHidden();
}

void AVPlayerViewController::didPresentOver(ViewController* presenter)
{
    View* top = presenter->view();
    while (top != nullptr && top->superview() != nullptr)
        top = top->superview();
    if (top == nullptr)
        return;
    m_OwnView->setBounds(Rect{0.0, 0.0, top->bounds().width, top->bounds().height});
    m_OwnView->setCenter(Point{top->bounds().width / 2.0, top->bounds().height / 2.0});
    top->addSubview(m_OwnView.get());
    appear();
}

void AVPlayerViewController::didDismiss()
{
    m_OwnView->removeFromSuperview();
    disappear();
}

void AVPlayerViewController::userDismiss()
{
    if (presentingViewController() == nullptr)
        return;
    if (m_TransitioningDelegate != nullptr)
        m_TransitioningDelegate->animationControllerForDismissedController(this);
    if (presentingViewController() != nullptr)
        presentingViewController()->dismissViewController();
}

void AVPlayerViewController::ReplaceSupportedInterfaceOrientations(OrientationsMethod method)
{
    s_Orientations = std::move(method);
}

void AVPlayerViewController::ReplacePrefersStatusBarHidden(StatusBarMethod method)
{
    s_StatusBar = std::move(method);
}
} // namespace ios
