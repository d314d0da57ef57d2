// Game controllers as 'IGC ' devices: the platform's list is rescanned at start and whenever a controller
// connects or disconnects; a new controller is registered with its profile in the capabilities, a vanished one
// is removed. Each change of a mapped element (and each pause press) queues the controller's whole state.

#include "PlatformDependent/iPhonePlayer/NewInput/NewInputBackend.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Interfaces/IInput.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Utilities/LogAssert.h"
#include "iOS/Bundle.h"
#include "iOS/GameController.h"
#include "iOS/NotificationCenter.h"

#include <cstdio>

namespace
{
// Element and pause handlers bring no time of their own, so the event is stamped with the current
// input time here. Without a module the event is dropped, but the record keeps its state and the
// next queued event carries it.
void QueueState(ControllerStateEvent& state)
{
    state.header.time = GetCurrentInputTime();
    if (IInput* input = GetIInput())
        input->QueueEvent(&state.header);
}

// The pressed bit and the analogue value are kept apart: button A at 0.75 sets bit 12 of buttons
// and puts 0.75 in values[12]. A release clears just its own bit, so other held buttons stay set.
void SetButton(ControllerStateEvent& state, int32_t index, const ios::ControllerButton& button)
{
    if (button.isPressed())
        state.buttons |= 1u << index;
    else
        state.buttons &= ~(1u << index);
    state.values[index] = button.value;
}

// Returns the id the module gives, or 0 when there is no module. The caller makes a record in
// either case.
int32_t ReportControllerDevice(const ios::GameController& controller)
{
    IInput* input = GetIInput();
    if (input == nullptr)
        return 0;
    char capabilities[32];
    // The longest text this makes is 20 characters and a terminator, well inside the 32 bytes.
    // Type 1 means an extended profile, 0 anything else.
    std::snprintf(capabilities, sizeof(capabilities), "{\"controllerType\":%d}", controller.extendedGamepad ? 1 : 0);
    InputDeviceDescriptionFields fields;
    fields.interfaceName = "iOS";
    fields.type = "iOSGameController";
    fields.product = controller.vendorName.empty() ? "Unknown" : controller.vendorName.c_str();
    fields.capabilities = capabilities;
    return input->ReportNewInputDeviceWithCapabilities(fields, nullptr);
}
} // namespace

void NewInputBackend::SetupGameControllers()
{
    ios::FrameworkBundle* framework = ios::LoadFrameworkBundle("/System/Library/Frameworks/GameController.framework");
    // Both the framework and its class must be found. Otherwise the flag stays false and a rescan
    // never asks for the controller list.
    m_ControllerClassAvailable = framework != nullptr && framework->classNamed("GCController") != nullptr;
    // Picks up the controllers that are already connected; the observers below only report later
    // changes.
    RescanGameControllers();
    ios::NotificationCenter& center = ios::NotificationCenter::Default();
    // The observer's lambda holds a bare this pointer, so RemoveControllerObservers has to run
    // before the back end is destroyed.
    center.AddObserver(this, ios::kControllerDidConnectNotification,
                       [this](const ios::Notification&) { RescanGameControllers(); });
    center.AddObserver(this, ios::kControllerDidDisconnectNotification,
                       [this](const ios::Notification&) { RescanGameControllers(); });
    m_ObservingControllers = true;
}

void NewInputBackend::RemoveControllerObservers()
{
    // The flag makes a second call, or a call before SetupGameControllers, do nothing.
    if (!m_ObservingControllers)
        return;
    ios::NotificationCenter::Default().RemoveObserver(this);
    m_ObservingControllers = false;
}

// Works as mark and sweep: every record is marked absent, those still in the platform's list are
// marked present again, and the rest are removed. Running it twice with an unchanged list changes
// nothing.
void NewInputBackend::RescanGameControllers()
{
    for (auto& entry : m_Controllers)
        entry.second->present = false;
    if (m_ControllerClassAvailable)
    {
        for (const std::shared_ptr<ios::GameController>& controller : ios::GameController::controllers())
        {
            // A known controller keeps its record, and with it its device id, its button state and
            // its element map.
            if (ControllerRecord* record = FindControllerRecord(controller.get()))
            {
                record->present = true;
                continue;
            }
            const int32_t id = ReportControllerDevice(*controller);
            ControllerRecord* record = CreateControllerRecord(id, kControllerStateFormat);
            if (record == nullptr)
                continue;
            // The controller must be stored before InstallControllerHandlers, which dereferences
            // it. The shared pointer also keeps the controller alive while the record exists, so
            // the element addresses used as map keys stay valid.
            record->controller = controller;
            record->present = true;
            InstallControllerHandlers(*record);
        }
    }
    // A controller that left the list: its device goes and its record is freed.
    for (;;)
    {
        // One record is removed per pass and the search then starts afresh, because
        // FreeControllerRecord erases from the map being walked. Each pass shortens the map, so
        // the loop ends.
        ControllerRecord* gone = nullptr;
        for (auto& entry : m_Controllers)
            if (!entry.second->present)
                gone = entry.second;
        if (gone == nullptr)
            break;
        // The device is removed first, since its id is read from the record that the next step
        // frees.
        if (IInput* input = GetIInput())
            input->RemoveDevice(gone->state.header.deviceId, input->GetInputTime());
        FreeControllerRecord(gone);
    }
}

// Makes a record with a prepared event header, so that later changes only touch the state and the
// time. Any format but the controller's is refused before anything is allocated, and null is
// returned.
ControllerRecord* NewInputBackend::CreateControllerRecord(int32_t deviceId, uint32_t stateFormat)
{
    if (stateFormat != kControllerStateFormat)
    {
        ErrorStringMsg("Unknown device state: %d", int(stateFormat));
        return nullptr;
    }
    // Allocated under kMemInput; FreeControllerRecord deletes with the same label.
    ControllerRecord* record = ZORVA_NEW(ControllerRecord, kMemInput)();
    record->state = ControllerStateEvent{};
    record->state.header.type = kInputEventState;
    record->state.header.sizeInBytes = sizeof(ControllerStateEvent);
    record->state.header.deviceId = uint16_t(deviceId);
    record->state.format = stateFormat;
    // A refused registration leaves id 0: such records take keys of their own below 0.
    m_Controllers.insert(deviceId != 0 ? deviceId : --m_UnregisteredControllerKey, record);
    return record;
}

void NewInputBackend::FreeControllerRecord(ControllerRecord* record)
{
    // Others may hold the controller longer than this record does. Its handlers point into the
    // back end, so they are cleared before the record goes.
    if (ios::GameController* controller = record->controller.get())
    {
        controller->controllerPausedHandler = nullptr;
        if (controller->extendedGamepad)
            controller->extendedGamepad->valueChangedHandler = nullptr;
        if (controller->gamepad)
            controller->gamepad->valueChangedHandler = nullptr;
    }
    // Searched by record rather than by id, because a record whose registration was refused sits
    // under a negative key that its header does not hold.
    for (auto it = m_Controllers.begin(); it != m_Controllers.end(); ++it)
        if (it->second == record)
        {
            m_Controllers.erase(it);
            break;
        }
    ZORVA_DELETE(record, kMemInput);
}

// Compares object addresses, so two controllers of the same make stay distinct. Null tells the
// rescan that the controller is new and tells the handlers to ignore the call.
ControllerRecord* NewInputBackend::FindControllerRecord(const ios::GameController* controller)
{
    for (auto& entry : m_Controllers)
        if (entry.second->controller.get() == controller)
            return entry.second;
    return nullptr;
}

// A result of 0 can mean either an unknown controller or one whose registration was refused.
int32_t NewInputBackend::GetControllerDeviceId(const ios::GameController* controller) const
{
    for (const auto& entry : m_Controllers)
        if (entry.second->controller.get() == controller)
            return entry.second->state.header.deviceId;
    return 0;
}

namespace
{
// The element's address is the key. The change handler receives the same element object by
// reference and looks it up by that address.
void MapElement(ControllerRecord& record, const ios::ControllerElement& element, ControllerRecord::ElementKind kind,
                int32_t index)
{
    record.elements.insert(&element, ControllerRecord::Element{kind, index});
}

// The face buttons, the shoulders and the d-pad, which both profiles have.
template <class Profile> void MapSharedElements(ControllerRecord& record, const Profile& pad)
{
    // The two profiles are separate types with equally named members, which is why this is a
    // template.
    MapElement(record, pad.buttonA, ControllerRecord::kButton, kControllerA);
    MapElement(record, pad.buttonX, ControllerRecord::kButton, kControllerX);
    MapElement(record, pad.buttonB, ControllerRecord::kButton, kControllerB);
    MapElement(record, pad.buttonY, ControllerRecord::kButton, kControllerY);
    MapElement(record, pad.leftShoulder, ControllerRecord::kButton, kControllerLeftShoulder);
    MapElement(record, pad.rightShoulder, ControllerRecord::kButton, kControllerRightShoulder);
    // The index is not used for the d-pad: its handler writes four fixed button slots.
    MapElement(record, pad.dpad, ControllerRecord::kDpad, 0);
}
} // namespace

// Needs record.controller to be set. Fills the element map and then hooks the handlers that lead
// to OnControllerElementChanged and OnControllerPaused.
void NewInputBackend::InstallControllerHandlers(ControllerRecord& record)
{
    ios::GameController& controller = *record.controller;
    // The handler is stored inside the controller itself, so it captures a plain pointer; a shared
    // pointer there would keep the controller alive through its own handler.
    ios::GameController* target = &controller;
    controller.controllerPausedHandler = [this](ios::GameController& paused) { OnControllerPaused(paused); };
    // The first parameter is generic so that one lambda serves both profile types.
    const auto changed = [this, target](auto&, ios::ControllerElement& element)
    { OnControllerElementChanged(*target, element); };
    // The extended profile wins when a controller has both, so each change is reported through one
    // profile only.
    if (controller.extendedGamepad)
    {
        ios::ExtendedGamepad& pad = *controller.extendedGamepad;
        MapSharedElements(record, pad);
        MapElement(record, pad.leftTrigger, ControllerRecord::kButton, kControllerLeftTrigger);
        MapElement(record, pad.rightTrigger, ControllerRecord::kButton, kControllerRightTrigger);
        // The indexes 4 and 5 only tell the sticks apart; OnControllerElementChanged turns them
        // into positions in the sticks array.
        MapElement(record, pad.leftThumbstick, ControllerRecord::kStick, 4);
        MapElement(record, pad.rightThumbstick, ControllerRecord::kStick, 5);
        pad.valueChangedHandler = changed;
    }
    else if (controller.gamepad)
    {
        // This profile maps no triggers or sticks, so those parts of its state stay 0.
        MapSharedElements(record, *controller.gamepad);
        controller.gamepad->valueChangedHandler = changed;
    }
}

void NewInputBackend::OnControllerElementChanged(ios::GameController& controller, const ios::ControllerElement& element)
{
    ControllerRecord* record = FindControllerRecord(&controller);
    if (record == nullptr)
        return;
    const auto found = record->elements.find(&element);
    // An element that was never mapped changes nothing and queues nothing.
    if (found == record->elements.end())
        return;
    ControllerStateEvent& state = record->state;
    const ControllerRecord::Element mapping = found->second;
    switch (mapping.kind)
    {
    case ControllerRecord::kButton:
        // The cast relies on the map: MapElement recorded this kind for button elements only.
        SetButton(state, mapping.index, static_cast<const ios::ControllerButton&>(element));
        break;
    case ControllerRecord::kDpad:
    {
        const auto& pad = static_cast<const ios::ControllerDirectionPad&>(element);
        // All four directions are rewritten on each change, so moving from up to right clears the
        // up bit in the same event.
        SetButton(state, kControllerDpadUp, pad.up);
        SetButton(state, kControllerDpadDown, pad.down);
        SetButton(state, kControllerDpadLeft, pad.left);
        SetButton(state, kControllerDpadRight, pad.right);
        break;
    }
    case ControllerRecord::kStick:
    {
        const auto& stick = static_cast<const ios::ControllerDirectionPad&>(element);
        // Index 4, the left stick, fills sticks[0] and sticks[1]; index 5 fills sticks[2] and
        // sticks[3].
        const int first = mapping.index == 4 ? 0 : 2;
        state.sticks[first] = stick.x;
        state.sticks[first + 1] = stick.y;
        break;
    }
    default:
        ErrorString("Unknown Game Controller event type");
        return;
    }
    QueueState(state);
}

// The platform reports a pause press once, with no release, so a press and a release are queued
// back to back. Other held buttons appear in both events, and the cleared bit keeps pause out of
// later ones.
void NewInputBackend::OnControllerPaused(ios::GameController& controller)
{
    ControllerRecord* record = FindControllerRecord(&controller);
    if (record == nullptr)
        return;
    ControllerStateEvent& state = record->state;
    state.buttons |= 1u << kControllerPause;
    state.values[kControllerPause] = 1.0f;
    QueueState(state);
    state.buttons &= ~(1u << kControllerPause);
    state.values[kControllerPause] = 0.0f;
    QueueState(state);
}
