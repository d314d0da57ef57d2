#pragma once
// The log viewer's two per-frame measurements, apart from the input and clocks that feed them: the circle a
// finger draws to open the viewer, and the frame rate taken over at least 11 frames and a quarter second.

#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>
#include <vector>

namespace Game
{
class LogViewerGesture
{
public:
    // Samples closer than this to the last one are not taken.
    static constexpr float kMinStep = 10;
    static constexpr int32_t kMinPoints = 10;

    // One frame of touch input: a touch count other than one drops the points and the finished circles, a
    // lifted or cancelled touch drops the points only, a moving one offers its position.
    void FeedTouches(int32_t touchCount, bool endedOrCancelled, bool moved, ZorvaEngine::Vector2 position);
    // One frame of mouse input: a release resets as a second finger does, a held button offers the pointer.
    void FeedMouse(bool released, bool held, ZorvaEngine::Vector2 position);
    // True when the circles needed are done. A stroke that turns back by more than 90 degrees starts over.
    bool Check(int32_t screenWidth, int32_t screenHeight);
    void Offer(ZorvaEngine::Vector2 position);
    void Reset();

    const std::vector<ZorvaEngine::Vector2>& Points() const { return m_Points; }
    int32_t Circles() const { return m_Circles; }
    int32_t circlesNeeded = 1;

private:
    std::vector<ZorvaEngine::Vector2> m_Points;
    ZorvaEngine::Vector2 m_Sum;
    float m_Length = 0;
    int32_t m_Circles = 0;
};

class LogViewerFrameRate
{
public:
    // Called once per frame with the real time; the first call only starts the measurement. True when the
    // rate was measured anew.
    bool Update(float now);

    float fps = 0;

private:
    bool m_First = true;
    int32_t m_Frames = 0;
    float m_LastTime = 0;
};
} // namespace Game
