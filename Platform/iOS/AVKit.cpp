/*
 * Shows a player's video full screen over a presenting controller and, while a host window is
 * open, copies its frames into that window. Presentation puts the controller's own view on the
 * presenter's root view and starts a main run loop timer. Each tick attaches one video output to
 * the player's current item, asks it for a new frame, composes a window-sized image and presents
 * it. Dismissal and destruction both stop the timer and detach the output. Orientation and status
 * bar answers come from replaceable functions shared by all controllers.
 */
#include "Platform/iOS/AVKit.h"

#include "Platform/iOS/AVFoundation.h"
#include "Platform/iOS/HostWindow.h"
#include "Platform/iOS/RunLoop.h"
#include "Platform/iOS/View.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ios
{
const char* const AVLayerVideoGravityResize = "AVLayerVideoGravityResize";
const char* const AVLayerVideoGravityResizeAspect = "AVLayerVideoGravityResizeAspect";
const char* const AVLayerVideoGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";

namespace
{
// Shared by every controller; while empty, the base class answers, so replacing with an empty
// function restores that.
AVPlayerViewController::OrientationsMethod s_Orientations;
AVPlayerViewController::StatusBarMethod s_StatusBar;
constexpr double kRefreshSeconds = 1.0 / 60.0;

uint8_t Channel(float value)
{
    // Clamps before scaling, so out-of-range colours cannot wrap in the byte: 1.5 gives 255, and
    // 0.5 gives 127.5, rounded to 128.
    return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// A w x h window image (bottom-up RGBA, as HostWindow takes it): the background, the frame placed by the
// gravity on it (nearest texel; aspect fill crops).
std::vector<uint8_t> ComposeWindowImage(const CVPixelBuffer& frame, const std::string& gravity,
                                        const float background[4], int width, int height)
{
    std::vector<uint8_t> image(size_t(width) * size_t(height) * 4);
    const uint8_t fill[4] = {Channel(background[0]), Channel(background[1]), Channel(background[2]),
                             Channel(background[3])};
    for (size_t at = 0; at < image.size(); at += 4)
        std::copy(fill, fill + 4, image.begin() + long(at));
    // Frame sides must be non-zero, which DrawWindowFrame checks. For a 200x100 frame in a 400x400
    // window the scales are 2 and 4: plain resize keeps both, aspect fill takes 4 for both, and
    // any other gravity takes 2.
    double scaleX = double(width) / frame.width, scaleY = double(height) / frame.height;
    if (gravity != AVLayerVideoGravityResize)
        scaleX = scaleY = gravity == AVLayerVideoGravityResizeAspectFill ? std::max(scaleX, scaleY)
                                                                          : std::min(scaleX, scaleY);
    // Centres the scaled frame. In that example aspect fit gives top 100, leaving bars of
    // background, while aspect fill gives left -200, cropping both sides.
    const double left = (width - frame.width * scaleX) / 2.0, top = (height - frame.height * scaleY) / 2.0;
    for (int y = 0; y < height; ++y)
    {
        // Samples at the pixel's centre. With aspect fit above, y = 100 gives row 0 and y = 99
        // gives -1, which keeps the background; floor matters, as a plain cast would turn -0.25
        // into 0.
        const int64_t sy = int64_t(std::floor((y + 0.5 - top) / scaleY));
        if (sy < 0 || sy >= int64_t(frame.height))
            continue;
        const uint8_t* row = frame.pixels.data() + frame.bytesPerRow * size_t(sy);
        // Rows are counted from the top here but stored bottom-up, so y = 0 lands in the last row.
        uint8_t* to = image.data() + size_t(height - 1 - y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x)
        {
            const int64_t sx = int64_t(std::floor((x + 0.5 - left) / scaleX));
            if (sx < 0 || sx >= int64_t(frame.width))
                continue;
            const uint8_t* bgra = row + size_t(sx) * 4;
            uint8_t* rgba = to + size_t(x) * 4;
            // Swaps blue and red, and makes the pixel opaque whatever alpha the frame holds.
            rgba[0] = bgra[2];
            rgba[1] = bgra[1];
            rgba[2] = bgra[0];
            rgba[3] = 255;
        }
    }
    return image;
}
} // namespace

AVPlayerViewController::AVPlayerViewController() : m_OwnView(new View(Rect{}))
{
    setView(m_OwnView.get());
}

AVPlayerViewController::~AVPlayerViewController()
{
    // The timer's callback captures this, so it must be cancelled before the object goes.
    StopWindowFrames();
    if (presentingViewController() != nullptr)
        presentingViewController()->dismissViewController();
    // The base was handed a raw pointer, so it is cleared before m_OwnView is destroyed.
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
    StartWindowFrames();
}

void AVPlayerViewController::didDismiss()
{
    StopWindowFrames();
    m_OwnView->removeFromSuperview();
    disappear();
}

void AVPlayerViewController::StartWindowFrames()
{
    // A timer id of 0 means none is running, so a repeated start keeps the existing timer and
    // output.
    if (!HostWindow::IsOpen() || m_WindowTimer != 0)
        return;
    m_WindowFrames = 0;
    m_WindowOutput = AVPlayerItemVideoOutput::Create(AVPlayerItemVideoOutput::Attributes{kCVPixelFormatType_32BGRA});
    m_WindowTimer = RunLoop::Main().AddTimer(0.0, kRefreshSeconds, [this] { DrawWindowFrame(); });
}

void AVPlayerViewController::StopWindowFrames()
{
    if (m_WindowTimer != 0)
        RunLoop::Main().CancelTimer(m_WindowTimer);
    m_WindowTimer = 0;
    // Detaching needs the output, so both pointers are cleared afterwards; a second call then
    // finds nothing to do.
    if (m_WindowItem != nullptr)
        m_WindowItem->RemoveOutput(m_WindowOutput);
    m_WindowItem = nullptr;
    m_WindowOutput = nullptr;
}

void AVPlayerViewController::DrawWindowFrame()
{
    const std::shared_ptr<AVPlayer>& shown = player();
    std::shared_ptr<AVPlayerItem> item = shown != nullptr ? shown->GetCurrentItem() : nullptr;
    // Runs before the window check, so the old item loses the output even when there is no new
    // item or the window has closed.
    if (item != m_WindowItem)
    {
        // The player moved on to another item: the output follows it.
        if (m_WindowItem != nullptr)
            m_WindowItem->RemoveOutput(m_WindowOutput);
        m_WindowItem = item;
        if (item != nullptr)
            item->AddOutput(m_WindowOutput);
    }
    if (item == nullptr || !HostWindow::IsOpen())
        return;
    const CMTime now = item->GetCurrentTime();
    if (!m_WindowOutput->HasNewPixelBufferForItemTime(now))
        return;
    const CVPixelBufferRef frame = m_WindowOutput->CopyPixelBufferForItemTime(now, nullptr);
    int width = 0, height = 0;
    HostWindow::GetSize(width, height);
    if (frame == nullptr || frame->width == 0 || frame->height == 0 || width <= 0 || height <= 0)
        return;
    const std::vector<uint8_t> image =
        ComposeWindowImage(*frame, videoGravity(), m_OwnView->layer().backgroundColor, width, height);
    HostWindow::Present(image.data(), width, height);
    ++m_WindowFrames;
}

void AVPlayerViewController::userDismiss()
{
    if (presentingViewController() == nullptr)
        return;
    if (m_TransitioningDelegate != nullptr)
        m_TransitioningDelegate->animationControllerForDismissedController(this);
    // Asked again because the delegate call may already have dismissed the controller, leaving no
    // presenter to call.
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
