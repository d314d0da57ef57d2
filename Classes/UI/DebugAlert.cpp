#include "Classes/UI/DebugAlert.h"

#include "Classes/ZorvaAppController.h"
#include "iOS/AlertController.h"
#include "iOS/RunLoop.h"
#include "iOS/View.h"

namespace
{
// The root view controller of the application delegate's window; null before the window exists.
ios::ViewController* WindowRootController()
{
    ZorvaAppController* controller = GetAppController();
    ios::Window* window = controller != nullptr ? controller->window() : nullptr;
    return window != nullptr ? window->rootViewController() : nullptr;
}
} // namespace

void ZorvaShowDebugAlert(const char* message, void (*pump)())
{
    // Shared with the action's handler, which clears it.
    bool waiting = true;
    ios::AlertController alert("Debug", message != nullptr ? message : "");
    alert.addAction({"Ok", ios::AlertController::kActionStyleDefault, [&waiting] { waiting = false; }});
    alert.presentFrom(WindowRootController(), false);
    ios::RunLoop& runLoop = ios::RunLoop::Main();
    while (waiting)
    {
        if (pump != nullptr)
            pump();
        // runUntilDate: of 0.1 seconds from now: timers and display links keep firing meanwhile.
        const double until = runLoop.Now() + 0.1;
        while (runLoop.Now() < until)
            runLoop.RunOnce(until);
    }
}
