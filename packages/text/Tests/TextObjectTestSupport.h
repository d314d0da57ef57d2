#pragma once
// A text base on a game object of its own, for tests of what a text object keeps: its layout records, its layout
// state and its markup. The objects are destroyed with the test.

#include "ScriptAPI/Core/GameObject.h"
#include "packages/text/Tests/TextAssetTestSupport.h"
#include "packages/text/components/RGX_TextBase.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <vector>

namespace texttest
{
class TextObjectTest : public TextAssetTest
{
protected:
    void TearDown() override
    {
        for (InstanceID id : m_Objects)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectHighLevel(object);
        TextAssetTest::TearDown();
    }
    Zorva::Text::RGX_TextBase* NewText()
    {
        ::GameObject& object = CreateGameObject("Text", "RectTransform", nullptr);
        m_Objects.push_back(object.GetInstanceID());
        auto* go = reinterpret_cast<ZorvaEngine::GameObject*>(GetOrCreateScriptingWrapper(&object));
        return go->AddComponent<Zorva::Text::RGX_TextBase>();
    }

    std::vector<InstanceID> m_Objects;
};
} // namespace texttest
