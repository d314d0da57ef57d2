/*
 * Closes idle streams in Perform, then unloads assets with the two stored flags in
 * IntegrateMainThread and reports completion.
 */
#include "Runtime/PreloadManager/UnloadUnusedAssetsOperation.h"

#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialize/PersistentManager.h"

void UnloadUnusedAssetsOperation::Perform()
{
    GetPersistentManager().CloseIdleStreams();
}

void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    UnloadUnusedAssets(m_First, m_Second);
    SetProgress(1.0f);
}
