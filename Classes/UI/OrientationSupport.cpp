/*
 * Works out which way a controller's screen is turned and builds the transforms that turn views
 * between orientations. The current orientation comes from the screen's origin in fixed
 * coordinates, and a transition's target from adding the coordinator's angle to it. OrientView()
 * joins both parts: it reads the controller's orientation, builds the turn to the wanted one and
 * resizes the view to match. No orientation is stored here.
 */
#include "Classes/UI/OrientationSupport.h"

#include "PlatformDependent/iPhonePlayer/DisplayList.h"
#include "Runtime/Utilities/LogAssert.h"
#include "iOS/Screen.h"
#include "iOS/View.h"
#include "iOS/ViewController.h"

#include <cmath>
#include <cstdio>

int32_t SanitizeOrientation(int32_t orientation)
{
    return orientation >= 0 && orientation <= 4 ? orientation : 1;
}

uint32_t DefaultOrientationMask()
{
    // Bit 0 stays clear because the loop starts at 1; with 1 and 3 enabled the mask is 2 | 8 = 10.
    uint32_t mask = 0;
    for (int32_t orientation = 1; orientation <= 4; ++orientation)
        if (ZorvaIsOrientationEnabled(orientation))
            mask |= 1u << orientation;
    return mask;
}

ios::AffineTransform TransformForOrientation(int32_t orientation)
{
    switch (orientation)
    {
    case 2:
        return ios::AffineTransform::Rotation(M_PI);
    case 3:
        return ios::AffineTransform::Rotation(M_PI / 2.0);
    case 4:
        return ios::AffineTransform::Rotation(-M_PI / 2.0);
    default:
        return ios::AffineTransform::Identity();
    }
}

ios::AffineTransform TransformBetweenOrientations(int32_t from, int32_t to)
{
    // Undoes the first turn, then applies the second: from 3 to 1 gives -pi/2.
    return TransformForOrientation(from).Inverted().Concat(TransformForOrientation(to));
}

int32_t ContentOrientationOfViewController(ios::ViewController* controller)
{
    ios::Window* window =
        controller != nullptr && controller->view() != nullptr ? controller->view()->window() : nullptr;
    const ios::Screen* screen =
        window != nullptr && window->screen() != nullptr ? window->screen() : ios::Screen::mainScreen();
    // The origin sits in a different corner of the fixed space for each orientation: (0, 0) is 1,
    // (0, h) is 4, (w, 0) is 3 and (w, h) is 2.
    double x = 0.0, y = 0.0;
    screen->originInFixedCoordinateSpace(x, y);
    const double epsilon = 1.1920928955078125e-07;
    const bool xZero = std::fabs(x) < epsilon;
    const bool yZero = std::fabs(y) < epsilon;
    if (xZero && yZero)
        return 1;
    if (xZero)
        return 4;
    if (yZero)
        return 3;
    return 2;
}

int32_t ViewControllerOrientation(ios::ViewController* controller)
{
    return SanitizeOrientation(ContentOrientationOfViewController(controller));
}

int32_t OrientationAfterTransform(int32_t orientation, const ios::AffineTransform& transform)
{
    const float radians = std::atan2(static_cast<float>(transform.b), static_cast<float>(transform.a));
    // Halves away from zero.
    const int rotDeg = static_cast<int>(std::round(radians * 57.29577951308232));
    if (rotDeg == 0)
        return orientation;
    AssertMsg(rotDeg == 0 || rotDeg == 90 || rotDeg == -90 || rotDeg == 180 || rotDeg == -180,
              "rotDeg == 0 || rotDeg == 90 || rotDeg == -90 || rotDeg == 180 || rotDeg == -180");
    if (orientation < 1 || orientation > 4)
    {
        std::printf("rotation unhandled: %d\n", rotDeg);
        return orientation;
    }
    // Indexed by the current orientation and in step with TransformForOrientation(): 1 plus 90
    // degrees is 3, 3 plus 90 is 2, and kBackQuarter reverses each step.
    static const int32_t kQuarter[5] = {0, 3, 4, 2, 1};
    static const int32_t kBackQuarter[5] = {0, 4, 3, 1, 2};
    static const int32_t kHalf[5] = {0, 2, 1, 4, 3};
    if (rotDeg == 90)
        return kQuarter[orientation];
    if (rotDeg == -90)
        return kBackQuarter[orientation];
    if (rotDeg == 180 || rotDeg == -180)
        return kHalf[orientation];
    return orientation;
}

int32_t OrientationAfterTransition(ios::ViewController* controller, const ios::TransitionCoordinator* coordinator)
{
    ios::AffineTransform zero;
    zero.a = zero.d = 0.0;
    return OrientationAfterTransform(ViewControllerOrientation(controller),
                                     coordinator != nullptr ? coordinator->targetTransform() : zero);
}

void OrientView(ios::ViewController* controller, ios::View* view, int32_t orientation)
{
    const ios::AffineTransform t = TransformBetweenOrientations(ViewControllerOrientation(controller), orientation);
    // m is just the turn still missing from the view's present transform. A quarter turn makes
    // 375x667 into 667x375, with fabs dropping the rotation's signs; repeating the call gives the
    // identity and keeps the size.
    const ios::AffineTransform m = view->transform().Inverted().Concat(t);
    const ios::Rect bounds = view->bounds();
    const double w = bounds.width, h = bounds.height;
    view->setTransform(t);
    view->setBounds(ios::Rect{0.0, 0.0, std::fabs(w * m.a + h * m.c), std::fabs(w * m.b + h * m.d)});
}
