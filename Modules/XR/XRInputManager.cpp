/*
 * Turns XR devices into joysticks in two stages. On connection a device's features are matched by
 * usage and type against three tables, and the matches are stored as mapping items; each frame
 * update then replays the items, reading a feature and writing a key or an axis. Button states are
 * also merged over all devices into a two-column array whose columns swap after each processed
 * update, so the any-joystick keys are written only when a merged state changes. Updates read
 * through the definition's address taken at connection, so a definition must outlive its mapping.
 */
#include "Modules/XR/XRInputManager.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/JoystickNames.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstring>

namespace
{
RuntimeStatic<XRInputManager> s_XRInputManager(kMemVR, 16, "VR", "XRInputManager");

constexpr int kAxisCount = InputManager::kJoystickAxisCount;
// The axis both triggers share.
constexpr int kSharedTriggerAxis = 2;

// Where a usage goes for one hand: targetA and targetB are button numbers in a Binary row and
// zero-based axes in the others, with -1 for an unused targetB.
struct HandSide
{
    int32_t targetA;
    int32_t targetB;
    bool invertY;
    float weight;
};

struct HandRow
{
    const char* usage;
    int32_t featureType;
    HandSide left;
    HandSide right;
};

const HandRow kHandRows[] = {
    {"Primary2DAxis", kXRInputFeatureTypeAxis2D, {0, 1, true, 0}, {3, 4, true, 0}},
    {"DPad", kXRInputFeatureTypeAxis2D, {5, 6, false, 0}, {5, 6, false, 0}},
    {"Trigger", kXRInputFeatureTypeAxis1D, {8, -1, false, -1.0f}, {9, -1, false, 1.0f}},
    {"Grip", kXRInputFeatureTypeAxis1D, {10, -1, false, 0}, {11, -1, false, 0}},
    {"IndexTouch", kXRInputFeatureTypeAxis1D, {12, -1, false, 0}, {13, -1, false, 0}},
    {"ThumbTouch", kXRInputFeatureTypeAxis1D, {14, -1, false, 0}, {15, -1, false, 0}},
    {"Secondary2DAxis", kXRInputFeatureTypeAxis2D, {16, 17, true, 0}, {18, 19, true, 0}},
    {"IndexFinger", kXRInputFeatureTypeAxis1D, {20, -1, false, 0}, {21, -1, false, 0}},
    {"MiddleFinger", kXRInputFeatureTypeAxis1D, {22, -1, false, 0}, {23, -1, false, 0}},
    {"RingFinger", kXRInputFeatureTypeAxis1D, {24, -1, false, 0}, {25, -1, false, 0}},
    {"PinkyFinger", kXRInputFeatureTypeAxis1D, {26, -1, false, 0}, {27, -1, false, 0}},
    {"PrimaryButton", kXRInputFeatureTypeBinary, {2, -1, false, 0}, {0, -1, false, 0}},
    {"PrimaryTouch", kXRInputFeatureTypeBinary, {12, -1, false, 0}, {10, -1, false, 0}},
    {"SecondaryButton", kXRInputFeatureTypeBinary, {3, -1, false, 0}, {1, -1, false, 0}},
    {"SecondaryTouch", kXRInputFeatureTypeBinary, {13, -1, false, 0}, {11, -1, false, 0}},
    {"GripButton", kXRInputFeatureTypeBinary, {4, -1, false, 0}, {5, -1, false, 0}},
    {"TriggerButton", kXRInputFeatureTypeBinary, {14, -1, false, 0}, {15, -1, false, 0}},
    {"MenuButton", kXRInputFeatureTypeBinary, {6, -1, false, 0}, {7, -1, false, 0}},
    {"Primary2DAxisClick", kXRInputFeatureTypeBinary, {8, -1, false, 0}, {9, -1, false, 0}},
    {"Primary2DAxisTouch", kXRInputFeatureTypeBinary, {16, -1, false, 0}, {17, -1, false, 0}},
    {"Thumbrest", kXRInputFeatureTypeBinary, {18, -1, false, 0}, {19, -1, false, 0}},
    {"2DAxisClick", kXRInputFeatureTypeBinary, {8, -1, false, 0}, {9, -1, false, 0}},
    {"2DAxisTouch", kXRInputFeatureTypeBinary, {16, -1, false, 0}, {17, -1, false, 0}},
};
constexpr size_t kHandRowCount = sizeof(kHandRows) / sizeof(kHandRows[0]);

// The three tables' usages, hashed once.
struct MappingUsages
{
    MappingUsages()
    {
        for (int i = 0; i < XRInputManager::kButtonCount; ++i)
            buttons[i] = XRInputUsage(Format("ButtonId%d", i).c_str());
        // Axis usages are named from 1 but targets count from 0, so "AxisId1" drives axis 0;
        // button names start at 0 like their targets.
        for (int n = 0; n < kAxisCount; ++n)
            axes[n] = XRInputUsage(Format("AxisId%d", n + 1).c_str());
        for (size_t row = 0; row < kHandRowCount; ++row)
            hand[row] = XRInputUsage(kHandRows[row].usage);
    }
    XRInputUsage buttons[XRInputManager::kButtonCount];
    XRInputUsage axes[kAxisCount];
    // Parallel to kHandRows: the same index gives a row and its hashed usage.
    XRInputUsage hand[kHandRowCount];
};

const MappingUsages& GetMappingUsages()
{
    // Built on the first call, so the names are formatted and hashed when a device first connects.
    static const MappingUsages usages;
    return usages;
}

// Row 0 is the any-joystick row, so the joystick with index 0 gets row 1. Each call also marks the
// name connected.
int32_t JoystickRowOf(const ZorvaXRInputDeviceDefinition& definition)
{
    JoystickNames& names = GetJoystickNames();
    const int32_t index = names.GetJoystickIndex(definition.deviceName.c_str(), true);
    names.SetConnected(definition.deviceName.c_str(), true);
    return index + 1;
}
} // namespace

XRInputManager& XRInputManager::Get()
{
    return *s_XRInputManager.Get();
}

XRInputManager::XRInputManager()
{
    // The button states have no initialiser, so they must be filled before any update can compare
    // them.
    Reset();
    // Joining replays the devices already connected through the virtual OnDeviceConnected, so it
    // comes last, once the members are ready.
    JoinRegistry();
}

XRInputManager::~XRInputManager() = default;

// Mapped devices survive a reset; only the button history goes. Both columns end up equal, so a
// button that nobody reports causes no key write afterwards.
void XRInputManager::Reset()
{
    std::memset(m_ButtonStates, kButtonUnreported, sizeof(m_ButtonStates));
    m_Parity = 0;
}

void XRInputManager::OnDeviceConnected(const ZorvaXRInputDeviceDefinition& definition)
{
    const MappingUsages& usages = GetMappingUsages();
    // Collected locally first, so a device without matches leaves m_Devices untouched.
    dynamic_array<MappingItem> items(kMemVR);
    for (int i = 0; i < kButtonCount; ++i)
    {
        const int32_t feature = FindFeatureByUsage(definition, usages.buttons[i]);
        // A feature with the right usage but another type is ignored, here and in the two loops
        // below.
        if (feature >= 0 && GetFeatureType(definition, uint32_t(feature)) == kXRInputFeatureTypeBinary)
            items.push_back(MappingItem{uint32_t(feature), kXRInputFeatureTypeBinary, i, -1, false, 0.0f});
    }
    for (int n = 0; n < kAxisCount; ++n)
    {
        const int32_t feature = FindFeatureByUsage(definition, usages.axes[n]);
        if (feature < 0)
            continue;
        const int32_t type = GetFeatureType(definition, uint32_t(feature));
        if (type != kXRInputFeatureTypeAxis1D && type != kXRInputFeatureTypeAxis2D)
            continue;
        // An Axis2D fills its own axis and the next one: "AxisId4" gives axes 3 and 4.
        const int32_t second = type == kXRInputFeatureTypeAxis2D && n + 1 < kAxisCount ? n + 1 : -1;
        items.push_back(MappingItem{uint32_t(feature), type, n, second, false, 0.0f});
    }
    // Devices in any other role get the generic usages only.
    const bool left = definition.deviceRole == kXRInputDeviceRoleLeftController;
    if (left || definition.deviceRole == kXRInputDeviceRoleRightController)
        for (size_t row = 0; row < kHandRowCount; ++row)
        {
            const int32_t feature = FindFeatureByUsage(definition, usages.hand[row]);
            if (feature < 0 || GetFeatureType(definition, uint32_t(feature)) != kHandRows[row].featureType)
                continue;
            const HandSide& side = left ? kHandRows[row].left : kHandRows[row].right;
            items.push_back(MappingItem{uint32_t(feature), kHandRows[row].featureType, side.targetA, side.targetB,
                                        side.invertY, side.weight});
        }
    // A device that matches nothing gets no joystick.
    if (items.empty())
        return;
    MappedDevice& device = m_Devices.emplace_back();
    device.deviceId = definition.deviceId;
    // Kept by address, not copied, because each update reads the current values through it.
    device.definition = &definition;
    device.items.swap(items);
    // Called for its effect on the joystick names; the row itself is looked up again at each
    // update.
    JoystickRowOf(definition);
}

void XRInputManager::OnDeviceDisconnected(const ZorvaXRInputDeviceDefinition& definition)
{
    for (size_t i = 0; i < m_Devices.size(); ++i)
        if (m_Devices[i].deviceId == definition.deviceId)
        {
            // The joystick's entry stays with the input manager, marked not connected.
            GetJoystickNames().SetConnected(definition.deviceName.c_str(), false);
            // Erasing shifts the later devices, so the loop must end here.
            m_Devices.erase(m_Devices.begin() + i);
            return;
        }
}

void XRInputManager::OnUpdate(int32_t updateType)
{
    if (updateType != 0 || m_Devices.empty())
        return;
    InputManager* input = GetInputManagerPtr();
    const uint32_t current = m_Parity;
    // Only the current column is cleared; the other still holds the previous processed update for
    // the comparison at the end.
    for (int i = 0; i < kButtonCount; ++i)
        m_ButtonStates[i][current] = kButtonUnreported;
    bool weighted = false;
    float triggerSum = 0.0f;
    dynamic_array<int32_t> rows(kMemTempAlloc);
    for (const MappedDevice& device : m_Devices)
    {
        const int32_t row = JoystickRowOf(*device.definition);
        rows.push_back(row);
        for (const MappingItem& item : device.items)
        {
            switch (item.featureType)
            {
            case kXRInputFeatureTypeBinary:
            {
                bool down = false;
                // A failed read leaves both the joystick's key and the merged state as they were.
                if (!ReadBinary(*device.definition, item.featureIndex, down))
                    break;
                const int32_t key = GetJoystickButtonKeyCode(row, item.targetA);
                // Rows past the input manager's joysticks have no keys.
                if (input != nullptr && key != 0)
                    input->SetKeyState(key, down);
                uint8_t& merged = m_ButtonStates[item.targetA][current];
                // The first report must replace the marker, because 255 | 1 would stay 255. Later
                // reports are or-ed: 0 from one device and 1 from another give 1.
                merged = merged == kButtonUnreported ? uint8_t(down) : uint8_t(merged | uint8_t(down));
                break;
            }
            case kXRInputFeatureTypeAxis1D:
            {
                float value = 0.0f;
                if (!ReadAxis1D(*device.definition, item.featureIndex, value))
                    break;
                if (item.weight != 0.0f)
                {
                    // Set even for a value of 0, so that releasing both triggers writes the shared
                    // axis back to 0.
                    weighted = true;
                    // The weights give the direction: left at 0.25 and right at 1.0 sum to 0.75.
                    triggerSum += item.weight * value;
                }
                if (input != nullptr)
                    input->SetJoystickAxis(row, item.targetA, value);
                break;
            }
            case kXRInputFeatureTypeAxis2D:
            {
                float value[2] = {0.0f, 0.0f};
                if (!ReadAxis2D(*device.definition, item.featureIndex, value) || input == nullptr)
                    break;
                input->SetJoystickAxis(row, item.targetA, value[0]);
                input->SetJoystickAxis(row, item.targetB, item.invertY ? -value[1] : value[1]);
                break;
            }
            default:
                break;
            }
        }
    }
    // The sum is complete only after all devices are read, hence the second pass over the rows.
    // Two right triggers held at 1.0 sum to 2.0 and are clamped to 1.0.
    if (weighted && input != nullptr)
    {
        const float shared = std::clamp(triggerSum, -1.0f, 1.0f);
        for (int32_t row : rows)
            input->SetJoystickAxis(row, kSharedTriggerAxis, shared);
    }
    // Only a merged state of 1 means down. A button that goes from 1 to unreported therefore
    // differs and is released.
    for (int i = 0; i < kButtonCount; ++i)
        if (m_ButtonStates[i][current] != m_ButtonStates[i][1 - current] && input != nullptr)
            input->SetKeyState(GetJoystickButtonKeyCode(0, i), m_ButtonStates[i][current] == 1);
    // Runs after all key and axis writes, so that it processes this update's values.
    if (!IsWorldPlaying() && input != nullptr)
        input->ProcessInput();
    // Swapped last: the column just written becomes the previous one. With parity 0, column 0 is
    // written and compared with column 1.
    m_Parity = 1 - m_Parity;
}
