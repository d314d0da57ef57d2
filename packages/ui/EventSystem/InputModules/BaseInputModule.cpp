/*
 * Finds a module's input source, hands out reusable event data and sends enter and exit events as
 * a pointer moves over the hierarchy. OnEnable looks up the event system that the event data is
 * built with, so it has to run before that data is first requested. Hover state lives in the
 * pointer's own data, as pointerEnter and the hovered list, and HandlePointerExitAndEnter keeps
 * the two in step with the events it sends. The block at the end registers the fields and methods
 * by name with the Tarvik runtime.
 */
#include "packages/ui/EventSystem/InputModules/BaseInputModule.h"

#include "packages/ui/Core/ListPool.h"
#include "packages/ui/EventSystem/EventSystem.h"
#include "packages/ui/EventSystem/ExecuteEvents.h"
#include "packages/ui/EventSystem/InputModules/BaseInput.h"

#include "ScriptAPI/Core/ComponentAttributes.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

#include <cmath>

namespace ZorvaEngine::UI
{
// One list serves repeated raycasts. Whoever fills it clears it again after reading, as
// PointerInputModule::RaycastInto does.
BaseInputModule::BaseInputModule() : m_RaycastResultCache(Tarvik::New<Tarvik::List<RaycastResult>>()) {}

BaseInput* BaseInputModule::get_input()
{
    if (m_InputOverride != nullptr)
        return m_InputOverride;
    // The search below runs only until a default is found or added; later calls end here.
    if (m_DefaultInput != nullptr)
        return m_DefaultInput;
    Tarvik::List<Component*>* inputs = ListPool<Component*>::Get();
    GetComponents(Tarvik::TypeOf<BaseInput>(), inputs);
    for (int32_t i = 0; i < inputs->Count(); ++i)
    {
        Component* candidate = (*inputs)[i];
        // A derived source is somebody's override, not the plain default.
        if (candidate != nullptr && candidate->GetClass() == Tarvik::ClassOf<BaseInput>())
        {
            m_DefaultInput = static_cast<BaseInput*>(candidate);
            // Leaves the loop instead of returning, so that the pooled list still goes back to the
            // pool.
            break;
        }
    }
    ListPool<Component*>::Release(inputs);
    // Also reached when the object carries only derived sources; a plain one is then added beside
    // them.
    if (m_DefaultInput == nullptr)
        m_DefaultInput = get_gameObject()->AddComponent<BaseInput>();
    return m_DefaultInput;
}

// Fills one shared object, so a caller must not keep the result past the next call. The move
// vector holds the raw x and y even when the dead zone makes the direction None.
AxisEventData* BaseInputModule::GetAxisEventData(float x, float y, float moveDeadZone)
{
    if (m_AxisEventData == nullptr)
        m_AxisEventData = Tarvik::New<AxisEventData>(m_EventSystem);
    m_AxisEventData->Reset();
    m_AxisEventData->set_moveVector(Vector2(x, y));
    m_AxisEventData->set_moveDir(DetermineMoveDirection(x, y, moveDeadZone));
    return m_AxisEventData;
}

// Hands out the same object on each call, reset; data from an earlier call is overwritten.
BaseEventData* BaseInputModule::GetBaseEventData()
{
    if (m_BaseEventData == nullptr)
        m_BaseEventData = Tarvik::New<BaseEventData>(m_EventSystem);
    m_BaseEventData->Reset();
    return m_BaseEventData;
}

bool BaseInputModule::ShouldActivateModule()
{
    return get_enabled() && get_gameObject()->get_activeInHierarchy();
}

void BaseInputModule::OnEnable()
{
    UIBehaviour::OnEnable();
    // The lookup covers this same object and is repeated on each enable. It comes before the check
    // below, which skips the update when no event system is found.
    m_EventSystem = GetComponent<EventSystem>();
    if (ZorvaEngine::Object::op_Implicit(m_EventSystem))
        m_EventSystem->UpdateModules();
}

// Tells the event system first and runs the base class last, the reverse of OnEnable.
// m_EventSystem is kept, not cleared.
void BaseInputModule::OnDisable()
{
    if (ZorvaEngine::Object::op_Implicit(m_EventSystem))
        m_EventSystem->UpdateModules();
    UIBehaviour::OnDisable();
}

RaycastResult BaseInputModule::FindFirstRaycast(Tarvik::List<RaycastResult>* candidates)
{
    for (int32_t i = 0; i < candidates->Count(); ++i)
        if ((*candidates)[i].m_GameObject != nullptr)
            return (*candidates)[i];
    return RaycastResult{};
}

// Compares squared lengths, which saves a square root; a vector exactly on the edge counts as a
// move. With a dead zone of 0.6, (0.3, 0.4) gives 0.25 < 0.36 and so None, while (0.8, -0.5) gives
// 0.89 and so Right. Equal sizes go to the vertical axis: (0.5, 0.5) is Up.
MoveDirection BaseInputModule::DetermineMoveDirection(float x, float y, float deadZone)
{
    if (x * x + y * y < deadZone * deadZone)
        return MoveDirection::None;
    if (std::fabs(x) > std::fabs(y))
        return x > 0 ? MoveDirection::Right : MoveDirection::Left;
    return y > 0 ? MoveDirection::Up : MoveDirection::Down;
}

// Climbs from g1 and, at each step, searches the whole chain of g2. The first match is therefore
// the one nearest to g1, which makes it the deepest shared one. An object compared with itself or
// with its own child yields that object.
GameObject* BaseInputModule::FindCommonRoot(GameObject* g1, GameObject* g2)
{
    if (!ZorvaEngine::Object::op_Implicit(g1) || !ZorvaEngine::Object::op_Implicit(g2))
        return nullptr;
    for (Transform* t1 = g1->get_transform(); ZorvaEngine::Object::op_Implicit(t1); t1 = t1->get_parent())
        for (Transform* t2 = g2->get_transform(); ZorvaEngine::Object::op_Implicit(t2); t2 = t2->get_parent())
            if (ZorvaEngine::Object::op_Equality(t1, t2))
                return t1->get_gameObject();
    return nullptr;
}

// Sends exits from the old target upwards, then enters from the new one upwards, both stopping
// below the common root. With Canvas > Panel > A and B, going from A to B sends an exit to A and
// an enter to B, and the hovered list goes from A, Panel, Canvas to Panel, Canvas, B.
void BaseInputModule::HandlePointerExitAndEnter(PointerEventData* currentPointerData, GameObject* newEnterTarget)
{
    Tarvik::List<GameObject*>* hovered = currentPointerData->hovered;
    // With no old target there is no chain to climb, so the hovered list is what tells who still
    // needs an exit. With a new target the method goes on and enters its whole chain.
    if (!ZorvaEngine::Object::op_Implicit(newEnterTarget) ||
        !ZorvaEngine::Object::op_Implicit(currentPointerData->pointerEnter))
    {
        for (int32_t i = 0; i < hovered->Count(); ++i)
            ExecuteEvents::Execute<IPointerExitHandler>((*hovered)[i], currentPointerData,
                                                        ExecuteEvents::get_pointerExitHandler());
        hovered->Clear();
        if (!ZorvaEngine::Object::op_Implicit(newEnterTarget))
        {
            currentPointerData->pointerEnter = nullptr;
            return;
        }
    }
    if (ZorvaEngine::Object::op_Equality(currentPointerData->pointerEnter, newEnterTarget))
        return;

    GameObject* commonRoot = FindCommonRoot(currentPointerData->pointerEnter, newEnterTarget);
    // A null stop means the chains never meet, and the exit loop then runs to the top of the
    // hierarchy.
    Transform* stop = ZorvaEngine::Object::op_Implicit(commonRoot) ? commonRoot->get_transform() : nullptr;
    if (ZorvaEngine::Object::op_Implicit(currentPointerData->pointerEnter))
    {
        for (Transform* t = currentPointerData->pointerEnter->get_transform(); ZorvaEngine::Object::op_Implicit(t);
             t = t->get_parent())
        {
            if (stop != nullptr && ZorvaEngine::Object::op_Equality(t, stop))
                break;
            ExecuteEvents::Execute<IPointerExitHandler>(t->get_gameObject(), currentPointerData,
                                                        ExecuteEvents::get_pointerExitHandler());
            hovered->Remove(t->get_gameObject());
        }
    }

    // Changed between the two loops: exit handlers still see the old target in the event data,
    // enter handlers already see the new one.
    currentPointerData->pointerEnter = newEnterTarget;
    for (Transform* t = newEnterTarget->get_transform(); ZorvaEngine::Object::op_Implicit(t); t = t->get_parent())
    {
        // The common root and its ancestors are already in the hovered list; going on would enter
        // them twice.
        if (ZorvaEngine::Object::op_Equality(t->get_gameObject(), commonRoot))
            break;
        ExecuteEvents::Execute<IPointerEnterHandler>(t->get_gameObject(), currentPointerData,
                                                     ExecuteEvents::get_pointerEnterHandler());
        hovered->Add(t->get_gameObject());
    }
}
} // namespace ZorvaEngine::UI

namespace
{
// Builds the attribute instance that the registration below attaches to BaseInputModule; it names
// EventSystem as the required component.
Tarvik::Object* RequiresEventSystem()
{
    return Tarvik::New<ZorvaEngine::RequireComponent>(Tarvik::TypeOf<ZorvaEngine::UI::EventSystem>());
}
} // namespace

TARVIK_REGISTER(ZorvaEngine::UI::BaseInputModule, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "BaseInputModule")
{
    using ZorvaEngine::UI::BaseInputModule;
    using PointerData = ZorvaEngine::UI::PointerEventData;
    r.Attribute<ZorvaEngine::RequireComponent>(&RequiresEventSystem);
    // The Private flags concern the registered description only; in the C++ class these fields are
    // public.
    r.Field("m_RaycastResultCache", &BaseInputModule::m_RaycastResultCache).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_AxisEventData", &BaseInputModule::m_AxisEventData).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_EventSystem", &BaseInputModule::m_EventSystem).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_BaseEventData", &BaseInputModule::m_BaseEventData).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_InputOverride", &BaseInputModule::m_InputOverride).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_DefaultInput", &BaseInputModule::m_DefaultInput).Flags(Tarvik::FieldAttributes::Private);
    r.Method("get_input", &BaseInputModule::get_input);
    r.Method("get_inputOverride", &BaseInputModule::get_inputOverride);
    r.Method("set_inputOverride", &BaseInputModule::set_inputOverride);
    r.Method("get_eventSystem", &BaseInputModule::get_eventSystem);
    // Process is pure virtual here. A call through this member pointer still dispatches on the
    // object, so it reaches the derived module's version.
    r.Method("Process", &BaseInputModule::Process);
    r.Method("GetAxisEventData", &BaseInputModule::GetAxisEventData);
    r.Method("GetBaseEventData", &BaseInputModule::GetBaseEventData);
    r.Method("IsPointerOverGameObject", &BaseInputModule::IsPointerOverGameObject);
    r.Method("ShouldActivateModule", &BaseInputModule::ShouldActivateModule);
    r.Method("DeactivateModule", &BaseInputModule::DeactivateModule);
    r.Method("ActivateModule", &BaseInputModule::ActivateModule);
    r.Method("UpdateModule", &BaseInputModule::UpdateModule);
    r.Method("IsModuleSupported", &BaseInputModule::IsModuleSupported);
    r.Method("OnEnable", &BaseInputModule::OnEnable);
    r.Method("OnDisable", &BaseInputModule::OnDisable);
    r.Method("FindFirstRaycast", &BaseInputModule::FindFirstRaycast);
    // The name has two overloads, and the cast selects the one whose address is taken.
    r.Method("DetermineMoveDirection", static_cast<ZorvaEngine::UI::MoveDirection (*)(float, float, float)>(
                                           &BaseInputModule::DetermineMoveDirection));
    r.Method("DetermineMoveDirection",
             static_cast<ZorvaEngine::UI::MoveDirection (*)(float, float)>(&BaseInputModule::DetermineMoveDirection));
    r.Method("FindCommonRoot", &BaseInputModule::FindCommonRoot);
    r.Method("HandlePointerExitAndEnter",
             static_cast<void (BaseInputModule::*)(PointerData*, ZorvaEngine::GameObject*)>(
                 &BaseInputModule::HandlePointerExitAndEnter));
}
