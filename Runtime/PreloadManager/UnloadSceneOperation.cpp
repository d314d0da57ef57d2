#include "Runtime/PreloadManager/UnloadSceneOperation.h"

#include "Runtime/SceneManager/RuntimeSceneManager.h"

void UnloadSceneOperation::IntegrateMainThread()
{
    RuntimeSceneManager& scenes = GetSceneManager();
    if (Scene* scene = scenes.FindSceneByHandle(m_SceneHandle))
    {
        scenes.UnloadScene(*scene, m_UnloadOptions);
        scenes.RemoveScene(*scene);
    }
    SetProgress(1.0f);
}
