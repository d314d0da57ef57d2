#pragma once
// The base of the legacy screen-space GUI elements (the GUI text of the text-rendering module): a behaviour
// that draws itself into a camera's pixel rectangle and tells its screen rectangle. The GUI layer that keeps
// the element registry, orders the elements and calls them after a camera's scene is not part of the engine
// yet; until it is, elements join no registry and are drawn only by whoever calls RenderGUIElement.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Rect.h"

#include <cstdint>

class GUIElement : public Behaviour
{
    ZORVA_DECLARE_OBJECT(GUIElement, Behaviour)
public:
    GUIElement(MemLabelId label, ObjectCreationMode mode);

    // Draws the element for a camera whose pixel rectangle is `screenRect`, with the pass's channel mask.
    virtual void RenderGUIElement(const Rectf& screenRect, uint32_t channelMask) = 0;
    // The element's rectangle in pixels of `screenRect`.
    virtual Rectf GetScreenRect(const Rectf& screenRect) = 0;

protected:
    // The GUI layer's element registry queues the element here once the layer exists.
    void AddToManager() override {}
    void RemoveFromManager() override {}
};
