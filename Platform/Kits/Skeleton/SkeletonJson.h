#pragma once
// Reads skeleton data from the JSON the skeleton tools export, resolving every attachment's image in the
// atlas. The file is outside data: every name must resolve (a slot's bone, a bone's parent, which must come
// before it, an attachment's region, a timeline's bone or slot, a key's event), every index and count must fit
// what the file holds, and the first thing that does not is reported (its field and why) with no data built.

#include "Platform/Kits/Skeleton/Atlas.h"
#include "Platform/Kits/Skeleton/SkeletonData.h"

#include <string>
#include <string_view>

namespace Zorva::Kits::Skeletons
{
// The data, or null with `error` naming the field at fault. Positions are multiplied by `scale`.
SkeletonData* ReadSkeletonJson(std::string_view json, Atlas* atlas, float scale, std::string& error);

// Bone-space corners and texture coordinates of a region attachment from its atlas region.
void UpdateRegionOffsets(Attachment& attachment);
// Page texture coordinates of a mesh attachment's vertices from its region coordinates and atlas region.
void UpdateMeshUvs(Attachment& attachment);
} // namespace Zorva::Kits::Skeletons
