/*
 * Runs the event loop: picks an input module, lets it process input, tracks the selected object
 * and gathers sorted raycast hits. Enabled systems share one static list whose first entry is the
 * current one, and Update does nothing for the others. UpdateModules fills the module list that
 * Update walks, so modules have to be collected there before one can become active. RaycastAll
 * collects hits from the registered raycasters and orders them with RaycastComparer. Selection
 * changes send a deselect and then a select event, under a guard that refuses nested changes.
 */
#include "packages/ui/EventSystem/EventSystem.h"

#include "packages/ui/Core/ListPool.h"
#include "packages/ui/EventSystem/BaseRaycaster.h"
#include "packages/ui/EventSystem/EventData.h"
#include "packages/ui/EventSystem/ExecuteEvents.h"
#include "packages/ui/EventSystem/InputModules/BaseInputModule.h"
#include "packages/ui/EventSystem/RaycasterRegistry.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/LayerMask.h"
#include "ScriptAPI/Core/SerializationAttributes.h"

#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

#include <algorithm>
#include <string>

namespace ZorvaEngine::UI
{
// Null until EventSystems() creates it on first use, so code should go through that function. The
// order matters: entry 0 is the current system.
Tarvik::List<EventSystem*>* EventSystem::m_EventSystems = nullptr;
// Shared by the sorts of all event systems and kept between them, so that a raycast does not need
// a new array each time.
Tarvik::Array<RaycastResult>* EventSystem::s_SortScratch = nullptr;

namespace
{
bool Same(ZorvaEngine::Object* a, ZorvaEngine::Object* b)
{
    return ZorvaEngine::Object::op_Equality(a, b);
}

// Merge sort through a scratch array in collector memory: the results hold script references, and a comparison
// that is not a strict order (several raycasters' rules can disagree) must not lead the sort out of the range.
void SortResults(RaycastResult* items, int32_t count, Tarvik::Array<RaycastResult>*& scratch)
{
    // Nothing to order, and returning here also avoids creating the scratch array for it.
    if (count < 2)
        return;
    // Replaced only when too small: after a sort of 5 results, a sort of 3 keeps using the array
    // of 5.
    if (scratch == nullptr || scratch->Length() < count)
        scratch = Tarvik::Array<RaycastResult>::New(count);
    RaycastResult* from = items;
    RaycastResult* to = scratch->Items();
    // Merges sorted runs of 1, 2, 4 and so on. For 5 results the passes use widths 1, 2 and 4, and
    // the loop stops at 8.
    for (int32_t width = 1; width < count; width *= 2)
    {
        for (int32_t lo = 0; lo < count; lo += 2 * width)
        {
            // Both ends are clamped to count. With 5 results, width 2 and lo 4, mid and hi are
            // both 5, so the second run is empty and the last item is just copied.
            const int32_t mid = std::min(lo + width, count);
            const int32_t hi = std::min(lo + 2 * width, count);
            int32_t a = lo, b = mid, out = lo;
            // The right item is taken only when it strictly precedes the left one, so equal
            // results keep their order. The index checks alone bound the loop, whatever the
            // comparer answers.
            while (a < mid && b < hi)
                to[out++] = EventSystem::RaycastComparer(from[b], from[a]) < 0 ? from[b++] : from[a++];
            while (a < mid)
                to[out++] = from[a++];
            while (b < hi)
                to[out++] = from[b++];
        }
        // Each pass writes into the other buffer, so after the swap from holds the newest order.
        std::swap(from, to);
    }
    // An odd number of passes ends in the scratch array and has to be copied back: 5 results take
    // three passes and need the copy, 3 results take two and do not.
    if (from != items)
        for (int32_t i = 0; i < count; ++i)
            items[i] = from[i];
    // The static array outlives the sort, so the used slots are emptied to keep it from holding on
    // to raycasters and objects of old results.
    for (int32_t i = 0; i < count; ++i)
        scratch->Items()[i] = RaycastResult{};
}
} // namespace

EventSystem::EventSystem() : m_SystemInputModules(Tarvik::New<Tarvik::List<BaseInputModule*>>()) {}

Tarvik::List<EventSystem*>* EventSystem::EventSystems()
{
    if (m_EventSystems == nullptr)
        m_EventSystems = Tarvik::New<Tarvik::List<EventSystem*>>();
    return m_EventSystems;
}

// Gives the first system in the list, or null when none is enabled.
EventSystem* EventSystem::get_current()
{
    Tarvik::List<EventSystem*>* systems = EventSystems();
    return systems->Count() > 0 ? (*systems)[0] : nullptr;
}

void EventSystem::set_current(EventSystem* value)
{
    Tarvik::List<EventSystem*>* systems = EventSystems();
    // A system that is not in the list, such as a disabled one, is ignored and the current one
    // stays.
    const int32_t index = systems->IndexOf(value);
    if (index < 0)
        return;
    // Moves the system to the front and keeps the order of the rest: with A, B, C, choosing C
    // gives C, A, B. Removing first keeps the index valid, as an insert at 0 would shift it.
    systems->RemoveAt(index);
    systems->Insert(0, value);
}

void EventSystem::UpdateModules()
{
    // A pooled list takes the search result, because GetComponents fills a list of Component
    // pointers while the field holds BaseInputModule pointers.
    Tarvik::List<Component*>* found = ListPool<Component*>::Get();
    GetComponents(Tarvik::TypeOf<BaseInputModule>(), found);
    m_SystemInputModules->Clear();
    for (int32_t i = 0; i < found->Count(); ++i)
        m_SystemInputModules->Add(static_cast<BaseInputModule*>((*found)[i]));
    // Released only after its entries were copied, since the pool may hand the list out again.
    ListPool<Component*>::Release(found);
    // Runs backwards, so that removing an entry does not shift the ones still to be checked.
    for (int32_t i = m_SystemInputModules->Count() - 1; i >= 0; --i)
    {
        BaseInputModule* module = (*m_SystemInputModules)[i];
        if (!ZorvaEngine::Object::op_Implicit(module) || !module->IsActive())
            m_SystemInputModules->RemoveAt(i);
    }
}

void EventSystem::SetSelectedGameObject(GameObject* selected, BaseEventData* pointer)
{
    // Reached when a select or deselect handler tries to change the selection while this method is
    // still sending events.
    if (m_SelectionGuard)
    {
        Tarvik::String* name = ZorvaEngine::Object::op_Implicit(selected) ? selected->get_name() : nullptr;
        Debug::LogError(Tarvik::String::New("A selection change is already running: " +
                                            (name != nullptr ? name->ToUtf8() : std::string("null")) +
                                            " was not selected."),
                        this);
        // The nested request is dropped, not queued, and the outer change carries on.
        return;
    }
    m_SelectionGuard = true;
    // Selecting the object that is already selected sends no events. The guard must be lowered
    // here too, or every later change would be refused.
    if (Same(selected, m_CurrentSelected))
    {
        m_SelectionGuard = false;
        return;
    }
    // The deselect event goes out while m_CurrentSelected is still the old object, and the select
    // event after it has become the new one. Handlers that read the selection therefore see the
    // object their event is about.
    ExecuteEvents::Execute<IDeselectHandler>(m_CurrentSelected, pointer, ExecuteEvents::get_deselectHandler());
    m_CurrentSelected = selected;
    ExecuteEvents::Execute<ISelectHandler>(m_CurrentSelected, pointer, ExecuteEvents::get_selectHandler());
    m_SelectionGuard = false;
}

void EventSystem::SetSelectedGameObject(GameObject* selected)
{
    if (m_DummyData == nullptr)
        m_DummyData = Tarvik::New<BaseEventData>(this);
    // The same data object serves each call without event data, so a used flag left by an earlier
    // handler has to be cleared first.
    m_DummyData->Reset();
    SetSelectedGameObject(selected, m_DummyData);
}

// Negative puts lhs first, that is, in front. The criteria run from coarse to fine: camera depth,
// the raycasters' two priorities, sorting layer, sorting order, depth, distance and last the
// index. Each one decides only when the values differ.
int32_t EventSystem::RaycastComparer(RaycastResult lhs, RaycastResult rhs)
{
    // Hits of one raycaster share its camera and priorities, so these checks would tie and are
    // skipped.
    if (!Same(lhs.module, rhs.module))
    {
        Camera* lhsCamera = lhs.module != nullptr ? lhs.module->get_eventCamera() : nullptr;
        Camera* rhsCamera = rhs.module != nullptr ? rhs.module->get_eventCamera() : nullptr;
        // Camera depth counts only when both hits have a camera. Otherwise the priorities decide,
        // for example between a raycaster with a camera and one without.
        if (lhsCamera != nullptr && rhsCamera != nullptr)
        {
            const float lhsDepth = lhsCamera->get_depth();
            const float rhsDepth = rhsCamera->get_depth();
            // The camera drawn later (greater depth) is in front.
            if (lhsDepth != rhsDepth)
                return lhsDepth < rhsDepth ? 1 : -1;
        }
        // A hit without a module gets the same value that BaseRaycaster returns by default, so it
        // ties with a raycaster that does not override the priority.
        const int32_t lhsSort = lhs.module != nullptr ? lhs.module->get_sortOrderPriority() : INT32_MIN;
        const int32_t rhsSort = rhs.module != nullptr ? rhs.module->get_sortOrderPriority() : INT32_MIN;
        // The larger priority comes first: 5 against 2 gives -1. The values are compared rather
        // than subtracted, since a difference involving INT32_MIN could overflow.
        if (lhsSort != rhsSort)
            return rhsSort < lhsSort ? -1 : 1;
        const int32_t lhsRender = lhs.module != nullptr ? lhs.module->get_renderOrderPriority() : INT32_MIN;
        const int32_t rhsRender = rhs.module != nullptr ? rhs.module->get_renderOrderPriority() : INT32_MIN;
        if (lhsRender != rhsRender)
            return rhsRender < lhsRender ? -1 : 1;
    }
    if (lhs.sortingLayer != rhs.sortingLayer)
    {
        // The IDs only show that the layers differ; their order comes from the layer values. This
        // branch returns in each case, so the sorting order is compared only within one layer.
        const int32_t rid = SortingLayer::GetLayerValueFromID(rhs.sortingLayer);
        const int32_t lid = SortingLayer::GetLayerValueFromID(lhs.sortingLayer);
        return rid < lid ? -1 : (rid > lid ? 1 : 0);
    }
    if (lhs.sortingOrder != rhs.sortingOrder)
        return rhs.sortingOrder < lhs.sortingOrder ? -1 : 1;
    // Depths are comparable only under one root raycaster (one canvas hierarchy).
    if (lhs.depth != rhs.depth && lhs.module != nullptr && rhs.module != nullptr &&
        Same(lhs.module->get_rootRaycaster(), rhs.module->get_rootRaycaster()))
        return rhs.depth < lhs.depth ? -1 : 1;
    // The nearer hit comes first: 2 against 7 gives -1.
    if (lhs.distance != rhs.distance)
        return lhs.distance < rhs.distance ? -1 : 1;
    // The last tie-break puts the lower index first. Equal indices give 0, and the sort then keeps
    // the order in which the hits were added.
    return lhs.index < rhs.index ? -1 : (lhs.index > rhs.index ? 1 : 0);
}

void EventSystem::RaycastAll(PointerEventData* eventData, Tarvik::List<RaycastResult>* raycastResults)
{
    // Raycasters append to the list, so hits of an earlier call have to go first.
    raycastResults->Clear();
    Tarvik::List<BaseRaycaster*>* modules = RaycasterRegistry::GetRaycasters();
    // The length is read again each step: a raycaster may enable or disable others.
    for (int32_t i = 0; i < modules->Count(); ++i)
    {
        BaseRaycaster* module = (*modules)[i];
        if (!ZorvaEngine::Object::op_Implicit(module) || !module->IsActive())
            continue;
        module->Raycast(eventData, raycastResults);
    }
    // Sorts the list's own array in place. The count is passed separately, because the array
    // behind a list can be longer than the number of entries in use.
    SortResults(raycastResults->Items()->Items(), raycastResults->Count(), s_SortScratch);
}

bool EventSystem::IsPointerOverGameObject(int32_t pointerId)
{
    // Without an active input module there is nothing that tracks pointers, so the answer is
    // false.
    if (m_CurrentInputModule == nullptr)
        return false;
    return m_CurrentInputModule->IsPointerOverGameObject(pointerId);
}

void EventSystem::OnEnable()
{
    UIBehaviour::OnEnable();
    // Added at the end, so a system enabled later does not replace the current one unless
    // set_current moves it to the front.
    EventSystems()->Add(this);
}

void EventSystem::OnDisable()
{
    if (m_CurrentInputModule != nullptr)
    {
        // The module is deactivated while the system is still in the list, and so still current if
        // it was before.
        m_CurrentInputModule->DeactivateModule();
        m_CurrentInputModule = nullptr;
    }
    // If this was the first entry, the next one in the list becomes current.
    EventSystems()->Remove(this);
    UIBehaviour::OnDisable();
}

// Updates each module in the list, not just the active one, so an inactive module can notice input
// that should activate it.
void EventSystem::TickModules()
{
    for (int32_t i = 0; i < m_SystemInputModules->Count(); ++i)
        if ((*m_SystemInputModules)[i] != nullptr)
            (*m_SystemInputModules)[i]->UpdateModule();
}

void EventSystem::Update()
{
    // Several systems may be enabled, but only the first in the list may drive modules, so that
    // input is not handled twice.
    if (get_current() != this)
        return;
    // Has to come before the choice below, so that ShouldActivateModule answers from this frame's
    // update.
    TickModules();

    bool changedModule = false;
    for (int32_t i = 0; i < m_SystemInputModules->Count(); ++i)
    {
        BaseInputModule* module = (*m_SystemInputModules)[i];
        // The first supported module that asks for activation wins, so list order is priority. The
        // loop stops even when that module is already active, which keeps later ones from taking
        // over.
        if (module->IsModuleSupported() && module->ShouldActivateModule())
        {
            if (m_CurrentInputModule != module)
            {
                ChangeEventModule(module);
                changedModule = true;
            }
            break;
        }
    }
    // When no module asked and none is active, the first supported one is used, so that there is
    // something to process input from the next frame on.
    if (m_CurrentInputModule == nullptr)
    {
        for (int32_t i = 0; i < m_SystemInputModules->Count(); ++i)
        {
            BaseInputModule* module = (*m_SystemInputModules)[i];
            if (module->IsModuleSupported())
            {
                ChangeEventModule(module);
                changedModule = true;
                break;
            }
        }
    }
    // The frame that changes the module processes no input.
    if (!changedModule && m_CurrentInputModule != nullptr)
        m_CurrentInputModule->Process();
}

void EventSystem::ChangeEventModule(BaseInputModule* module)
{
    if (m_CurrentInputModule == module)
        return;
    // The old module is shut down before the new one starts, so the two are not active together.
    // The field changes last and still names the old module during both calls.
    if (m_CurrentInputModule != nullptr)
        m_CurrentInputModule->DeactivateModule();
    if (module != nullptr)
        module->ActivateModule();
    m_CurrentInputModule = module;
}

Tarvik::String* EventSystem::ToString()
{
    std::string text = "Selected object: ";
    GameObject* selected = get_currentSelectedGameObject();
    Tarvik::String* name = ZorvaEngine::Object::op_Implicit(selected) ? selected->get_name() : nullptr;
    text += name != nullptr ? name->ToUtf8() : std::string();
    text += "\n\n\n";
    // Ends with the active module's own description, after the selected object's name, which is
    // left empty when nothing is selected.
    if (m_CurrentInputModule != nullptr)
    {
        Tarvik::String* module = m_CurrentInputModule->ToString();
        text += module != nullptr ? module->ToUtf8() : std::string();
    }
    else
        text += "No input module is active.";
    return Tarvik::String::New(text);
}
} // namespace ZorvaEngine::UI

namespace
{
// Builds the attribute that lets data serialized under the name "m_Selected" load into the field
// it is attached to. Changing the string would lose that value from such data.
Tarvik::Object* FormerlySelected()
{
    return Tarvik::New<ZorvaEngine::Serialization::FormerlySerializedAsAttribute>(Tarvik::String::New("m_Selected"));
}
} // namespace

TARVIK_REGISTER(ZorvaEngine::UI::EventSystem, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "EventSystem")
{
    using ZorvaEngine::GameObject;
    using ZorvaEngine::SerializeField;
    using ZorvaEngine::UI::EventSystem;
    constexpr uint32_t kPrivate = Tarvik::FieldAttributes::Private;
    constexpr uint32_t kPrivateStatic = Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static;
    r.Field("m_SystemInputModules", &EventSystem::m_SystemInputModules).Flags(kPrivate);
    r.Field("m_CurrentInputModule", &EventSystem::m_CurrentInputModule).Flags(kPrivate);
    r.Field("m_FirstSelected", &EventSystem::m_FirstSelected)
        .Attribute<SerializeField>()
        .Attribute<ZorvaEngine::Serialization::FormerlySerializedAsAttribute>(&FormerlySelected);
    r.Field("m_SendNavigationEvents", &EventSystem::m_SendNavigationEvents).Attribute<SerializeField>();
    r.Field("m_DragThreshold", &EventSystem::m_DragThreshold).Attribute<SerializeField>();
    r.Field("m_CurrentSelected", &EventSystem::m_CurrentSelected).Flags(kPrivate);
    r.Field("m_HasFocus", &EventSystem::m_HasFocus).Flags(kPrivate);
    r.Field("m_SelectionGuard", &EventSystem::m_SelectionGuard).Flags(kPrivate);
    r.Field("m_DummyData", &EventSystem::m_DummyData).Flags(kPrivate);
    r.StaticField("m_EventSystems", &EventSystem::m_EventSystems).Flags(kPrivateStatic);
    r.StaticField("s_SortScratch", &EventSystem::s_SortScratch).Flags(kPrivateStatic);
    r.Method("get_current", &EventSystem::get_current);
    r.Method("set_current", &EventSystem::set_current);
    r.Method("get_sendNavigationEvents", &EventSystem::get_sendNavigationEvents);
    r.Method("set_sendNavigationEvents", &EventSystem::set_sendNavigationEvents);
    r.Method("get_pixelDragThreshold", &EventSystem::get_pixelDragThreshold);
    r.Method("set_pixelDragThreshold", &EventSystem::set_pixelDragThreshold);
    r.Method("get_currentInputModule", &EventSystem::get_currentInputModule);
    r.Method("get_firstSelectedGameObject", &EventSystem::get_firstSelectedGameObject);
    r.Method("set_firstSelectedGameObject", &EventSystem::set_firstSelectedGameObject);
    r.Method("get_currentSelectedGameObject", &EventSystem::get_currentSelectedGameObject);
    r.Method("get_isFocused", &EventSystem::get_isFocused);
    r.Method("get_alreadySelecting", &EventSystem::get_alreadySelecting);
    r.Method("UpdateModules", &EventSystem::UpdateModules);
    // The method is overloaded, so its address alone is ambiguous; the cast picks the version by
    // its parameter list. Both versions are registered under one name.
    r.Method("SetSelectedGameObject", static_cast<void (EventSystem::*)(GameObject*, ZorvaEngine::UI::BaseEventData*)>(
                                          &EventSystem::SetSelectedGameObject));
    r.Method("SetSelectedGameObject",
             static_cast<void (EventSystem::*)(GameObject*)>(&EventSystem::SetSelectedGameObject));
    r.Method("RaycastAll", &EventSystem::RaycastAll);
    r.Method("RaycastComparer", &EventSystem::RaycastComparer);
    r.Method("IsPointerOverGameObject", static_cast<bool (EventSystem::*)()>(&EventSystem::IsPointerOverGameObject));
    r.Method("IsPointerOverGameObject",
             static_cast<bool (EventSystem::*)(int32_t)>(&EventSystem::IsPointerOverGameObject));
    r.Method("OnEnable", &EventSystem::OnEnable);
    r.Method("OnDisable", &EventSystem::OnDisable);
    r.Method("OnApplicationFocus", &EventSystem::OnApplicationFocus);
    r.Method("Update", &EventSystem::Update);
    r.Method("ChangeEventModule", &EventSystem::ChangeEventModule);
    r.Method("ToString", &EventSystem::ToString);
}
