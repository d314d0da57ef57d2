#pragma once
// The belt segment drawn under a cell that carries a transfer link, as a headless view: it keeps its
// direction flag and its rider (the view that stands on the segment and travels with the carried element)
// and notes its shape. Cell views hand out one segment per style key.

#include "game/views/UnitViews.h"

#include "Tarvik/ClassOf.h"

#include <cstdint>

namespace Game
{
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

    int32_t Direction = 0;
    UnitView* Rider = nullptr;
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
