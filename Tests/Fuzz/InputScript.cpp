// Fuzzes the player's input scripts the way "-input" takes them: the input is written as the script file,
// read, then every frame's touches and keys are played into the input manager, its words and returns into an
// open text field, and its screenshots taken.
// A screenshot's path must stay inside the script's folder, named with no "." or ".." segment.

#include "Classes/InputScript.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Tests/Fuzz/FuzzSandbox.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "iOS/TextInput.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace
{
const std::string& Folder()
{
    static const std::string folder = fuzzsandbox::Make("zorva-fuzz-input") + "/scripts";
    return folder;
}

bool CheckScreenshot(const char* path)
{
    const std::string file = path;
    if (!fuzzsandbox::Within(file, Folder()) || file.find("/./") != std::string::npos ||
        file.find("/../") != std::string::npos || file.size() < 3 || file.compare(file.size() - 3, 3, "/..") == 0 ||
        file.compare(file.size() - 2, 2, "/.") == 0)
    {
        std::fprintf(stderr, "a screenshot outside the script's folder: %s\n", path);
        std::abort();
    }
    return true;
}

InputManager* Input()
{
    static InputManager* input = []
    {
        BringUpObjectModel();
        InputManager* manager = CreateObjectFromCode<InputManager>();
        SetManagerInSlot(ManagerContext::kInputManager, manager);
        return manager;
    }();
    return input;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InputManager* input = Input();
    static const bool made = [] { return mkdir(Folder().c_str(), 0700) == 0; }();
    if (!made)
        std::abort();
    const std::string path = Folder() + "/input.txt";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    // The editor an opened keyboard would give; its text starts empty for every input.
    static ios::TextField field(ios::Rect{0, 0, 100, 20});
    field.setText(u"");
    field.becomeFirstResponder();

    InputScript script;
    std::string error;
    if (!script.Load(path, error))
    {
        if (error.empty())
            std::abort();
        return 0;
    }
    const int64_t last = script.Events().empty() ? 0 : script.Events().back().frame;
    // Frames far apart are played as the player would reach them: the events of each in turn.
    for (const InputScriptEvent& event : script.Events())
    {
        script.PlayInput(event.frame);
        script.TakeScreenshots(event.frame, &CheckScreenshot);
        input->EndFrame();
        GetEventQueue().ClearEvents();
    }
    script.PlayInput(last + 1);
    script.TakeScreenshots(last + 1, &CheckScreenshot);
    input->ClearPerFrameState();
    input->ResetInputAxes();
    for (int32_t code = 1; code < kKeyCodeCount; ++code)
        input->SetKeyState(code, false);
    return 0;
}
