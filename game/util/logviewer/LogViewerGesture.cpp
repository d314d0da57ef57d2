/*
 * Recognises a circle drawn with one finger or a held mouse button, and measures the frame rate.
 * The feed methods collect spaced points; Check then sums the segments between them, and a long
 * path whose ends lie close together counts as a circle. Points and finished circles carry over
 * from frame to frame until a reset.
 */
#include "game/util/logviewer/LogViewerGesture.h"

#include <cmath>

namespace Game
{
using ZorvaEngine::Vector2;

namespace gesturedetail
{
float Length(Vector2 v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}
} // namespace gesturedetail
using namespace gesturedetail;

void LogViewerGesture::Reset()
{
    m_Points.clear();
    m_Circles = 0;
}

void LogViewerGesture::Offer(Vector2 position)
{
    if (m_Points.empty() || Length(Vector2(position.x - m_Points.back().x, position.y - m_Points.back().y)) > kMinStep)
        m_Points.push_back(position);
}

void LogViewerGesture::FeedTouches(int32_t touchCount, bool endedOrCancelled, bool moved, Vector2 position)
{
    if (touchCount != 1)
        Reset();
    else if (endedOrCancelled)
        m_Points.clear();
    else if (moved)
        Offer(position);
}

void LogViewerGesture::FeedMouse(bool released, bool held, Vector2 position)
{
    if (released)
        Reset();
    else if (held)
        Offer(position);
}

bool LogViewerGesture::Check(int32_t screenWidth, int32_t screenHeight)
{
    if (int32_t(m_Points.size()) < kMinPoints)
        return false;
    m_Sum = Vector2(0, 0);
    m_Length = 0;
    Vector2 previous(0, 0);
    // The last segment is left out.
    for (size_t i = 0; i + 2 < m_Points.size(); ++i)
    {
        const Vector2 segment(m_Points[i + 1].x - m_Points[i].x, m_Points[i + 1].y - m_Points[i].y);
        m_Sum = Vector2(m_Sum.x + segment.x, m_Sum.y + segment.y);
        m_Length += Length(segment);
        // A negative dot product means a turn of more than 90 degrees. The first segment meets a
        // zero vector and gives 0, so it passes.
        if (segment.x * previous.x + segment.y * previous.y < 0)
        {
            Reset();
            return false;
        }
        previous = segment;
    }
    // On a 1920 by 1080 screen the path must be longer than 750 and its ends less than 375 apart.
    const int32_t base = (screenWidth + screenHeight) / 4;
    const int32_t closeEnough = (screenWidth + screenHeight) / 8;
    if (m_Length > float(base) && Length(m_Sum) < float(closeEnough))
    {
        m_Points.clear();
        ++m_Circles;
        return m_Circles >= circlesNeeded;
    }
    return false;
}

bool LogViewerFrameRate::Update(float now)
{
    if (m_First)
    {
        m_First = false;
        m_Frames = 0;
        m_LastTime = now;
        return false;
    }
    ++m_Frames;
    const float elapsed = now - m_LastTime;
    // Both bounds must hold: 30 frames in 0.5 seconds give 60, while 10 frames in a second wait
    // for another.
    if (elapsed > 0.25f && m_Frames >= 11)
    {
        fps = float(m_Frames) / elapsed;
        m_Frames = 0;
        m_LastTime = now;
        return true;
    }
    return false;
}
} // namespace Game
