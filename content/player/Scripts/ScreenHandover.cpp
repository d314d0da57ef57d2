// The game's first scene stays loaded under every other scene, and its camera would draw over theirs: while the
// named scene (one that brings a main camera of its own) is the active scene, the listed roots of this object's
// scene are inactive, so that the other scene's camera is the main camera, alone on the screen. They come back
// when another scene becomes the active one.
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Scene.h"
#include "ScriptAPI/Core/SceneManager.h"

#include "Tarvik/Array.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <sstream>
#include <string>

namespace Sample
{
class ScreenHandover : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(ScreenHandover, ZorvaEngine::MonoBehaviour)

public:
    void Awake()
    {
        using ZorvaEngine::SceneManagement::SceneManager;
        m_ActiveChanged = SceneManager::ActiveSceneChangedHandler::Create(this, &ScreenHandover::OnActiveSceneChanged);
        SceneManager::add_activeSceneChanged(m_ActiveChanged);
    }

    void OnDestroy() { ZorvaEngine::SceneManagement::SceneManager::remove_activeSceneChanged(m_ActiveChanged); }

    void OnActiveSceneChanged(ZorvaEngine::SceneManagement::Scene, ZorvaEngine::SceneManagement::Scene next)
    {
        if (scene == nullptr || roots == nullptr)
            return;
        Tarvik::String* name = next.get_name();
        const bool handedOver = name != nullptr && name->ToUtf8() == scene->ToUtf8();
        if (handedOver == m_HandedOver)
            return;
        m_HandedOver = handedOver;
        // The roots by name, among the roots of this object's own scene.
        Tarvik::Array<ZorvaEngine::GameObject*>* own = get_gameObject()->get_scene().GetRootGameObjects();
        std::istringstream listed(roots->ToUtf8());
        for (std::string root; std::getline(listed, root, ',');)
            for (ZorvaEngine::GameObject* object : *own)
                if (object->get_name() != nullptr && object->get_name()->ToUtf8() == root)
                    object->SetActive(!handedOver);
        ZorvaEngine::Debug::Log(Tarvik::String::New((std::string("ScreenHandover: ") + roots->ToUtf8() +
                                                     (handedOver ? " off in " : " on again in ") + name->ToUtf8())
                                                        .c_str()));
    }

    // The scene that takes the screen over, and the roots that give it up (names, comma-separated).
    Tarvik::String* scene = nullptr;
    Tarvik::String* roots = nullptr;

private:
    ZorvaEngine::SceneManagement::SceneManager::ActiveSceneChangedHandler* m_ActiveChanged = nullptr;
    bool m_HandedOver = false;
};
} // namespace Sample

TARVIK_REGISTER(Sample::ScreenHandover, "SampleScripts.dll", "Sample", "ScreenHandover")
{
    r.Method("Awake", &Sample::ScreenHandover::Awake);
    r.Method("OnDestroy", &Sample::ScreenHandover::OnDestroy);
    r.Field("scene", &Sample::ScreenHandover::scene);
    r.Field("roots", &Sample::ScreenHandover::roots);
}
