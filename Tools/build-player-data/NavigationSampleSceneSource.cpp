#include "Tools/build-player-data/NavigationSampleSceneSource.h"

#include "Modules/AI/NavMeshManager/NavMeshSettings.h"
#include "Modules/AI/Public/NavMeshData.h"
#include "Runtime/BaseClasses/Object.h"
#include "Tools/DataWriters/NavMeshTileBuilder.h"

bool MakeNavigationSampleScene(const std::string&, Shader*, const std::vector<std::pair<int64_t, Object*>>&,
                               SampleSkeleton&, std::vector<Object*>& objects, std::vector<Object*>& made, std::string&)
{
    NavMeshData* data = CreateObjectFromCode<NavMeshData>();
    data->SetName(navigation_sample_scene::kDataName);
    navmeshtest::FillTestFloorData(*data, true);
    NavMeshSettings* settings = CreateObjectFromCode<NavMeshSettings>();
    settings->SetNavMeshData(data);
    objects.push_back(settings);
    objects.push_back(data);
    made.push_back(settings);
    made.push_back(data);
    return true;
}
