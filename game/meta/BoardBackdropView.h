#pragma once
// The frame, background and mask placed behind the board when a level starts, with the count of rows the
// level still holds below the stage on screen. Sprites the prefab leaves empty come from one atlas, loaded
// on first need and kept; the background is scaled to the stage's size against the 7 by 9 board. The count
// shows on the view's own label or, when the prefab has an anchor for it, on a badge made under the anchor.

#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector2Int.h"
#include "Tarvik/Delegate.h"

#include <cstdint>

namespace ZorvaEngine
{
class Sprite;
namespace U2D
{
class SpriteAtlas;
}
class SpriteMask;
class SpriteRenderer;
} // namespace ZorvaEngine
namespace Zorva::Kits
{
class SignalBus;
}
namespace Zorva::Text
{
class RGX_TextBase;
}

namespace Game
{
class RowsLeftSignal;

class BoardCounterBadge : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(BoardCounterBadge, ZorvaEngine::MonoBehaviour)

public:
    static constexpr const char* kCaptionKey = "board.rows_left";

    void Setup(int32_t count);
    void SetCount(int32_t value);

    Zorva::Text::RGX_TextBase* numberLabel = nullptr;
    Zorva::Text::RGX_TextBase* captionLabel = nullptr;
    ZorvaEngine::SpriteRenderer* iconRenderer = nullptr;
};

class BoardBackdropView : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(BoardBackdropView, ZorvaEngine::MonoBehaviour)

public:
    static constexpr const char* kSortingLayer = "BoardOverlay";
    static constexpr int32_t kSortingOrder = 50;
    static constexpr int32_t kReferenceColumns = 7;
    static constexpr int32_t kReferenceRows = 9;
    static constexpr float kScaleMargin = 0.015f;
    static constexpr const char* kAtlasPath = "Board/BackdropAtlas";
    static constexpr const char* kBadgeName = "RowsBadge";
    static constexpr const char* kFirstFrameSprite = "FrameOuter";
    static constexpr const char* kSecondFrameSprite = "FrameInner";
    static constexpr const char* kBackgroundSprite = "Background";
    static constexpr const char* kMaskSprite = "BoardMask";
    static constexpr const char* kOverlaySprite = "Overlay";
    static constexpr const char* kBadgeIconSprite = "RowsIcon";

    // Once after the view is made: count is the rows below the stage, size the stage's columns and rows.
    void Setup(int32_t count, ZorvaEngine::Vector2Int size);
    // The atlas's sprite of the name; the atlas is loaded on the first request.
    ZorvaEngine::Sprite* GetSprite(Tarvik::String* name);
    void ClearAtlas() { atlas = nullptr; }
    // "<layer>/<badge name>" of the resources.
    static Tarvik::String* BadgePath();
    void OnEnable();
    void OnDisable();
    void OnRowsLeft(RowsLeftSignal* signal);

    Zorva::Kits::SignalBus* signalBus = nullptr;
    ZorvaEngine::SpriteRenderer* firstFrameRenderer = nullptr;
    ZorvaEngine::SpriteRenderer* secondFrameRenderer = nullptr;
    ZorvaEngine::SpriteRenderer* badgeIconRenderer = nullptr;
    ZorvaEngine::SpriteRenderer* backgroundRenderer = nullptr;
    ZorvaEngine::SpriteMask* mask = nullptr;
    ZorvaEngine::SpriteRenderer* overlayRenderer = nullptr;
    Zorva::Text::RGX_TextBase* countLabel = nullptr;
    ZorvaEngine::Transform* badgeAnchor = nullptr;
    BoardCounterBadge* badge = nullptr;
    ZorvaEngine::U2D::SpriteAtlas* atlas = nullptr;
    Tarvik::Action<RowsLeftSignal*>* m_RowsLeft = nullptr;

private:
    // Sets the atlas's sprite of the name when the renderer has none.
    void Fill(ZorvaEngine::SpriteRenderer* renderer, const char* name);
};
} // namespace Game
