#pragma once
// Unloads one scene on the main thread, in its turn among the loading operations.

#include "Runtime/PreloadManager/PreloadManagerOperation.h"

class UnloadSceneOperation : public PreloadManagerOperation
{
public:
    UnloadSceneOperation(MemLabelId label, int32_t sceneHandle, int32_t unloadOptions)
        : PreloadManagerOperation(label), m_SceneHandle(sceneHandle), m_UnloadOptions(unloadOptions)
    {
    }

    void Perform() override {}
    // A scene that disappeared meanwhile completes without effect.
    void IntegrateMainThread() override;

private:
    int32_t m_SceneHandle;
    int32_t m_UnloadOptions;
};
