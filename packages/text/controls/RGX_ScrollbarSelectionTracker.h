#pragma once
// Remembers whether the scrollbar on its object is selected, so that an input field keeps its focus while its
// scrollbar is dragged.

#include "ScriptAPI/Core/MonoBehaviour.h"
#include "packages/text/core/TextImage.h"
#include "packages/ui/EventSystem/EventInterfaces.h"

namespace Zorva::Text
{
class RGX_ScrollbarSelectionTracker final : public ZorvaEngine::MonoBehaviour,
                                            public ZorvaEngine::UI::IPointerClickHandler,
                                            public ZorvaEngine::UI::ISelectHandler,
                                            public ZorvaEngine::UI::IDeselectHandler
{
    TARVIK_CLASS(RGX_ScrollbarSelectionTracker, ZorvaEngine::MonoBehaviour)

public:
    RGX_ScrollbarSelectionTracker() = default;

    void OnPointerClick(ZorvaEngine::UI::PointerEventData* eventData) override;
    void OnSelect(ZorvaEngine::UI::BaseEventData* eventData) override;
    void OnDeselect(ZorvaEngine::UI::BaseEventData* eventData) override;

    bool m_selected = false;
};
} // namespace Zorva::Text
