/*
 * Tracks a touch's current and previous position in the coordinates of the view it began in, and
 * converts them for other views on request. Conversion adds up each view's offset from its root
 * and applies the difference, so it deals in shifts only, not rotation or scale.
 */
#include "Platform/iOS/Touch.h"

namespace ios
{
namespace
{
int32_t s_ForceTouchCapability = 1;

// The view's top-left corner in its window (or its root view).
Point OriginInRoot(const View* view)
{
    Point origin;
    // Stops at the view without a superview, so the root's own position is not counted. A view 100
    // wide centred at x = 150 adds 100, its left edge.
    for (const View* v = view; v != nullptr && v->superview() != nullptr; v = v->superview())
    {
        origin.x += v->center().x - v->bounds().width / 2.0;
        origin.y += v->center().y - v->bounds().height / 2.0;
    }
    return origin;
}
} // namespace

Touch::Touch(View* view, const Point& location, double timestamp)
    : m_View(view), m_Location(location), m_Previous(location), m_Timestamp(timestamp)
{
}

void Touch::release()
{
    // The last release deletes the object, so it must live on the heap and not be used afterwards.
    if (--m_References == 0)
        delete this;
}

void Touch::moveTo(const Point& location, double timestamp)
{
    // Saved before the new location overwrites it.
    m_Previous = m_Location;
    m_Location = location;
    m_Timestamp = timestamp;
    m_Phase = kTouchPhaseMoved;
}

void Touch::finish(TouchPhase phase, double timestamp)
{
    // No new location comes with the end of a touch, so both positions become equal and the last
    // step shows no movement.
    m_Previous = m_Location;
    m_Timestamp = timestamp;
    m_Phase = phase;
}

void Touch::holdStill(double timestamp)
{
    // Without this, a resting touch would keep reporting its last movement.
    m_Previous = m_Location;
    m_Timestamp = timestamp;
    m_Phase = kTouchPhaseStationary;
}

Point Touch::locationInView(const View* view) const
{
    // Without a view, the location is returned as stored, relative to the touch's own view.
    return view != nullptr ? ConvertPoint(m_Location, m_View, view) : m_Location;
}

Point Touch::previousLocationInView(const View* view) const
{
    return view != nullptr ? ConvertPoint(m_Previous, m_View, view) : m_Previous;
}

Point Touch::preciseLocationInView(const View* view) const
{
    const Point p = locationInView(view);
    // Added after the conversion, which is sound because views differ only by a shift.
    return Point{p.x + preciseOffset.x, p.y + preciseOffset.y};
}

Point Touch::precisePreviousLocationInView(const View* view) const
{
    const Point p = previousLocationInView(view);
    return Point{p.x + preciseOffset.x, p.y + preciseOffset.y};
}

double Touch::azimuthAngleInView(const View*) const
{
    // Views here are never rotated against each other.
    return azimuthAngle;
}

bool TouchSet::contains(const Touch* touch) const
{
    // Compares addresses, and looks only at the first `count` entries.
    for (size_t i = 0; i < count; ++i)
        if (touches[i] == touch)
            return true;
    return false;
}

Point ConvertPoint(const Point& point, const View* from, const View* to)
{
    if (from == to)
        return point;
    const Point a = OriginInRoot(from);
    const Point b = OriginInRoot(to);
    // With origins (100, 50) and (30, 20), the point (10, 10) becomes (80, 40). A null view has
    // origin (0, 0) and so stands for the root. Both views need the same root for the result to
    // mean anything.
    return Point{point.x + a.x - b.x, point.y + a.y - b.y};
}

int32_t MainScreenForceTouchCapability()
{
    return s_ForceTouchCapability;
}

void SetMainScreenForceTouchCapability(int32_t capability)
{
    s_ForceTouchCapability = capability;
}
} // namespace ios
