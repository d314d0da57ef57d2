#include "Classes/UI/DebugAlert.h"

#include "iOS/AlertController.h"

void ZorvaShowDebugAlert(const char* message, void (*pump)())
{
    bool dismissed = false;
    ios::AlertController::Present("Debug", message, "Ok", [&dismissed] { dismissed = true; });
    while (!dismissed)
    {
        if (pump != nullptr)
            pump();
        ios::AlertController::RunLoopFor(0.1);
    }
}
