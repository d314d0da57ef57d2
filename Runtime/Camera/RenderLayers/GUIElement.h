#pragma once
// The base of the legacy screen-space GUI elements (GUI textures and the text-rendering module's GUI text): a
// behaviour that draws itself into a camera's pixel rectangle and tells its screen rectangle. Enabled elements
// join the GUI layer's registry, which orders them and draws them after a camera's scene.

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
    // Queued for the GUI layer's registry; applied at the start of the next layer render.
    void AddToManager() override;
    void RemoveFromManager() override;
};
