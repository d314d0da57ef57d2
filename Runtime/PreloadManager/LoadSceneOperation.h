#pragma once
// Loads a scene file with its shared assets on the loading thread. Assets are integrated frame by frame;
// the scene's own objects wait in an awake queue and are activated all together on the main thread, no
// earlier than the frame after loading finished, and only once scene activation is allowed.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/DeferredScriptReferences.h"
#include "Runtime/PreloadManager/LoadOperation.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"

class IEnlighten;
class ZorvaScene;

class LoadSceneOperation : public LoadOperation
{
public:
    // Reads the level file `levelFileName` into the scene.
    LoadSceneOperation(MemLabelId label, ZorvaScene& scene, const core::string& levelFileName, int32_t loadMode,
                       bool mustCompleteNextFrame);
    ~LoadSceneOperation() override;

    bool GetAllowSceneActivation() override { return m_AllowSceneActivation.load(std::memory_order_relaxed); }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation.store(allow, std::memory_order_relaxed); }
    bool MustCompleteNextFrame() override { return m_MustCompleteNextFrame; }
    void ReportTimings(float backgroundMs, float integrateMs, float timeSlicedIntegrateMs, float totalMs) override;
    void Perform() override;
    bool IntegrateTimeSliced(int budgetMs) override;
    void IntegrateMainThread() override;

    ZorvaScene& GetScene() { return *m_Scene; }

private:
    // Reads the scene's GI data with its own GI mapping into the GI manager's store.
    void LoadSceneGIData(IEnlighten& enlighten);
    ZorvaScene* m_Scene;
    core::string m_ScenePath;
    AwakeFromLoadQueue m_AwakeFromLoadQueue;
    // Script fields of the load that name a script component read after them, stored once the scene publishes.
    DeferredScriptReferences m_DeferredReferences;
    int32_t m_LoadMode;
    std::atomic<bool> m_AllowSceneActivation{true};
    bool m_IntegrationDeferred = false;
    bool m_MustCompleteNextFrame;
};

// Told of every activated scene: build index, the four times in milliseconds and the scene's name.
struct SceneLoadTimings
{
    int32_t buildIndex;
    float backgroundMs;
    float integrateMs;
    float timeSlicedIntegrateMs;
    float totalMs;
};
typedef void (*SceneLoadTimingCallback)(const SceneLoadTimings& timings, const char* sceneName);
bool RegisterSceneLoadTimingCallback(SceneLoadTimingCallback callback);
void UnregisterSceneLoadTimingCallback(SceneLoadTimingCallback callback);
