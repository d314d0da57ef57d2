#pragma once
// ZorvaEngine.Canvas and ZorvaEngine.CanvasGroup ("ZorvaEngine.UIModule.dll"): the script classes of the
// native canvas and canvas group. Before each canvas update the engine calls "SendWillRenderCanvases",
// which raises the class-wide event `willRenderCanvases`.

#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Vector2.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
constexpr const char* kUIModuleImage = "ZorvaEngine.UIModule.dll";

enum class RenderMode : int32_t
{
    ScreenSpaceOverlay = 0,
    ScreenSpaceCamera = 1,
    WorldSpace = 2,
};

enum class AdditionalCanvasShaderChannels : int32_t
{
    None = 0,
    TexCoord1 = 1,
    TexCoord2 = 2,
    TexCoord3 = 4,
    Normal = 8,
    Tangent = 16,
};

class Canvas final : public Behaviour
{
    TARVIK_CLASS(Canvas, Behaviour)

public:
    using WillRenderCanvasesHandler = Tarvik::Action<>;

    Canvas() = default;

    // Compare-and-exchange on the one field: safe from any thread.
    static void add_willRenderCanvases(WillRenderCanvasesHandler* handler)
    {
        Tarvik::AddHandler(willRenderCanvases, handler);
    }
    static void remove_willRenderCanvases(WillRenderCanvasesHandler* handler)
    {
        Tarvik::RemoveHandler(willRenderCanvases, handler);
    }

    RenderMode get_renderMode();
    void set_renderMode(RenderMode value);
    bool get_isRootCanvas();
    float get_scaleFactor();
    void set_scaleFactor(float value);
    float get_referencePixelsPerUnit();
    void set_referencePixelsPerUnit(float value);
    bool get_pixelPerfect();
    void set_pixelPerfect(bool value);
    int32_t get_renderOrder();
    bool get_overrideSorting();
    void set_overrideSorting(bool value);
    int32_t get_sortingOrder();
    void set_sortingOrder(int32_t value);
    int32_t get_targetDisplay();
    int32_t get_sortingLayerID();
    void set_sortingLayerID(int32_t value);
    AdditionalCanvasShaderChannels get_additionalShaderChannels();
    void set_additionalShaderChannels(AdditionalCanvasShaderChannels value);
    void set_sortingLayerName(Tarvik::String* value);
    Canvas* get_rootCanvas();
    Camera* get_worldCamera();

    static Material* GetDefaultCanvasMaterial();
    static Material* GetETC1SupportedCanvasMaterial();
    // Runs the will-render handlers now, for scripts that need rebuilt UI meshes at once.
    static void RefreshCanvasesNow() { SendWillRenderCanvases(); }

    // Engine entry point: raises the event once for all canvases.
    static void SendWillRenderCanvases();

    static WillRenderCanvasesHandler* willRenderCanvases;
};

class CanvasGroup final : public Behaviour
{
    TARVIK_CLASS(CanvasGroup, Behaviour)

public:
    CanvasGroup() = default;

    float get_alpha();
    void set_alpha(float value);
    bool get_interactable();
    bool get_blocksRaycasts();
    void set_blocksRaycasts(bool value);
    bool get_ignoreParentGroups();
    // The raycast filter: the point and camera do not matter, only blocksRaycasts.
    bool AcceptsRaycast(Vector2 screenPoint, Camera* eventCamera);
};
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::RenderMode)
TARVIK_DECLARE_ENUM(ZorvaEngine::AdditionalCanvasShaderChannels)
