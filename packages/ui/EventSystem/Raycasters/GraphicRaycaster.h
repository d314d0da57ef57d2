#pragma once
// ZorvaEngine.UI.GraphicRaycaster: the raycaster of a canvas. It answers which of the canvas's graphics lie
// under a pointer, the one drawn last first: each graphic is tested with the rectangle test and its own filter
// walk; 3D or 2D colliders in front of a camera or world canvas may block the hits.

#include "packages/ui/Core/Graphic.h"
#include "packages/ui/EventSystem/BaseRaycaster.h"

#include "ScriptAPI/UI/Canvas.h"

#include "Tarvik/List.h"

#include <cstdint>

namespace ZorvaEngine::UI
{
class GraphicRaycaster : public BaseRaycaster
{
    TARVIK_CLASS(GraphicRaycaster, BaseRaycaster)

public:
    enum class BlockingObjects : int32_t
    {
        None = 0,
        TwoD = 1,
        ThreeD = 2,
        All = 3,
    };

    GraphicRaycaster();

    int32_t get_sortOrderPriority() override;
    int32_t get_renderOrderPriority() override;
    // None for an overlay canvas and for a camera canvas without camera; else the canvas's camera or the main one.
    Camera* get_eventCamera() override;
    bool get_ignoreReversedGraphics() { return m_IgnoreReversedGraphics; }
    void set_ignoreReversedGraphics(bool value) { m_IgnoreReversedGraphics = value; }
    BlockingObjects get_blockingObjects() { return m_BlockingObjects; }
    void set_blockingObjects(BlockingObjects value) { m_BlockingObjects = value; }

    void Raycast(PointerEventData* eventData, Tarvik::List<RaycastResult>* resultAppendList) override;
    // The canvas's graphics under the pointer, highest depth first, appended to results.
    static void RaycastCanvasGraphics(Canvas* canvas, Camera* eventCamera, Vector2 pointerPosition,
                                      Tarvik::List<Graphic*>* foundGraphics, Tarvik::List<Graphic*>* results);

    bool m_IgnoreReversedGraphics = true;
    BlockingObjects m_BlockingObjects = BlockingObjects::None;
    int32_t m_BlockingMask = -1;
    Canvas* m_Canvas = nullptr;
    Tarvik::List<Graphic*>* m_RaycastResults;

    static Tarvik::List<Graphic*>* s_SortedGraphics;

private:
    Canvas* get_canvas();
    // How far along the ray colliders leave the UI visible: the nearest blocking hit, or the largest float.
    float BlockingDistance(Ray ray, Camera* currentEventCamera);
};
} // namespace ZorvaEngine::UI

TARVIK_DECLARE_ENUM(ZorvaEngine::UI::GraphicRaycaster::BlockingObjects)
