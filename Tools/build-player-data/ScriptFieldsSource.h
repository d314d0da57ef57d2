#pragma once
// The values of a sample script component's serialized fields, given on its scene line as "name=value"
// words after "script Namespace.Class":
//
//   numbers and text     speed=90 label=spinning
//   a list or array      steps=1,2,3
//   a struct             settings=4,0.5            (its own fields in order)
//   an engine object     target=Board              (the named game object's transform, or the game object
//                                                   itself for a field that cannot hold a transform)
//   an asset             atlas=Board/BoardAtlas    (the asset the finder knows by that name: the builder's
//                                                   scenes look the listed resources up by their paths)
//   by reference         first=Note:hello          (a new object of that class of the script's namespace,
//                        second=&first              its first text field set; "&field" shares another's)
//   an engine event      onStarted=Probe/OnRelayed/3/42
//                        (a persistent listener: the named game object's script component, the method, the
//                        listener mode and, for modes 3 to 6, the stored argument; several joined by "+")
//
// The builder writes the component through the fast write pass, so these values reach the player as any
// saved component's fields do.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <functional>
#include <string>
#include <vector>

class Object;
class MonoManager;

// While alive, the sample's script assemblies are open under a script assembly manager of the builder's
// own, with the class tables and the serialization tables the write passes need.
class SampleScriptWorld
{
public:
    SampleScriptWorld();
    ~SampleScriptWorld();
    SampleScriptWorld(const SampleScriptWorld&) = delete;
    SampleScriptWorld& operator=(const SampleScriptWorld&) = delete;

private:
    MonoManager* m_Manager = nullptr;
    bool m_OwnsDomain = false;
};

// Sets the instance's fields from the words; false with a message for a word it cannot apply. `findObject`
// answers a name with a game object or an asset, or null.
bool ApplyScriptFieldValues(ScriptingObjectPtr instance, const std::vector<std::string>& words,
                            const std::function<Object*(const std::string&)>& findObject, std::string& error);
