/*
 * Anchors a panel to the screen's safe area and, separately, sends a scroll view to its top. Awake
 * looks up the panel once and must run before the first Refresh, which passes the current safe
 * area in pixels to Apply. Nothing here watches the screen, so a change of the area while the
 * object stays active needs another Refresh.
 */
#include "game/boot/profile/SafeAreaFitter.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Screen.h"
#include "packages/ui/ScrollRect.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace Game
{
using ZorvaEngine::Rect;
using ZorvaEngine::Vector2;

void SafeAreaFitter::Awake()
{
    panel = GetComponent<ZorvaEngine::RectTransform>();
}

void SafeAreaFitter::Refresh()
{
    Apply(ZorvaEngine::Screen::get_safeArea());
}

// Anchors are fractions of the parent, so the result fits only when the parent covers the whole
// screen. On a 1000 x 2000 screen, an area at (0, 100) of size 1000 x 1800 gives anchors (0, 0.05)
// and (1, 0.95).
void SafeAreaFitter::Apply(Rect area)
{
    const float width = static_cast<float>(ZorvaEngine::Screen::get_width());
    const float height = static_cast<float>(ZorvaEngine::Screen::get_height());
    Tarvik::Ref<ZorvaEngine::RectTransform> target(panel);
    target->set_anchorMin(Vector2(area.m_XMin / width, area.m_YMin / height));
    target->set_anchorMax(Vector2((area.m_XMin + area.m_Width) / width, (area.m_YMin + area.m_Height) / height));
}

Rect SafeAreaFitter::SimulatedSafeArea(bool portrait)
{
    if (portrait)
        return Rect(0.0f, kPortraitTop, kSimulatedWidth, kSimulatedHeight - kPortraitTop - kPortraitBottom);
    return Rect(kLandscapeSide, 0.0f, kSimulatedWidth - 2.0f * kLandscapeSide, kSimulatedHeight - kLandscapeBottom);
}

void ScrollReset::ResetToTop()
{
    // The vertical position counts from the bottom, so 1 is the top and 0 would show the end of
    // the content.
    Tarvik::Ref<ZorvaEngine::UI::ScrollRect>(scrollView)->set_normalizedPosition(Vector2(0.0f, 1.0f));
}
} // namespace Game

TARVIK_REGISTER(Game::SafeAreaFitter, Game::kGameImage, "Game", "SafeAreaFitter")
{
    using Game::SafeAreaFitter;
    r.Field("panel", &SafeAreaFitter::panel);
    r.Method("Awake", &SafeAreaFitter::Awake);
    r.Method("OnEnable", &SafeAreaFitter::OnEnable);
    r.Method("Refresh", &SafeAreaFitter::Refresh);
    r.Method("Apply", &SafeAreaFitter::Apply);
    r.Method("SimulatedSafeArea", &SafeAreaFitter::SimulatedSafeArea);
}

TARVIK_REGISTER(Game::ScrollReset, Game::kGameImage, "Game", "ScrollReset")
{
    using Game::ScrollReset;
    r.Field("scrollView", &ScrollReset::scrollView);
    r.Method("OnEnable", &ScrollReset::OnEnable);
    r.Method("ResetToTop", &ScrollReset::ResetToTop);
}
