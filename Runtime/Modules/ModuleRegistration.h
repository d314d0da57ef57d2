#pragma once
// The engine is built from modules ("Core", "Physics", "Audio"...). At start-up each module registers
// its classes with the class registry under its name, publishes which components its components require
// on the same game object, and adds its initialise and clean-up callbacks to the engine-event lists.
// Module registration runs "Core" first; class registration runs "Core" last.

#include <cstddef>

// A component of the first class needs a component of the second class on its game object. Classes are
// named, since a table may name classes of modules that are not part of the program; such pairs are skipped
// when the rules are built.
struct ComponentRequirement
{
    const char* component;
    const char* required;
};

struct ComponentRequirementTable
{
    const ComponentRequirement* pairs;
    size_t count;
};

// Every module's registration entry in the fixed module order; once, from the engine-event record's
// initialisation.
void RegisterModules();
// The parameter types, the first core group, then every module's classes.
void RegisterAllClasses();
void RegisterStaticallyLinkedModuleClasses();

// The "Core" module's requirement table, also read directly by the component-addition rules.
ComponentRequirementTable GetCoreComponentRequirements();
bool IsCoreModuleLoaded();

// Module names in class-registration order ("Core" last), for tools and tests.
size_t GetClassRegistrationModuleCount();
const char* GetClassRegistrationModuleName(size_t position);
