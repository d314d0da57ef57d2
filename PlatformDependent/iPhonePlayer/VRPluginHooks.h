#pragma once
// Hooks into optional VR and XR plug-ins. They are linked into the application only when a project uses
// them, so the engine never refers to their code: each hook looks the plug-in's class up by name and sends
// it a message only when the class exists and answers it. Without the plug-in every hook does nothing and
// answers false. Main thread only.

extern const char* const kCardboardVRIntegrationClass; // "ZorvaGoogleVRCardboardIntegration"
extern const char* const kVuforiaVRIntegrationClass;   // "ZorvaVuforiaVRIntegration"

// Sends "loadPlugin" to the named class; true when it was sent.
bool LoadPluginClassByName(const char* className);
// Sends "loadPlugin:withName:" with the slot where the plug-in stores its entry function and the plug-in's
// name; the plug-in's reply, or false without the class or the message.
bool LoadVRIntegrationPlugin(const char* className, void* entryFunctionSlot, const char* pluginName);
// The cardboard integration's "setEnableTransitionView:" and "onVRChangedEnableStatus:".
void SetVRTransitionViewEnabled(bool enabled);
void NotifyVREnabledStatusChanged(bool enabled);
