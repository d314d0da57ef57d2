/*
 * Collects canvas elements that asked for a rebuild and rebuilds them together when the
 * will-render event calls PerformUpdate. The static entry points go through get_instance, whose
 * first call creates the registry and thereby subscribes it to that event. Two queues carry the
 * work, and a flag for each tells the register and unregister methods that its pass is running.
 * PerformUpdate first drops null and destroyed entries, because the sort and the completion loops
 * after it use the entries without a check. RunPhases then drives either queue through its range
 * of phases.
 */
#include "packages/ui/Core/CanvasUpdateRegistry.h"

#include "packages/ui/Core/ClipperRegistry.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/UI/Canvas.h"
#include "ScriptAPI/UI/RectTransformUtility.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <string>

namespace ZorvaEngine::UI
{
namespace
{
// Names an element for an error message; a missing object and a null ToString result both read as
// "null", so logging copes with either.
std::string Describe(ICanvasElement* element)
{
    Tarvik::Object* object = Tarvik::AsObject(element);
    Tarvik::String* text = object != nullptr ? object->ToString() : nullptr;
    return text != nullptr ? text->ToUtf8() : std::string("null");
}

void LogElementError(const char* before, ICanvasElement* element, const char* after)
{
    Debug::LogError(Tarvik::String::New(std::string(before) + Describe(element) + after));
}

// The element's transform as the context of a logged failure; null when even that fails.
Transform* ContextOf(ICanvasElement* element)
{
    // RunPhases calls this from inside its catch block, so an exception from get_transform here
    // would escape that block and end the whole pass.
    try
    {
        return element != nullptr ? element->get_transform() : nullptr;
    }
    catch (const Tarvik::ThrownException&)
    {
        return nullptr;
    }
}
} // namespace

CanvasUpdateRegistry* CanvasUpdateRegistry::s_Instance = nullptr;

// Both queues exist before the subscription is made, as PerformUpdate uses them without a null
// check.
CanvasUpdateRegistry::CanvasUpdateRegistry()
    : m_LayoutRebuildQueue(Tarvik::New<IndexedSet<ICanvasElement*>>()),
      m_GraphicRebuildQueue(Tarvik::New<IndexedSet<ICanvasElement*>>())
{
    // The handler is bound to this one instance. A second registry would run its own update with
    // its own queues on the same event.
    Canvas::add_willRenderCanvases(
        Canvas::WillRenderCanvasesHandler::Create(this, &CanvasUpdateRegistry::PerformUpdate));
}

CanvasUpdateRegistry* CanvasUpdateRegistry::get_instance()
{
    if (s_Instance == nullptr)
        s_Instance = Tarvik::New<CanvasUpdateRegistry>();
    return s_Instance;
}

// RunPhases asks this before each Rebuild call, since an element that was valid when the queue was
// cleaned can be destroyed by another element's Rebuild.
bool CanvasUpdateRegistry::ObjectValidForUpdate(ICanvasElement* element)
{
    if (element == nullptr)
        return false;
    // A plain script object is always valid; an engine object only while its peer lives.
    if (auto* engineObject = Tarvik::As<ZorvaEngine::Object>(Tarvik::AsObject(element)))
        return ZorvaEngine::Object::op_Implicit(engineObject);
    return true;
}

void CanvasUpdateRegistry::CleanInvalidItems()
{
    // Backwards: a removal moves the last entry into the freed slot, which was already visited.
    for (int32_t i = m_LayoutRebuildQueue->get_Count() - 1; i >= 0; --i)
    {
        ICanvasElement* item = m_LayoutRebuildQueue->get_Item(i);
        if (item == nullptr)
        {
            // A null entry is dropped without a completion call, as there is nothing to call it
            // on.
            m_LayoutRebuildQueue->RemoveAt(i);
            continue;
        }
        if (item->IsDestroyed())
        {
            // The entry is removed before the element is told, so the index is no longer needed
            // once the element's own code has run.
            m_LayoutRebuildQueue->RemoveAt(i);
            item->LayoutComplete();
        }
    }
    // The graphic queue gets the same treatment, with its own completion call.
    for (int32_t i = m_GraphicRebuildQueue->get_Count() - 1; i >= 0; --i)
    {
        ICanvasElement* item = m_GraphicRebuildQueue->get_Item(i);
        if (item == nullptr)
        {
            m_GraphicRebuildQueue->RemoveAt(i);
            continue;
        }
        if (item->IsDestroyed())
        {
            m_GraphicRebuildQueue->RemoveAt(i);
            item->GraphicUpdateComplete();
        }
    }
}

// Counts the ancestors of a transform: a root gives 0, and a button in a panel in a root canvas
// gives 2. A null or destroyed transform also gives 0 and so sorts with the roots.
int32_t CanvasUpdateRegistry::ParentCount(Transform* child)
{
    if (!ZorvaEngine::Object::op_Implicit(child))
        return 0;
    int32_t count = 0;
    for (Transform* parent = child->get_parent(); ZorvaEngine::Object::op_Implicit(parent);
         parent = parent->get_parent())
        ++count;
    return count;
}

// Orders by depth, shallowest first: depths 1 and 3 give -2, which puts x before y. The counts are
// never negative, so the subtraction cannot overflow. Both arguments must be non-null, which
// CleanInvalidItems sees to before the sort.
int32_t CanvasUpdateRegistry::SortLayoutList(ICanvasElement* x, ICanvasElement* y)
{
    return ParentCount(x->get_transform()) - ParentCount(y->get_transform());
}

// The phase is the outer loop, so the queue finishes one phase before any element enters the next;
// for layout, that means BeforeLayout has run for the queued elements before the first Layout
// call. An element added during a later phase does not get the earlier ones.
void CanvasUpdateRegistry::RunPhases(IndexedSet<ICanvasElement*>* queue, CanvasUpdate first, CanvasUpdate last)
{
    for (int32_t phase = static_cast<int32_t>(first); phase <= static_cast<int32_t>(last); ++phase)
    {
        // The count is read again each step: an element queued during the pass still runs in it.
        for (int32_t j = 0; j < queue->get_Count(); ++j)
        {
            ICanvasElement* element = queue->get_Item(j);
            // The try block covers a single element and phase, so after a failure the loop goes on
            // with the next element, and the failing one is still called in later phases.
            try
            {
                if (ObjectValidForUpdate(element))
                    element->Rebuild(static_cast<CanvasUpdate>(phase));
            }
            catch (const Tarvik::ThrownException& e)
            {
                Debug::LogException(e.Get(), ContextOf(element));
            }
        }
    }
}

void CanvasUpdateRegistry::PerformUpdate()
{
    UISystemProfilerApi::BeginSample(UISystemProfilerApi::SampleType::Layout);
    // Cleaning comes before the sort, which reads the transform of each entry.
    CleanInvalidItems();

    // While this is set, layout unregistration is refused but layout registration is still
    // accepted.
    m_PerformingLayoutUpdate = true;
    // Sorted once, before the phases. An element that joins during the pass is not sorted in by
    // depth.
    m_LayoutRebuildQueue->Sort(&SortLayoutList);
    RunPhases(m_LayoutRebuildQueue, CanvasUpdate::BeforeLayout, CanvasUpdate::AfterLayout);
    // Completion is reported after the last phase, while the queue still holds its entries; only
    // then is it cleared.
    for (int32_t i = 0; i < m_LayoutRebuildQueue->get_Count(); ++i)
        m_LayoutRebuildQueue->get_Item(i)->LayoutComplete();
    m_LayoutRebuildQueue->Clear();
    m_PerformingLayoutUpdate = false;

    // Clipping runs on finished layout and while neither flag is set, so a clipper may still queue
    // graphics for the pass below. A layout request made here waits for the next update, as the
    // layout queue has already been run and cleared.
    ClipperRegistry::get_instance()->Cull();

    // From here to the reset, the graphic queue accepts neither registrations nor removals. It is
    // not sorted, since graphics are rebuilt in queue order.
    m_PerformingGraphicUpdate = true;
    RunPhases(m_GraphicRebuildQueue, CanvasUpdate::BeforeRender, CanvasUpdate::LateBeforeRender);
    for (int32_t i = 0; i < m_GraphicRebuildQueue->get_Count(); ++i)
        m_GraphicRebuildQueue->get_Item(i)->GraphicUpdateComplete();
    m_GraphicRebuildQueue->Clear();
    m_PerformingGraphicUpdate = false;
    UISystemProfilerApi::EndSample(UISystemProfilerApi::SampleType::Layout);
}

// Returns true only when the element was newly queued. There is no check for a running pass,
// because a layout rebuild may ask for further elements, which RunPhases then picks up.
bool CanvasUpdateRegistry::InternalRegisterCanvasElementForLayoutRebuild(ICanvasElement* element)
{
    if (m_LayoutRebuildQueue->Contains(element))
        return false;
    return m_LayoutRebuildQueue->AddUnique(element);
}

// False means either that the element was already queued or that the graphic pass is running; only
// the second case is logged.
bool CanvasUpdateRegistry::InternalRegisterCanvasElementForGraphicRebuild(ICanvasElement* element)
{
    if (m_PerformingGraphicUpdate)
    {
        LogElementError("The graphic rebuild is running: ", element, " cannot be queued for a graphic rebuild now.");
        return false;
    }
    return m_GraphicRebuildQueue->AddUnique(element);
}

void CanvasUpdateRegistry::InternalUnRegisterCanvasElementForLayoutRebuild(ICanvasElement* element)
{
    // Removal during the pass would upset the index in RunPhases. With A, B, C, D queued and B
    // being rebuilt, removing A would move D into slot 0, which is already passed, and D would
    // miss the phase.
    if (m_PerformingLayoutUpdate)
    {
        LogElementError("The layout rebuild is running: ", element, " stays queued for it.");
        return;
    }
    // The completion call is made whether or not the element was queued, so implementations must
    // accept it without a preceding rebuild.
    element->LayoutComplete();
    m_LayoutRebuildQueue->Remove(element);
}

void CanvasUpdateRegistry::InternalUnRegisterCanvasElementForGraphicRebuild(ICanvasElement* element)
{
    // Refused for the same reason as in the layout queue: the running loop walks this set by
    // index.
    if (m_PerformingGraphicUpdate)
    {
        LogElementError("The graphic rebuild is running: ", element, " stays queued for it.");
        return;
    }
    element->GraphicUpdateComplete();
    m_GraphicRebuildQueue->Remove(element);
}

// Drops the result; callers that need to know whether the element was newly queued use the Try
// variant.
void CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(ICanvasElement* element)
{
    get_instance()->InternalRegisterCanvasElementForLayoutRebuild(element);
}

bool CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(ICanvasElement* element)
{
    return get_instance()->InternalRegisterCanvasElementForLayoutRebuild(element);
}

void CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(ICanvasElement* element)
{
    get_instance()->InternalRegisterCanvasElementForGraphicRebuild(element);
}

bool CanvasUpdateRegistry::TryRegisterCanvasElementForGraphicRebuild(ICanvasElement* element)
{
    return get_instance()->InternalRegisterCanvasElementForGraphicRebuild(element);
}

// The two queues decide separately. During the layout pass the element stays in the layout queue
// with a logged error, yet still leaves the graphic queue.
void CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(ICanvasElement* element)
{
    CanvasUpdateRegistry* registry = get_instance();
    registry->InternalUnRegisterCanvasElementForLayoutRebuild(element);
    registry->InternalUnRegisterCanvasElementForGraphicRebuild(element);
}

// Asking creates the registry if there is none yet; the answer is then false.
bool CanvasUpdateRegistry::IsRebuildingLayout()
{
    return get_instance()->m_PerformingLayoutUpdate;
}

bool CanvasUpdateRegistry::IsRebuildingGraphics()
{
    return get_instance()->m_PerformingGraphicUpdate;
}
} // namespace ZorvaEngine::UI

TARVIK_REGISTER_ENUM(ZorvaEngine::UI::CanvasUpdate, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "CanvasUpdate");

TARVIK_REGISTER(ZorvaEngine::UI::ICanvasElement, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "ICanvasElement")
{
    using ZorvaEngine::UI::ICanvasElement;
    r.Method("Rebuild", &ICanvasElement::Rebuild);
    r.Method("get_transform", &ICanvasElement::get_transform);
    r.Method("LayoutComplete", &ICanvasElement::LayoutComplete);
    r.Method("GraphicUpdateComplete", &ICanvasElement::GraphicUpdateComplete);
    r.Method("IsDestroyed", &ICanvasElement::IsDestroyed);
}

TARVIK_REGISTER(ZorvaEngine::UI::CanvasUpdateRegistry, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI",
                "CanvasUpdateRegistry")
{
    using ZorvaEngine::UI::CanvasUpdateRegistry;
    // The registered flags are independent of C++ access: this field and those below are public
    // members in C++ but are registered as private.
    r.StaticField("s_Instance", &CanvasUpdateRegistry::s_Instance)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.Field("m_PerformingLayoutUpdate", &CanvasUpdateRegistry::m_PerformingLayoutUpdate)
        .Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_PerformingGraphicUpdate", &CanvasUpdateRegistry::m_PerformingGraphicUpdate)
        .Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_LayoutRebuildQueue", &CanvasUpdateRegistry::m_LayoutRebuildQueue)
        .Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_GraphicRebuildQueue", &CanvasUpdateRegistry::m_GraphicRebuildQueue)
        .Flags(Tarvik::FieldAttributes::Private);
    r.Method("get_instance", &CanvasUpdateRegistry::get_instance);
    r.Method("RegisterCanvasElementForLayoutRebuild", &CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild);
    r.Method("TryRegisterCanvasElementForLayoutRebuild",
             &CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild);
    r.Method("RegisterCanvasElementForGraphicRebuild", &CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild);
    r.Method("TryRegisterCanvasElementForGraphicRebuild",
             &CanvasUpdateRegistry::TryRegisterCanvasElementForGraphicRebuild);
    r.Method("UnRegisterCanvasElementForRebuild", &CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild);
    r.Method("IsRebuildingLayout", &CanvasUpdateRegistry::IsRebuildingLayout);
    r.Method("IsRebuildingGraphics", &CanvasUpdateRegistry::IsRebuildingGraphics);
    r.Method("PerformUpdate", &CanvasUpdateRegistry::PerformUpdate);
}
