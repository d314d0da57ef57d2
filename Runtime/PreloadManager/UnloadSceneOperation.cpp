/*
 * Looks the scene up by its handle only at integration, unloads it before removing it, and reports
 * completion either way.
 */
#include "Runtime/PreloadManager/UnloadSceneOperation.h"

#include "Runtime/SceneManager/RuntimeSceneManager.h"

void UnloadSceneOperation::IntegrateMainThread()
{
    RuntimeSceneManager& scenes = GetSceneManager();
    if (ZorvaScene* scene = scenes.GetSceneByHandle(m_SceneHandle))
    {
        scenes.UnloadSceneInternal(*scene, m_UnloadOptions);
        scenes.RemoveScene(*scene);
    }
    SetProgress(1.0f);
}
