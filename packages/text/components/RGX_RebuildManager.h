#pragma once
// Text objects rebuild once a frame, not at each property change: they queue themselves here. The manager runs
// its internal-update, layout and graphic queues when a camera is about to cull; the canvas registry runs a
// layout and a graphic queue when the canvases are about to render. Registration is idempotent by instance id,
// and an element queued again during its queue's pass waits for the pass after. An element destroyed while
// queued is skipped and dropped. Main thread only.

#include "ScriptAPI/Core/RenderPipeline.h"
#include "packages/text/core/TextImage.h"
#include "packages/ui/Core/CanvasUpdateRegistry.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace ZorvaEngine
{
class Camera;
}

namespace Zorva::Text
{
class RGX_TextBase;

// An ordered list of elements with the set of their instance ids.
template <class T> struct RGX_RebuildQueue
{
    Tarvik::List<T>* list = nullptr;
    Tarvik::Dictionary<int32_t, int32_t>* ids = nullptr;

    void Make();
    bool Add(T element, int32_t id);
    void Remove(T element, int32_t id);
    // Every element in order (elements added meanwhile included), then the queue is cleared when it held any.
    template <class F> void Run(F run);
};

class RGX_RebuildManager final : public Tarvik::Object
{
    TARVIK_CLASS(RGX_RebuildManager, Tarvik::Object)

public:
    RGX_RebuildManager();

    static RGX_RebuildManager* get_instance();
    static void RegisterForInternalUpdate(RGX_TextBase* text);
    static bool RegisterForLayoutRebuild(ZorvaEngine::UI::ICanvasElement* element);
    static bool RegisterForGraphicRebuild(ZorvaEngine::UI::ICanvasElement* element);
    static void UnregisterFromInternalUpdate(RGX_TextBase* text);
    static void UnregisterFromAll(ZorvaEngine::UI::ICanvasElement* element);

    void OnCameraPreCull(ZorvaEngine::Camera* camera);
    // A script render pipeline beginning its frame.
    void OnFrameRendering(ZorvaEngine::Rendering::ScriptableRenderContext context,
                          Tarvik::Array<ZorvaEngine::Camera*>* cameras);
    // Internal updates, then layout rebuilds (phase 0), then graphic rebuilds (phase 3).
    void RunPass();

    RGX_RebuildQueue<ZorvaEngine::UI::ICanvasElement*> m_layoutQueue;
    RGX_RebuildQueue<ZorvaEngine::UI::ICanvasElement*> m_graphicQueue;
    RGX_RebuildQueue<RGX_TextBase*> m_internalUpdateQueue;

    static RGX_RebuildManager* s_instance;
};

class RGX_CanvasRebuildRegistry final : public Tarvik::Object
{
    TARVIK_CLASS(RGX_CanvasRebuildRegistry, Tarvik::Object)

public:
    RGX_CanvasRebuildRegistry();

    static RGX_CanvasRebuildRegistry* get_instance();
    // The element must be an engine object (System.NullReferenceException otherwise).
    static bool RegisterForLayoutRebuild(ZorvaEngine::UI::ICanvasElement* element);
    static bool RegisterForGraphicRebuild(ZorvaEngine::UI::ICanvasElement* element);
    static void UnregisterFromAll(ZorvaEngine::UI::ICanvasElement* element);

    // Layout rebuilds, then graphic rebuilds.
    void RunPass();
    // Subscribed by nothing: a fixed line in the log.
    void LogPass();

    RGX_RebuildQueue<ZorvaEngine::UI::ICanvasElement*> m_layoutQueue;
    RGX_RebuildQueue<ZorvaEngine::UI::ICanvasElement*> m_graphicQueue;

    static RGX_CanvasRebuildRegistry* s_instance;
};
} // namespace Zorva::Text
