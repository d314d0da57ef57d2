/*
 * Defines a small class chain in which each level adds state to the used flag at its root. The
 * objects are mostly plain storage: callers fill the fields and handlers read them, directly or
 * through accessors. The exceptions are the selection, which is forwarded to the event system, the
 * pressed object, whose setter also writes lastPress, and the cameras, which are looked up from
 * the stored hits. The accessors of PointerEventData are generated from one macro list, which the
 * registration code expands again, so both stay in step.
 */
#pragma once
// The event data that travels with an event to its handlers: AbstractEventData (a used flag a handler may set),
// BaseEventData (the event system that made it, and the selection through it), AxisEventData (one navigation
// move) and PointerEventData (the state of one pointer, kept across frames by its input module).

#include "packages/ui/Core/UIBehaviour.h"
#include "packages/ui/EventSystem/RaycastResult.h"

#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Vector2.h"

#include "Tarvik/List.h"

#include <cstdint>

namespace ZorvaEngine::UI
{
// A forward declaration is enough, because this header handles the event system by pointer alone.
// The methods that call into it are defined in the source file.
class EventSystem;

// Left is 0, so a zeroed value reads as a real direction. Code that means "no move" has to store
// None explicitly, as AxisEventData does by default.
enum class MoveDirection : int32_t
{
    Left = 0,
    Up = 1,
    Right = 2,
    Down = 3,
    None = 4,
};

enum class InputButton : int32_t
{
    Left = 0,
    Right = 1,
    Middle = 2,
};
} // namespace ZorvaEngine::UI

TARVIK_DECLARE_ENUM(ZorvaEngine::UI::MoveDirection)
TARVIK_DECLARE_ENUM(ZorvaEngine::UI::InputButton)

namespace ZorvaEngine::UI
{
// The flag starts false, is raised by Use and lowered by Reset. Nothing in this class acts on it:
// a reader has to ask get_used and decide for itself.
class AbstractEventData : public Tarvik::Object
{
    TARVIK_CLASS(AbstractEventData, Tarvik::Object)

public:
    AbstractEventData() = default;

    // Clears the used flag and nothing else. The classes below do not override it, so a reused
    // PointerEventData keeps its position, hits and pressed objects after a Reset.
    virtual void Reset() { m_Used = false; }
    virtual void Use() { m_Used = true; }
    virtual bool get_used() { return m_Used; }

    bool m_Used = false;
};

// Ties the data to one event system for its whole use. The selection is read live from there, so
// two data objects of the same system report the same selected object.
class BaseEventData : public AbstractEventData
{
    TARVIK_CLASS(BaseEventData, AbstractEventData)

public:
    explicit BaseEventData(EventSystem* eventSystem) : m_EventSystem(eventSystem) {}

    GameObject* get_selectedObject();
    // Through the event system, so that the select and deselect events carry this data.
    void set_selectedObject(GameObject* value);

    // Has no default value, so a constructor must set it. Both selection accessors go through this
    // pointer.
    EventSystem* m_EventSystem;
};

class AxisEventData final : public BaseEventData
{
    TARVIK_CLASS(AxisEventData, BaseEventData)

public:
    explicit AxisEventData(EventSystem* eventSystem) : BaseEventData(eventSystem) {}

    Vector2 get_moveVector() { return m_MoveVector; }
    // Stores the vector without deriving a direction from it, so a caller that changes the move
    // has to set moveDir as well.
    void set_moveVector(Vector2 value) { m_MoveVector = value; }
    MoveDirection get_moveDir() { return m_MoveDir; }
    void set_moveDir(MoveDirection value) { m_MoveDir = value; }

    Vector2 m_MoveVector = Vector2(0, 0);
    // Starting at None keeps data whose direction was not set from reading as Left, the enum's
    // zero value.
    MoveDirection m_MoveDir = MoveDirection::None;
};

// One object describes one pointer. Current values such as position and delta stand beside those
// remembered from the press, such as pressPosition and pointerPressRaycast, so handlers can
// compare the two.
class PointerEventData : public BaseEventData
{
    TARVIK_CLASS(PointerEventData, BaseEventData)

public:
    // The list of hovered objects is created here, so it exists, empty, as soon as the data does
    // and can be filled without a null check.
    explicit PointerEventData(EventSystem* eventSystem)
        : BaseEventData(eventSystem), hovered(Tarvik::New<Tarvik::List<GameObject*>>())
    {
    }

    GameObject* get_pointerPress() { return m_PointerPress; }
    // A different object first moves the current one into lastPress; the same one changes nothing.
    void set_pointerPress(GameObject* value);
    // Compares the squared length, which needs no square root and has the same sign: a delta of
    // (3, 4) gives 25 and counts as moving, (0, 0) does not.
    bool IsPointerMoving() { return delta.get_sqrMagnitude() > 0.0f; }
    // The direction doesn't matter, because squaring drops the sign: (0, -1) gives 1 and counts as
    // scrolling.
    bool IsScrolling() { return scrollDelta.get_sqrMagnitude() > 0.0f; }
    // The cameras of the current and the press hit's raycasters; null without one.
    Camera* get_enterEventCamera();
    Camera* get_pressEventCamera();
    Tarvik::String* ToString() override;

    // The plain accessors of the fields below, as scripts call them by name.
#define ZORVA_UI_POINTER_FIELDS(X)                                                                                     \
    X(GameObject*, pointerEnter)                                                                                       \
    X(GameObject*, lastPress)                                                                                          \
    X(GameObject*, rawPointerPress)                                                                                    \
    X(GameObject*, pointerDrag)                                                                                        \
    X(RaycastResult, pointerCurrentRaycast)                                                                            \
    X(RaycastResult, pointerPressRaycast)                                                                              \
    X(bool, eligibleForClick)                                                                                          \
    X(int32_t, pointerId)                                                                                              \
    X(Vector2, position)                                                                                               \
    X(Vector2, delta)                                                                                                  \
    X(Vector2, pressPosition)                                                                                          \
    X(float, clickTime)                                                                                                \
    X(int32_t, clickCount)                                                                                             \
    X(Vector2, scrollDelta)                                                                                            \
    X(bool, useDragThreshold)                                                                                          \
    X(bool, dragging)                                                                                                  \
    X(InputButton, button)
// The getter returns a copy. Changing a returned Vector2 or RaycastResult does not reach the event
// data; it has to be written back with the setter.
#define ZORVA_UI_POINTER_ACCESSORS(Type, name)                                                                         \
    Type get_##name()                                                                                                  \
    {                                                                                                                  \
        return name;                                                                                                   \
    }                                                                                                                  \
    void set_##name(Type value)                                                                                        \
    {                                                                                                                  \
        name = value;                                                                                                  \
    }
    // The accessors may name fields declared further down, since member function bodies are
    // compiled as if the whole class were already known.
    ZORVA_UI_POINTER_FIELDS(ZORVA_UI_POINTER_ACCESSORS)
#undef ZORVA_UI_POINTER_ACCESSORS

    GameObject* pointerEnter = nullptr;
    // Left out of the macro list so that no plain setter is generated for it. Writing this field
    // directly skips the update of lastPress.
    GameObject* m_PointerPress = nullptr;
    // Written by set_pointerPress, but the macro list also gives it a plain setter, so a caller
    // can replace it separately.
    GameObject* lastPress = nullptr;
    GameObject* rawPointerPress = nullptr;
    GameObject* pointerDrag = nullptr;
    // The braces value-initialize both hits, so they hold defaults until a raycast result is
    // stored.
    RaycastResult pointerCurrentRaycast{};
    RaycastResult pointerPressRaycast{};
    Tarvik::List<GameObject*>* hovered;
    bool eligibleForClick = false;
    int32_t pointerId = -1;
    Vector2 position = Vector2(0, 0);
    Vector2 delta = Vector2(0, 0);
    Vector2 pressPosition = Vector2(0, 0);
    float clickTime = 0;
    int32_t clickCount = 0;
    Vector2 scrollDelta = Vector2(0, 0);
    // On by default, so a handler that wants drags without the threshold has to turn it off.
    bool useDragThreshold = true;
    bool dragging = false;
    InputButton button = InputButton::Left;
};
} // namespace ZorvaEngine::UI
