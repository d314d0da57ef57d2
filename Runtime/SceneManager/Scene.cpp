/*
 * Fills a scene's record and derives its name from the path once, at construction.
 */
#include "Runtime/SceneManager/Scene.h"

Scene::Scene(MemLabelId label, int32_t handle, const core::string& path, const core::string& sharedAssetsPath,
             int32_t buildIndex)
    : ThreadSharedObject<Scene>(label),
      m_Label(label),
      m_Handle(handle),
      m_Path(path),
      m_SharedAssetsPath(sharedAssetsPath),
      m_BuildIndex(buildIndex),
      m_OwnedObjects(label),
      m_RootGameObjects(label)
{
    // Only the last folder and last extension are cut: "Assets/A.b.x" gives "A.b", and a path
    // without either stays whole.
    const size_t slash = path.rfind('/');
    m_Name = path.substr(slash == core::string::npos ? 0 : slash + 1);
    const size_t dot = m_Name.rfind('.');
    if (dot != core::string::npos)
        m_Name = m_Name.substr(0, dot);
}
