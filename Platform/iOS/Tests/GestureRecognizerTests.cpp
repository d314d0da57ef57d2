// Gesture recognisers hear a view's touches before the view, from the views it is inside as well; a tap is a
// touch that goes down and up again. A presented player view controller covers the window until dismissed.

#include "iOS/AVKit.h"
#include "iOS/Fingers.h"
#include "iOS/GestureRecognizer.h"
#include "iOS/View.h"
#include "iOS/ViewController.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace ios;

// Counts the touchesBegan calls, which shows whether a touch still reaches the view when a
// recogniser is listening too.
class CountingView : public View
{
public:
    using View::View;
    void touchesBegan(const TouchSet&, const Event&) override { ++began; }
    int began = 0;
};

// Turns down every touch offered to a recogniser that has this as its delegate.
struct Refusing : GestureRecognizerDelegate
{
    bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, Touch&) override { return false; }
};

TEST(GestureRecognizers, ATapOnAnInnerViewReachesTheOuterViewsRecogniserOnceTheFingerLifts)
{
    Window window(Rect{0.0, 0.0, 200.0, 100.0});
    // Covers the whole window, so the touch lands on this view while the recogniser sits on the
    // window around it.
    CountingView inner(Rect{0.0, 0.0, 200.0, 100.0});
    window.addSubview(&inner);
    window.makeKeyAndVisible();
    std::vector<GestureRecognizerState> seen;
    // The state is noted inside the callback because it holds kGestureRecognizerStateEnded only
    // for that moment; by the time Up returns it is back to possible.
    TapGestureRecognizer tap([&seen](GestureRecognizer& recognizer) { seen.push_back(recognizer.state()); });
    window.addGestureRecognizer(&tap);
    EXPECT_EQ(&window, tap.view());

    ASSERT_TRUE(Fingers::Down(1, Point{50.0, 50.0}, 0.0));
    EXPECT_TRUE(seen.empty()) << "not yet a tap";
    EXPECT_EQ(1, inner.began) << "the view still hears the touch";
    ASSERT_TRUE(Fingers::Up(1, kTouchPhaseEnded, 0.1));
    EXPECT_EQ((std::vector<GestureRecognizerState>{kGestureRecognizerStateEnded}), seen);
    EXPECT_EQ(kGestureRecognizerStatePossible, tap.state()) << "ready for the next tap";

    Refusing refusing;
    tap.setDelegate(&refusing);
    ASSERT_TRUE(Fingers::Down(1, Point{50.0, 50.0}, 0.2));
    ASSERT_TRUE(Fingers::Up(1, kTouchPhaseEnded, 0.3));
    EXPECT_EQ(1u, seen.size()) << "a delegate kept the touches from it";

    // The recogniser and the inner view are declared after the window and so are destroyed before
    // it. Both are detached first, so that the window does not keep them.
    window.removeGestureRecognizer(&tap);
    EXPECT_EQ(nullptr, tap.view());
    inner.removeFromSuperview();
}

TEST(GestureRecognizers, APresentedPlayerControllerCoversTheWindowUntilDismissed)
{
    Window window(Rect{0.0, 0.0, 320.0, 180.0});
    View rootView(Rect{0.0, 0.0, 320.0, 180.0});
    ViewController root;
    root.setView(&rootView);
    window.setRootViewController(&root);
    window.makeKeyAndVisible();

    // Declared outside the block below so that it outlives the player that points to it. It
    // records which controller was dismissed and supplies no animation of its own.
    struct Delegate : ViewControllerTransitioningDelegate
    {
        ViewController* asked = nullptr;
        void* animationControllerForDismissedController(ViewController* dismissed) override
        {
            asked = dismissed;
            return nullptr;
        }
    } delegate;
    {
        AVPlayerViewController player;
        player.setTransitioningDelegate(&delegate);
        player.userDismiss();
        EXPECT_EQ(nullptr, delegate.asked) << "not presented: nothing to dismiss";

        root.presentViewController(&player);
        EXPECT_EQ(&root, player.presentingViewController());
        // The point lies inside the root view as well, so hitting the player's view shows that it
        // is on top.
        EXPECT_EQ(player.view(), window.hitTest(Point{10.0, 10.0}));
        EXPECT_EQ(320.0, player.view()->bounds().width);
        // Dismissal has to undo both links, presented and presenting, and uncover the window
        // again.
        player.userDismiss();
        EXPECT_EQ(&player, delegate.asked);
        EXPECT_EQ(nullptr, root.presentedViewController());
        EXPECT_EQ(nullptr, player.presentingViewController());
        EXPECT_NE(player.view(), window.hitTest(Point{10.0, 10.0}));

        // Presented once more and left up, so that the end of the block destroys the player while
        // root still presents it.
        root.presentViewController(&player);
    }
    EXPECT_EQ(nullptr, root.presentedViewController()) << "a controller that goes ends its presentation";
    // The root controller is destroyed before the window, so the window lets go of it here.
    window.setRootViewController(nullptr);
}
} // namespace
