#pragma once
// The belt segment drawn under a cell that carries a transfer link: it keeps its direction flag and its rider
// (the view that stands on the segment and travels with the carried element), and shows a straight piece or a
// corner turned to the link's shape. Cell views hand out one segment per style key; a segment made without
// its prefab parts (headless) keeps its direction and notes its shape only.

#include "game/views/UnitViews.h"

#include "Tarvik/ClassOf.h"

#include <cstdint>

namespace ZorvaEngine
{
class GameObject;
class Renderer;
class Sprite;
class SpriteRenderer;
} // namespace ZorvaEngine

namespace Game
{
// The segment sprite of each direction mask 1 to 15.
class LinkSpriteSet : public Tarvik::Object
{
    TARVIK_CLASS(LinkSpriteSet, Tarvik::Object)

public:
    // Null for a mask outside 1 to 15.
    ZorvaEngine::Sprite* Get(int32_t mask);
    void Set(int32_t mask, ZorvaEngine::Sprite* sprite);

    ZorvaEngine::Sprite* m_Sprites[15] = {};
};

class LinkSegmentView final : public UnitView
{
    TARVIK_CLASS(LinkSegmentView, UnitView)

public:
    LinkSegmentView() = default;
    explicit LinkSegmentView(const char* name) : UnitView(name) {}

    int32_t get_Direction() { return Direction; }
    void set_Direction(int32_t flag) { Direction = flag; }
    // Direction flags (or 0) of the link that comes in and of the one that goes on.
    void SetShape(int32_t incoming, int32_t outgoing);
    // Lower renderer at the order, upper renderer two above it.
    void SetSorting(Tarvik::String* layerName, int32_t order);
    void ResetSorting();

    static constexpr const char* kBaseLayer = "Links";
    static constexpr const char* kOverlayLayer = "LinksOver";

    int32_t Direction = 0;
    UnitView* Rider = nullptr;
    ZorvaEngine::SpriteRenderer* spriteRenderer = nullptr;
    ZorvaEngine::GameObject* rotated = nullptr;
    ZorvaEngine::GameObject* straight = nullptr;
    ZorvaEngine::GameObject* cornerA = nullptr;
    ZorvaEngine::GameObject* cornerB = nullptr;
    ZorvaEngine::Renderer* lowerRenderer = nullptr;
    ZorvaEngine::Renderer* upperRenderer = nullptr;
    LinkSpriteSet* sprites = nullptr;

private:
    void Turn(float degrees);
    bool HasParts() const { return spriteRenderer != nullptr; }
};

// A cell view that hands out its link segments, creating each on first request.
class ILinkSegmentSource
{
    TARVIK_INTERFACE(ILinkSegmentSource)

public:
    virtual LinkSegmentView* GetLinkSegment(Tarvik::String* styleKey) = 0;

protected:
    ~ILinkSegmentSource() = default;
};
} // namespace Game
