#pragma once
// For tests of scenes and their asynchronous operations: a native operation the test finishes by hand, and
// the scene manager emptied and made anew so that the next test starts without scenes.

#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"

class HandFinishedOperation : public AsyncOperation
{
public:
    explicit HandFinishedOperation(MemLabelId label) : AsyncOperation(label) {}
    bool IsDone() override { return done; }
    float GetProgress() override { return done ? 1.0f : 0.0f; }
    bool done = false;
};

inline void ResetSceneManagerForTests()
{
    RuntimeSceneManager& scenes = GetSceneManager();
    while (scenes.GetSceneCount() > 0)
    {
        ZorvaScene& scene = *scenes.GetSceneAt(0);
        scenes.UnloadSceneInternal(scene, 0);
        scenes.RemoveScene(scene);
    }
    DestroySceneManager();
    CreateSceneManager();
}
