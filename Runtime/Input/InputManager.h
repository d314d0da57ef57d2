#pragma once
// The legacy input: named virtual axes and buttons from the global settings, the state of every key,
// mouse button and joystick button, joystick axis values, the mouse as the touches move it, typed text,
// and the script's quit request. The shell feeds it; the player loop evaluates the axes once per frame
// and clears the frame's transitions at its end.

#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

// One virtual axis; several may share a name.
struct InputAxis
{
    enum AxisType : int32_t
    {
        kKeyOrMouseButton = 0,
        kMouseMovement = 1,
        kJoystickAxis = 2,
    };

    InputAxis();
    explicit InputAxis(const char* name);

    const core::string& GetName() const { return m_Name; }
    void SetName(const char* name);
    uint32_t GetNameHash() const { return nameHash; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "InputAxis"; }

    core::string m_Name;
    uint32_t nameHash;
    core::string descriptiveName;
    core::string descriptiveNegativeName;
    int32_t positiveButton;
    int32_t negativeButton;
    int32_t altPositiveButton;
    int32_t altNegativeButton;
    int32_t joyNum;
    int32_t type;
    float value;
    float rawValue;
    int32_t axis;
    float gravity;
    float dead;
    float sensitivity;
    bool snap;
    bool invert;
};

// One touch as the mouse emulation reads it.
struct TouchForMouse
{
    enum Phase : int32_t
    {
        kCanceled = 4,
    };
    enum Kind : int32_t
    {
        kIndirect = 1,
    };
    Vector2f position;
    int32_t phase;
    int32_t tapCount;
    int32_t kind;
};

class InputManager : public GlobalGameManager
{
    ZORVA_DECLARE_OBJECT(InputManager, GlobalGameManager)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    static constexpr int kJoystickAxisCount = 28;
    static constexpr int kMouseButtonCount = 3;

    InputManager(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    // The 18 default axes.
    void Reset() override;
    void CheckConsistency() override { ResetInputAxes(); }
    // The three UI axes ("Submit" twice, "Cancel").
    void AddDefaultUIAxes();

    dynamic_array<InputAxis>& GetAxes() { return m_Axes; }

    // Queries by axis name.
    float GetAxis(const char* name) const;
    float GetAxisRaw(const char* name) const;
    bool GetButton(const char* name) const;
    bool GetButtonDown(const char* name) const;
    bool GetButtonUp(const char* name) const;

    bool GetKey(int32_t code) const { return TestKey(m_KeyDown, code); }
    bool GetKeyDown(int32_t code) const { return TestKey(m_KeyPressed, code); }
    bool GetKeyUp(int32_t code) const { return TestKey(m_KeyReleased, code); }

    // State fed by the platform layer.
    void SetKeyState(int32_t code, bool down);
    void SetJoystickAxis(int32_t row, int32_t axis, float value);
    float GetJoystickAxis(int32_t row, int32_t axis) const;
    void AppendInputString(const char* text) { m_InputString += text; }
    const core::string& GetInputString() const { return m_InputString; }

    // The per-frame work of the player loop.
    void ProcessInput() { UpdateInputAxes(GetDeltaTime()); }
    void UpdateInputAxes(float deltaTime);
    void EndFrame() { ClearPerFrameState(); }
    void ClearPerFrameState();
    void ResetInputAxes();

    // Called by the shell after each touch update.
    void UpdateMouseFromTouches(const TouchForMouse* touches, int count, int32_t displayIndex);
    bool GetSimulateMouseWithTouches() const { return m_SimulateMouseWithTouches; }
    void SetSimulateMouseWithTouches(bool on) { m_SimulateMouseWithTouches = on; }

    const Vector2f& GetMousePosition() const { return m_MousePosition; }
    void SetMousePosition(const Vector2f& position) { m_MousePosition = position; }
    const Vector2f& GetMouseDelta() const { return m_MouseDelta; }
    void SetMouseDelta(const Vector2f& delta) { m_MouseDelta = delta; }
    const Vector2f& GetMouseScrollDelta() const { return m_MouseScrollDelta; }
    void SetMouseScrollDelta(const Vector2f& delta) { m_MouseScrollDelta = delta; }

    // Set by the GUI while one of its text fields takes keyboard input.
    bool GetTextFieldInput() const { return m_TextFieldInput; }
    void SetTextFieldInput(bool on) { m_TextFieldInput = on; }
    const core::string& GetCompositionString() const { return m_CompositionString; }
    void SetCompositionString(const char* text) { m_CompositionString = text; }
    const Vector2f& GetCompositionCursorPos() const { return m_CompositionCursorPos; }
    void SetCompositionCursorPos(const Vector2f& position) { m_CompositionCursorPos = position; }
    int32_t GetIMECompositionMode() const { return m_IMECompositionMode; }
    void SetIMECompositionMode(int32_t mode) { m_IMECompositionMode = mode; }

    // The quit request: the first flag asks the shell to shut the engine down, the second to end the
    // application as well; the script quit sets both.
    void RequestQuit(int32_t exitCode)
    {
        m_ShouldShutdown = m_ShouldQuit = true;
        m_ExitCode = exitCode;
    }
    // A quit the scripts refused: both flags and the exit code go back to none.
    void CancelQuit()
    {
        m_ShouldShutdown = m_ShouldQuit = false;
        m_ExitCode = 0;
    }
    bool GetShouldShutdown() const { return m_ShouldShutdown; }
    void SetShouldShutdown(bool on) { m_ShouldShutdown = on; }
    bool GetShouldQuit() const { return m_ShouldQuit; }
    int32_t GetExitCode() const { return m_ExitCode; }

private:
    static constexpr int kKeyWords = (kKeyCodeCount + 31) / 32;
    typedef uint32_t KeySet[kKeyWords];

    static bool TestKey(const KeySet& set, int32_t code)
    {
        return code >= 0 && code < kKeyCodeCount && (set[code >> 5] & (1u << (code & 31))) != 0;
    }
    static void SetKey(KeySet& set, int32_t code, bool on);
    bool IsKeyHeldOrPressed(int32_t code) const { return GetKey(code) || GetKeyDown(code); }
    static float GetDeltaTime();
    void EvaluateAxis(InputAxis& axis, float deltaTime);
    void QueueMouseEvent(int32_t type, int32_t button, const Vector2f& position, int32_t clickCount,
                         int32_t displayIndex);

    dynamic_array<InputAxis> m_Axes;
    KeySet m_KeyDown;
    KeySet m_KeyPressed;
    KeySet m_KeyReleased;
    Vector2f m_MouseDelta;
    Vector2f m_MouseScrollDelta;
    Vector2f m_MousePosition;
    float m_JoystickAxes[kJoystickRowCount][kJoystickAxisCount];
    core::string m_InputString;
    core::string m_CompositionString;
    Vector2f m_CompositionCursorPos;
    bool m_TextFieldInput;
    int32_t m_IMECompositionMode;
    bool m_ShouldShutdown;
    bool m_ShouldQuit;
    int32_t m_ExitCode;
    bool m_SimulateMouseWithTouches;
    // Touch count of the previous emulation call.
    int m_LastTouchCount;
};

InputManager& GetInputManager();
InputManager* GetInputManagerPtr();
