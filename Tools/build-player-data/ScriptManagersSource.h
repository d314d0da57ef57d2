#pragma once
// The scripting side of the global managers: the assembly list of the build and the start-up methods that
// the build collects from the attribute on static script methods. The script runtime must be initialised
// (attributes are script objects).

class MonoManager;
class RuntimeInitializeOnLoadManager;

// The build's assemblies: the engine's umbrella assembly, the core module and the engine's modules (flagged
// for the class fallback), the sample's script module, the script-side kits and the game.
void FillScriptAssemblies(MonoManager& manager);
// A new script manager holding the build's assemblies, not yet awakened: its after-load step opens the
// assemblies it lists and builds the class tables, so the list comes first.
MonoManager* ProduceScriptManagerWithAssemblies();
// Every static method of the listed assemblies that carries the initialize-on-load attribute, in the list
// of its phase: the engine's assemblies ("ZorvaEngine" names) in the engine-package lists, others in the
// game lists.
void CollectInitializeOnLoadMethods(const MonoManager& assemblies, RuntimeInitializeOnLoadManager& manager);
