#pragma once
// What the script-host link asks of the scripting bridge (script assets, caches, instance creation),
// answered by the bridge. Installed at engine start-up; only the script-field transfer stays open until
// script fields are serialized.

void InstallScriptHostServices();
