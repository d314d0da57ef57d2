/*
 * Finds which rect must be laid out again, queues it, and runs the layout pass over its subtree.
 * MarkLayoutForRebuild climbs to the topmost group, wraps that root in a pooled rebuilder and
 * registers it with CanvasUpdateRegistry; Rebuild then does the work, and LayoutComplete returns
 * the rebuilder to the pool. ForceRebuildLayoutImmediate skips the queue and runs the same pass at
 * once. The pool and the four pass actions are shared statics, so code that uses them calls
 * EnsureStatics first.
 */
#include "packages/ui/Layout/LayoutRebuilder.h"

#include "packages/ui/Core/ListPool.h"

#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

#include <string>

namespace ZorvaEngine::UI
{
ObjectPool<LayoutRebuilder>* LayoutRebuilder::s_Rebuilders = nullptr;
LayoutRebuilder::PassAction* LayoutRebuilder::s_CalculateHorizontal = nullptr;
LayoutRebuilder::PassAction* LayoutRebuilder::s_SetHorizontal = nullptr;
LayoutRebuilder::PassAction* LayoutRebuilder::s_CalculateVertical = nullptr;
LayoutRebuilder::PassAction* LayoutRebuilder::s_SetVertical = nullptr;

namespace
{
template <class I> I* InterfaceOf(Component* component)
{
    // Component does not derive from the layout interfaces, so the cast goes through the runtime's
    // object type. It gives null when the component lacks the interface, which
    // PerformLayoutControl uses as its test.
    return Tarvik::As<I>(static_cast<Tarvik::Object*>(component));
}
} // namespace

void LayoutRebuilder::EnsureStatics()
{
    // The pool doubles as the flag for the whole set-up. Without this test the handler at the end
    // would be added again on each call.
    if (s_Rebuilders != nullptr)
        return;
    // The clear action drops the rect, so an idle rebuilder in the pool does not keep a reference
    // to it.
    s_Rebuilders = Tarvik::New<ObjectPool<LayoutRebuilder>>(
        nullptr, ObjectPool<LayoutRebuilder>::PoolAction::FromLambda([](LayoutRebuilder* entry) { entry->Clear(); }));
    s_CalculateHorizontal =
        PassAction::FromLambda([](Component* e) { InterfaceOf<ILayoutElement>(e)->CalculateLayoutInputHorizontal(); });
    s_SetHorizontal =
        PassAction::FromLambda([](Component* e) { InterfaceOf<ILayoutController>(e)->SetLayoutHorizontal(); });
    s_CalculateVertical =
        PassAction::FromLambda([](Component* e) { InterfaceOf<ILayoutElement>(e)->CalculateLayoutInputVertical(); });
    s_SetVertical =
        PassAction::FromLambda([](Component* e) { InterfaceOf<ILayoutController>(e)->SetLayoutVertical(); });
    RectTransform::add_reapplyDrivenProperties(
        RectTransform::ReapplyDrivenProperties::Create<RectTransform::ReapplyDrivenProperties>(
            &LayoutRebuilder::ReapplyDrivenProperties));
}

void LayoutRebuilder::Initialize(RectTransform* controller)
{
    m_ToRebuild = controller;
    // Taken once here, so the hash stays the same while the rebuilder is queued, even if the rect
    // is destroyed meanwhile.
    m_CachedHashCode = controller != nullptr ? controller->GetHashCode() : 0;
}

void LayoutRebuilder::Clear()
{
    m_ToRebuild = nullptr;
    m_CachedHashCode = 0;
}

bool LayoutRebuilder::Equals(Tarvik::Object* obj)
{
    // Equality rests on the hash codes alone, so two separate rebuilder objects can count as
    // equal.
    return obj != nullptr && obj->GetHashCode() == GetHashCode();
}

Tarvik::String* LayoutRebuilder::ToString()
{
    Tarvik::String* root = m_ToRebuild != nullptr ? m_ToRebuild->ToString() : nullptr;
    return Tarvik::String::New("(Layout rebuild of) " + (root != nullptr ? root->ToUtf8() : std::string("null")));
}

void LayoutRebuilder::ReapplyDrivenProperties(RectTransform* driven)
{
    MarkLayoutForRebuild(driven);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* layoutRoot)
{
    EnsureStatics();
    // This rebuilder never enters the registry, so LayoutComplete is not called for it and it is
    // released here. There is no climb either: the pass covers layoutRoot and what lies below it,
    // not the groups above.
    LayoutRebuilder* rebuilder = s_Rebuilders->Get();
    rebuilder->Initialize(layoutRoot);
    rebuilder->Rebuild(CanvasUpdate::Layout);
    s_Rebuilders->Release(rebuilder);
}

void LayoutRebuilder::Rebuild(CanvasUpdate executing)
{
    // The other canvas update stages have no layout work.
    if (executing != CanvasUpdate::Layout)
        return;
    EnsureStatics();
    // Sizes before placement, and the horizontal axis first: a group's heights may depend on its width.
    PerformLayoutCalculation(m_ToRebuild, s_CalculateHorizontal);
    // Widths are written to the rects here, before any height is calculated.
    PerformLayoutControl(m_ToRebuild, s_SetHorizontal);
    PerformLayoutCalculation(m_ToRebuild, s_CalculateVertical);
    PerformLayoutControl(m_ToRebuild, s_SetVertical);
}

void LayoutRebuilder::LayoutComplete()
{
    EnsureStatics();
    // Once released, this object is cleared and may be handed out for another rect, so nothing may
    // use it after this call.
    s_Rebuilders->Release(this);
}

void LayoutRebuilder::StripDisabledBehavioursFromList(Tarvik::List<Component*>* components)
{
    // Runs backward because RemoveAt shifts the later entries down, and those have been checked
    // already. Components that are no Behaviour cannot be disabled and stay in the list.
    for (int32_t i = components->Count() - 1; i >= 0; --i)
    {
        auto* behaviour = Tarvik::As<Behaviour>((*components)[i]);
        if (behaviour != nullptr && !behaviour->get_isActiveAndEnabled())
            components->RemoveAt(i);
    }
}

void LayoutRebuilder::PerformLayoutControl(RectTransform* rect, PassAction* action)
{
    if (!ZorvaEngine::Object::op_Implicit(rect))
        return;
    // Each level of the recursion holds its own pooled list until it returns; a single shared one
    // would be overwritten by the children's queries.
    Tarvik::List<Component*>* components = ListPool<Component*>::Get();
    rect->GetComponents(Tarvik::TypeOf<ILayoutController>(), components);
    StripDisabledBehavioursFromList(components);
    // Without a controller here the descent stops: controllers further down are roots of their own.
    if (components->Count() > 0)
    {
        // A self controller sizes this rect before a group here places the children in it.
        for (int32_t i = 0; i < components->Count(); ++i)
            if (InterfaceOf<ILayoutSelfController>((*components)[i]) != nullptr)
                action->Invoke((*components)[i]);
        for (int32_t i = 0; i < components->Count(); ++i)
            if (InterfaceOf<ILayoutSelfController>((*components)[i]) == nullptr)
                action->Invoke((*components)[i]);
        // Parents act before their children, so a nested group finds its own rect already sized
        // when it places its content. A child without a RectTransform becomes null and ends that
        // branch.
        for (int32_t i = 0; i < rect->get_childCount(); ++i)
            PerformLayoutControl(Tarvik::As<RectTransform>(rect->GetChild(i)), action);
    }
    ListPool<Component*>::Release(components);
}

void LayoutRebuilder::PerformLayoutCalculation(RectTransform* rect, PassAction* action)
{
    if (!ZorvaEngine::Object::op_Implicit(rect))
        return;
    Tarvik::List<Component*>* components = ListPool<Component*>::Get();
    // The list holds what will be invoked, after disabled elements are stripped. The group query
    // below is not filtered that way, so a disabled group still lets the calculation reach its
    // children.
    rect->GetComponents(Tarvik::TypeOf<ILayoutElement>(), components);
    StripDisabledBehavioursFromList(components);
    // A subtree with neither an element nor a group here has nothing that reports sizes upward.
    if (components->Count() > 0 || rect->GetComponent(Tarvik::TypeOf<ILayoutGroup>()) != nullptr)
    {
        // Children first: a group's sizes are made of its children's.
        for (int32_t i = 0; i < rect->get_childCount(); ++i)
            PerformLayoutCalculation(Tarvik::As<RectTransform>(rect->GetChild(i)), action);
        for (int32_t i = 0; i < components->Count(); ++i)
            action->Invoke((*components)[i]);
    }
    ListPool<Component*>::Release(components);
}

bool LayoutRebuilder::ValidController(RectTransform* layoutRoot, Tarvik::List<Component*>* comps)
{
    if (!ZorvaEngine::Object::op_Implicit(layoutRoot))
        return false;
    layoutRoot->GetComponents(Tarvik::TypeOf<ILayoutController>(), comps);
    // One enabled controller is enough, be it a group or a self controller. The list belongs to
    // the caller and is only working space.
    for (int32_t i = 0; i < comps->Count(); ++i)
    {
        auto* behaviour = Tarvik::As<Behaviour>((*comps)[i]);
        if (ZorvaEngine::Object::op_Implicit(behaviour) && behaviour->get_isActiveAndEnabled())
            return true;
    }
    return false;
}

bool LayoutRebuilder::ValidLayoutGroup(RectTransform* parent, Tarvik::List<Component*>* comps)
{
    // A missing parent, or one that is no RectTransform, arrives as null and ends the climb in
    // MarkLayoutForRebuild.
    if (!ZorvaEngine::Object::op_Implicit(parent) || !ZorvaEngine::Object::op_Implicit(parent->get_gameObject()))
        return false;
    parent->GetComponents(Tarvik::TypeOf<ILayoutGroup>(), comps);
    for (int32_t i = 0; i < comps->Count(); ++i)
    {
        auto* behaviour = Tarvik::As<Behaviour>((*comps)[i]);
        if (ZorvaEngine::Object::op_Implicit(behaviour) && behaviour->get_isActiveAndEnabled())
            return true;
    }
    return false;
}

// For a row that holds a column that holds a button, a change on the button climbs past the column
// and marks the row, so one pass settles all three. A plain object in between stops the climb, and
// the groups above it are not marked.
void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect)
{
    if (!ZorvaEngine::Object::op_Implicit(rect) || !ZorvaEngine::Object::op_Implicit(rect->get_gameObject()))
        return;
    Tarvik::List<Component*>* comps = ListPool<Component*>::Get();
    RectTransform* layoutRoot = rect;
    while (true)
    {
        auto* parent = Tarvik::As<RectTransform>(layoutRoot->get_parent());
        if (!ValidLayoutGroup(parent, comps))
            break;
        layoutRoot = parent;
    }
    // A rect with no group above is a root only when something lays it out.
    if (layoutRoot == rect && !ValidController(layoutRoot, comps))
    {
        // Nothing would be laid out, so no rebuilder is queued; the list still has to go back to
        // the pool on this early exit.
        ListPool<Component*>::Release(comps);
        return;
    }
    MarkLayoutRootForRebuild(layoutRoot);
    ListPool<Component*>::Release(comps);
}

void LayoutRebuilder::MarkLayoutRootForRebuild(RectTransform* controller)
{
    if (controller == nullptr)
        return;
    EnsureStatics();
    LayoutRebuilder* rebuilder = s_Rebuilders->Get();
    rebuilder->Initialize(controller);
    // On success the registry holds the rebuilder until LayoutComplete releases it. When
    // registration is refused that call never comes for this one, so it goes back to the pool
    // here.
    if (!CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(rebuilder))
        s_Rebuilders->Release(rebuilder);
}
} // namespace ZorvaEngine::UI

TARVIK_REGISTER(ZorvaEngine::UI::LayoutRebuilder, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "LayoutRebuilder")
{
    using ZorvaEngine::UI::LayoutRebuilder;
    // The registry deals with rebuilders as canvas elements, and this interface is what lets it
    // call Rebuild and LayoutComplete.
    r.Implements<ZorvaEngine::UI::ICanvasElement>();
    r.Field("m_ToRebuild", &LayoutRebuilder::m_ToRebuild).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_CachedHashCode", &LayoutRebuilder::m_CachedHashCode).Flags(Tarvik::FieldAttributes::Private);
    constexpr uint32_t kPrivateStatic = Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static;
    r.StaticField("s_Rebuilders", &LayoutRebuilder::s_Rebuilders).Flags(kPrivateStatic);
    r.StaticField("s_CalculateHorizontal", &LayoutRebuilder::s_CalculateHorizontal).Flags(kPrivateStatic);
    r.StaticField("s_SetHorizontal", &LayoutRebuilder::s_SetHorizontal).Flags(kPrivateStatic);
    r.StaticField("s_CalculateVertical", &LayoutRebuilder::s_CalculateVertical).Flags(kPrivateStatic);
    r.StaticField("s_SetVertical", &LayoutRebuilder::s_SetVertical).Flags(kPrivateStatic);
    r.Method("Initialize", &LayoutRebuilder::Initialize);
    r.Method("Clear", &LayoutRebuilder::Clear);
    r.Method("get_transform", &LayoutRebuilder::get_transform);
    r.Method("IsDestroyed", &LayoutRebuilder::IsDestroyed);
    r.Method("Rebuild", &LayoutRebuilder::Rebuild);
    r.Method("LayoutComplete", &LayoutRebuilder::LayoutComplete);
    r.Method("GraphicUpdateComplete", &LayoutRebuilder::GraphicUpdateComplete);
    r.Method("GetHashCode", &LayoutRebuilder::GetHashCode);
    r.Method("Equals", &LayoutRebuilder::Equals);
    r.Method("ToString", &LayoutRebuilder::ToString);
    // These two are the ways in; the climb, the pass helpers and MarkLayoutRootForRebuild are not
    // registered.
    r.Method("MarkLayoutForRebuild", &LayoutRebuilder::MarkLayoutForRebuild);
    r.Method("ForceRebuildLayoutImmediate", &LayoutRebuilder::ForceRebuildLayoutImmediate);
}
