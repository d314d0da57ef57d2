#include "game/views/LinkSegmentView.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

#include <string>

using namespace Game;

void LinkSegmentView::SetShape(int32_t incoming, int32_t outgoing)
{
    Note("shape " + std::to_string(incoming) + " " + std::to_string(outgoing));
}

TARVIK_REGISTER(LinkSegmentView, kGameImage, "Game", "LinkSegmentView")
{
    r.Field("Direction", &LinkSegmentView::Direction);
    r.Field("Rider", &LinkSegmentView::Rider);
    r.Method("get_Direction", &LinkSegmentView::get_Direction);
    r.Method("set_Direction", &LinkSegmentView::set_Direction);
    r.Method("SetShape", &LinkSegmentView::SetShape);
}

TARVIK_REGISTER(ILinkSegmentSource, kGameImage, "Game", "ILinkSegmentSource")
{
    r.Method("GetLinkSegment", &ILinkSegmentSource::GetLinkSegment);
}
