#pragma once
// Stand-ins for the platform's touches and touch events. A touch is one finger (or pen) on a view: its phase,
// where it is and was in its view (plain and precise), when it last changed, its taps, kind, force, radius
// and pen angles. Hosts and tests make touches, change them and hand them to a view's touch callbacks with
// an event that holds every touch still on the screen. Touches are counted references (main thread only):
// whoever keeps one past the callback retains it. Force touch is unavailable unless a test says otherwise.

#include "Platform/iOS/View.h"

#include <cstddef>
#include <cstdint>

namespace ios
{
enum TouchPhase : int32_t
{
    kTouchPhaseBegan = 0,
    kTouchPhaseMoved = 1,
    kTouchPhaseStationary = 2,
    kTouchPhaseEnded = 3,
    kTouchPhaseCancelled = 4,
};

enum TouchType : int32_t
{
    kTouchTypeDirect = 0,
    kTouchTypeIndirect = 1,
    kTouchTypeStylus = 2,
};

class Touch
{
public:
    // One reference, the creator's.
    Touch(View* view, const Point& location, double timestamp);
    Touch(const Touch&) = delete;
    Touch& operator=(const Touch&) = delete;

    void retain() { ++m_References; }
    // The last release deletes the touch.
    void release();

    // A new position: the previous one is kept, the phase becomes Moved.
    void moveTo(const Point& location, double timestamp);
    // Ended or Cancelled, at the same place.
    void finish(TouchPhase phase, double timestamp);
    // Reported again without moving: the phase becomes Stationary.
    void holdStill(double timestamp);

    TouchPhase phase() const { return m_Phase; }
    View* view() const { return m_View; }
    double timestamp() const { return m_Timestamp; }
    // In the coordinates of `view` (its own when null).
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;
    Point preciseLocationInView(const View* view) const;
    Point precisePreviousLocationInView(const View* view) const;
    double azimuthAngleInView(const View* view) const;

    // Plain fields as the platform reports them; hosts and tests set them.
    int32_t tapCount = 1;
    TouchType type = kTouchTypeDirect;
    double force = 0.0;
    double maximumPossibleForce = 0.0;
    double majorRadius = 20.0;
    double majorRadiusTolerance = 5.0;
    double altitudeAngle = 0.0;
    double azimuthAngle = 0.0; // in the touch's own view
    // The pen's position is finer than the finger's; by default the same.
    Point preciseOffset;

private:
    ~Touch() = default;

    View* m_View;
    Point m_Location;
    Point m_Previous;
    double m_Timestamp;
    TouchPhase m_Phase = kTouchPhaseBegan;
    int m_References = 1;
};

// An ordered set of touches the caller keeps alive for the call; looking one up is a scan.
struct TouchSet
{
    Touch* const* touches = nullptr;
    size_t count = 0;

    Touch* const* begin() const { return touches; }
    Touch* const* end() const { return touches + count; }
    bool contains(const Touch* touch) const;
};

// The event of one touch callback: every touch on the screen.
struct Event
{
    TouchSet allTouches;
};

// Converts a point between two views of one tree (offsets of the frames; transforms are not applied).
Point ConvertPoint(const Point& point, const View* from, const View* to);

// The main screen's force-touch capability: 0 unknown, 1 unavailable, 2 available.
int32_t MainScreenForceTouchCapability();
void SetMainScreenForceTouchCapability(int32_t capability);
} // namespace ios
