// The small components and assets of the text package's controls.

#include "ScriptAPI/Core/Debug.h"
#include "packages/text/controls/RGX_CaretGraphic.h"
#include "packages/text/controls/RGX_InputValidator.h"
#include "packages/text/controls/RGX_ScrollbarSelectionTracker.h"

#include "Tarvik/Registration.h"

namespace Zorva::Text
{
// A click is only logged. It leaves m_selected alone, which follows the select and deselect
// events.
void RGX_ScrollbarSelectionTracker::OnPointerClick(ZorvaEngine::UI::PointerEventData*)
{
    ZorvaEngine::Debug::Log(Tarvik::String::New("Scrollbar clicked."));
}

// Together with OnDeselect this keeps m_selected equal to the last selection event received.
void RGX_ScrollbarSelectionTracker::OnSelect(ZorvaEngine::UI::BaseEventData*)
{
    ZorvaEngine::Debug::Log(Tarvik::String::New("Scrollbar selected."));
    m_selected = true;
}

void RGX_ScrollbarSelectionTracker::OnDeselect(ZorvaEngine::UI::BaseEventData*)
{
    ZorvaEngine::Debug::Log(Tarvik::String::New("Scrollbar deselected."));
    m_selected = false;
}
} // namespace Zorva::Text

using namespace Zorva::Text;

// Abstract and without a registered constructor: the type serves as a base, and a concrete
// validator has to derive from it.
TARVIK_REGISTER(RGX_InputValidator, kTextImage, "Zorva.Text", "RGX_InputValidator")
{
    r.Flags(Tarvik::TypeAttributes::Abstract);
}

TARVIK_REGISTER(RGX_CaretGraphic, kTextImage, "Zorva.Text", "RGX_CaretGraphic")
{
    r.Constructor<>();
}

TARVIK_REGISTER(RGX_ScrollbarSelectionTracker, kTextImage, "Zorva.Text", "RGX_ScrollbarSelectionTracker")
{
    // The handler interfaces are listed explicitly so that the runtime knows the type implements
    // them. A new handler on the class needs its line here as well.
    r.Implements<ZorvaEngine::UI::IPointerClickHandler>();
    r.Implements<ZorvaEngine::UI::ISelectHandler>();
    r.Implements<ZorvaEngine::UI::IDeselectHandler>();
    r.Implements<ZorvaEngine::UI::IEventSystemHandler>();
    r.Field("m_selected", &RGX_ScrollbarSelectionTracker::m_selected);
}
