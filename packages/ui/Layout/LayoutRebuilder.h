#pragma once
// ZorvaEngine.UI.LayoutRebuilder: layout is computed in subtrees under layout roots. Marking a rect transform
// walks up to the top of the unbroken chain of enabled layout groups above it and queues one pooled entry for
// that root in the canvas update registry; in the layout phase the entry lays the subtree out in four passes:
// horizontal sizes bottom-up, horizontal placement top-down, then the same vertically. Entries for the same
// root are equal (by the root's hash), so the registry holds one per root.

#include "packages/ui/Core/CanvasUpdateRegistry.h"
#include "packages/ui/Core/ObjectPool.h"
#include "packages/ui/Layout/LayoutInterfaces.h"

#include "ScriptAPI/Core/RectTransform.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace ZorvaEngine::UI
{
class LayoutRebuilder final : public Tarvik::Object, public ICanvasElement
{
    TARVIK_CLASS(LayoutRebuilder, Tarvik::Object)

public:
    using PassAction = Tarvik::Action<Component*>;

    LayoutRebuilder() = default;

    void Initialize(RectTransform* controller);
    void Clear();

    Transform* get_transform() override { return m_ToRebuild; }
    bool IsDestroyed() override { return !ZorvaEngine::Object::op_Implicit(m_ToRebuild); }
    // Layout phase only.
    void Rebuild(CanvasUpdate executing) override;
    void LayoutComplete() override;
    void GraphicUpdateComplete() override {}

    int32_t GetHashCode() override { return m_CachedHashCode; }
    bool Equals(Tarvik::Object* obj) override;
    Tarvik::String* ToString() override;

    static void MarkLayoutForRebuild(RectTransform* rect);
    static void ForceRebuildLayoutImmediate(RectTransform* layoutRoot);

    RectTransform* m_ToRebuild = nullptr;
    int32_t m_CachedHashCode = 0;

    // Class-wide state: the entry pool and the four pass actions, made on first use.
    static ObjectPool<LayoutRebuilder>* s_Rebuilders;
    static PassAction* s_CalculateHorizontal;
    static PassAction* s_SetHorizontal;
    static PassAction* s_CalculateVertical;
    static PassAction* s_SetVertical;

private:
    static void ReapplyDrivenProperties(RectTransform* driven);
    static void EnsureStatics();
    static void PerformLayoutControl(RectTransform* rect, PassAction* action);
    static void PerformLayoutCalculation(RectTransform* rect, PassAction* action);
    static void StripDisabledBehavioursFromList(Tarvik::List<Component*>* components);
    static bool ValidController(RectTransform* layoutRoot, Tarvik::List<Component*>* comps);
    static bool ValidLayoutGroup(RectTransform* parent, Tarvik::List<Component*>* comps);
    static void MarkLayoutRootForRebuild(RectTransform* controller);
};
} // namespace ZorvaEngine::UI
