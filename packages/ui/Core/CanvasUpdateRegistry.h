#pragma once
// ZorvaEngine.UI.CanvasUpdateRegistry: canvas elements queue themselves here instead of rebuilding at once; in
// the canvas will-render event, once per frame before the canvases collect their instructions, the registry
// runs the layout queue through phases 0 to 2 (parents before children), lets the clippers clip, and runs
// the graphic queue through phases 3 and 4. One failing element is logged and the others still rebuild.

#include "packages/ui/Core/IndexedSet.h"
#include "packages/ui/Core/UIBehaviour.h"

#include "ScriptAPI/Core/Transform.h"

#include <cstdint>

namespace ZorvaEngine::UI
{
enum class CanvasUpdate : int32_t
{
    BeforeLayout = 0,
    Layout = 1,
    AfterLayout = 2,
    BeforeRender = 3,
    LateBeforeRender = 4,
    MaxUpdateValue = 5,
};
} // namespace ZorvaEngine::UI

TARVIK_DECLARE_ENUM(ZorvaEngine::UI::CanvasUpdate)

namespace ZorvaEngine::UI
{
class ICanvasElement
{
    TARVIK_INTERFACE(ICanvasElement)

public:
    virtual void Rebuild(CanvasUpdate executing) = 0;
    virtual Transform* get_transform() = 0;
    // The element has left the layout queue.
    virtual void LayoutComplete() = 0;
    // The element has left the graphic queue.
    virtual void GraphicUpdateComplete() = 0;
    virtual bool IsDestroyed() = 0;

protected:
    ~ICanvasElement() = default;
};

class CanvasUpdateRegistry final : public Tarvik::Object
{
    TARVIK_CLASS(CanvasUpdateRegistry, Tarvik::Object)

public:
    // Subscribes the update to the canvas will-render event for the registry's whole life.
    CanvasUpdateRegistry();

    static CanvasUpdateRegistry* get_instance();

    static void RegisterCanvasElementForLayoutRebuild(ICanvasElement* element);
    static bool TryRegisterCanvasElementForLayoutRebuild(ICanvasElement* element);
    static void RegisterCanvasElementForGraphicRebuild(ICanvasElement* element);
    static bool TryRegisterCanvasElementForGraphicRebuild(ICanvasElement* element);
    static void UnRegisterCanvasElementForRebuild(ICanvasElement* element);
    static bool IsRebuildingLayout();
    static bool IsRebuildingGraphics();

    void PerformUpdate();

    bool m_PerformingLayoutUpdate = false;
    bool m_PerformingGraphicUpdate = false;
    IndexedSet<ICanvasElement*>* m_LayoutRebuildQueue = nullptr;
    IndexedSet<ICanvasElement*>* m_GraphicRebuildQueue = nullptr;

    // The one instance; a test that starts a new script domain drops it with the will-render handlers.
    static CanvasUpdateRegistry* s_Instance;

private:
    bool InternalRegisterCanvasElementForLayoutRebuild(ICanvasElement* element);
    bool InternalRegisterCanvasElementForGraphicRebuild(ICanvasElement* element);
    void InternalUnRegisterCanvasElementForLayoutRebuild(ICanvasElement* element);
    void InternalUnRegisterCanvasElementForGraphicRebuild(ICanvasElement* element);
    void CleanInvalidItems();
    void RunPhases(IndexedSet<ICanvasElement*>* queue, CanvasUpdate first, CanvasUpdate last);

    static bool ObjectValidForUpdate(ICanvasElement* element);
    static int32_t ParentCount(Transform* child);
    static int32_t SortLayoutList(ICanvasElement* x, ICanvasElement* y);
};
} // namespace ZorvaEngine::UI
