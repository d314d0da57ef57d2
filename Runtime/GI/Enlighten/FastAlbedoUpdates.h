#pragma once
// Albedo and emission of GI systems on their way to the kit: a renderer's emission colour set without rendering,
// and the colour conversion it uses. The manager's albedo steps (render, apply, within the frame budget) live
// beside these in FastAlbedoUpdates.cpp.

#include "Platform/Enlighten/GeoBase.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/dynamic_array.h"

// sRGB to linear for emission colours: at most 0.04045 divided by 12.92, below 1 the sRGB curve, 1 stays 1,
// above 1 the power 2.2 (colours brighter than white).
float EmissionChannelToLinear(float value);
ColorRGBAf EmissionColourToLinear(const ColorRGBAf& colour);

// Each GUID once, in order.
void InsertSortedGuid(dynamic_array<Geo::GeoGuid>& list, const Geo::GeoGuid& guid);
void EraseSortedGuid(dynamic_array<Geo::GeoGuid>& list, const Geo::GeoGuid& guid);
