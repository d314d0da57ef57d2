#pragma once
// Destroys the game objects a test made (prefabs, their copies, hosts), so that the engine's check for
// objects left alive holds; the tween kit's runner stays for the kit's own clean-up.

#include "Platform/Kits/Tweening/TweenKit.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "ScriptAPI/Core/GameObject.h"

#include <set>

namespace gametest
{
class SceneCleanup
{
public:
    SceneCleanup() : m_Before(Ids()) {}

    void DestroyNew() const
    {
        const ::Object* runner = Zorva::Kits::TweenKit::s_Runner == nullptr
                                     ? nullptr
                                     : static_cast<const ::Object*>(Zorva::Kits::TweenKit::s_Runner->GetCachedPtr());
        std::vector<InstanceID> made;
        for (::Object* object : All())
            if (m_Before.count(object->GetInstanceID()) == 0 && object != runner)
                made.push_back(object->GetInstanceID());
        // Destroying a parent takes its children with it: look each one up again.
        for (InstanceID id : made)
            if (::Object* object = ::Object::IDToPointer(id))
                DestroyObjectHighLevel(object);
    }

private:
    static dynamic_array<::Object*> All()
    {
        dynamic_array<::Object*> objects(kMemTempAlloc);
        FindObjectsOfType(TypeOf<::GameObject>(), objects, false);
        return objects;
    }
    static std::set<InstanceID> Ids()
    {
        std::set<InstanceID> ids;
        for (::Object* object : All())
            ids.insert(object->GetInstanceID());
        return ids;
    }

    std::set<InstanceID> m_Before;
};
} // namespace gametest
