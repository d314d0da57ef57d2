#pragma once
// Module registration: every engine module, in the fixed module order, appends its component-requirement
// table to the engine-event record and registers its hook, initialise and clean-up functions there.

// Runs every module's registration entry; called once, by the engine-event record's initialisation.
void RegisterModules();
