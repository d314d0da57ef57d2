#pragma once
// The immediate-mode GUI module as the rest of the engine reaches it through GetIIMGUI.

#include "Runtime/Interfaces/IIMGUI.h"

class alignas(16) IMGUIModule : public IIMGUI
{
public:
    bool RunOnGUI(int32_t displayIndex, GUIControlIDList& list, int32_t layoutType, int32_t skinMode,
                  ScriptingMethodPtr method, int32_t instanceID) override;
    void AddGUIReceiver(GUIReceiverListNode& node) override;
    ScriptingClassPtr GetGUIStyleClass() override;
    uint32_t GetGUITargetDisplayMask(ScriptingClassPtr klass) override;
};

// Set before the script domain unloads and cleared after it loads: no OnGUI runs in between.
void SetIMGUISuspended(bool suspended);
