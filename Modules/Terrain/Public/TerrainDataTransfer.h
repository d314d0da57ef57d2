/*
 * Defines the Transfer templates through which the terrain databases and their elements are both
 * read and written. The databases set a version first and pass their lists on, whose elements use
 * the templates defined here. DetailDatabase also carries the tree database's lists, so trees are
 * stored within the detail block. The names, the order of the calls and the alignment points
 * together form the stored layout, so changing one of them changes the format.
 */
#pragma once
// The stored form of a terrain data's databases, with the upgrades of older stored versions. Only the
// tolerant reader sees older versions; the other passes always work on the current form.

#include "Modules/Terrain/Public/DetailDatabase.h"
#include "Modules/Terrain/Public/SplatDatabase.h"
#include "Modules/Terrain/Public/TreeDatabase.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Shader.h"
#include "Modules/Terrain/Public/TerrainLayer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

// Specular and metallic share one value here, whereas TerrainLayer stores a field for each.
template <class TransferFunction> void SplatPrototype::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    transfer.Transfer(normalMap, "normalMap");
    transfer.Transfer(tileSize, "tileSize");
    transfer.Transfer(tileOffset, "tileOffset");
    transfer.Transfer(specularMetallic, "specularMetallic");
    transfer.Transfer(smoothness, "smoothness");
}

// Reading version 1 fills m_StoredSplats and leaves m_TerrainLayers untouched. Reading version 2
// takes the other branch.
template <class TransferFunction> void SplatDatabase::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    // The reading test keeps writes on the current form: whatever version was loaded, saving
    // produces m_TerrainLayers.
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
        transfer.Transfer(m_StoredSplats, "m_Splats");
    else
        transfer.Transfer(m_TerrainLayers, "m_TerrainLayers");
    // Brings the stream back to an alignment boundary after a list of variable length. Reading and
    // writing must align at the same places, or the values that follow are misplaced.
    transfer.Align();
    transfer.Transfer(m_AlphaTextures, "m_AlphaTextures");
    transfer.Align();
    transfer.Transfer(m_AlphamapResolution, "m_AlphamapResolution");
    transfer.Transfer(m_BaseMapResolution, "m_BaseMapResolution");
}

template <class TransferFunction> void TreePrototype::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(prefab, "prefab");
    transfer.Transfer(bendFactor, "bendFactor");
}

// Elements set no version of their own. The scale of old instances is settled by the version of
// the detail database that contains them.
template <class TransferFunction> void TreeInstance::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(position, "position");
    transfer.Transfer(widthScale, "widthScale");
    transfer.Transfer(heightScale, "heightScale");
    transfer.Transfer(rotation, "rotation");
    transfer.Transfer(color, "color");
    transfer.Transfer(lightmapColor, "lightmapColor");
    transfer.Transfer(index, "index");
}

// Both members are followed by an alignment step, as either may end off a boundary and patches are
// stored one after another.
template <class TransferFunction> void DetailPatch::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(bounds, "bounds");
    transfer.Transfer(layerIndices, "layerIndices");
    transfer.Align();
    transfer.Transfer(numberOfObjects, "numberOfObjects");
    transfer.Align();
}

template <class TransferFunction> void DetailPrototype::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    // Must be read before the upgrade at the end, which resolves this reference: a version 1
    // prototype gets usePrototypeMesh 1 if the object is found and 0 if not.
    transfer.Transfer(prototype, "prototype");
    transfer.Transfer(prototypeTexture, "prototypeTexture");
    transfer.Transfer(minWidth, "minWidth");
    transfer.Transfer(maxWidth, "maxWidth");
    transfer.Transfer(minHeight, "minHeight");
    transfer.Transfer(maxHeight, "maxHeight");
    transfer.Transfer(noiseSpread, "noiseSpread");
    transfer.Transfer(bendFactor, "bendFactor");
    transfer.Transfer(healthyColor, "healthyColor");
    transfer.Transfer(dryColor, "dryColor");
    transfer.Transfer(lightmapFactor, "lightmapFactor");
    transfer.Transfer(renderMode, "renderMode");
    transfer.Transfer(usePrototypeMesh, "usePrototypeMesh");
    // Version 1 had no mesh switch: a prototype object meant a mesh.
    if (transfer.IsReading() && transfer.IsVersion(1))
        usePrototypeMesh = prototype.Dereference() != nullptr ? 1 : 0;
}

// Needs m_TreeDatabase to be set, since the tree lists are transferred straight into that
// database.
template <class TransferFunction> void DetailDatabase::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_Patches, "m_Patches");
    transfer.Align();
    transfer.Transfer(m_DetailPrototypes, "m_DetailPrototypes");
    transfer.Align();
    transfer.Transfer(m_PatchCount, "m_PatchCount");
    transfer.Transfer(m_PatchSamples, "m_PatchSamples");
    transfer.Transfer(m_RandomRotations, "m_RandomRotations");
    transfer.Align();
    // The stored name has no m_ prefix, unlike its neighbours. It has to stay so for existing data
    // to be found by name.
    transfer.Transfer(m_WavingGrassTint, "WavingGrassTint");
    transfer.Transfer(m_WavingGrassStrength, "m_WavingGrassStrength");
    transfer.Transfer(m_WavingGrassAmount, "m_WavingGrassAmount");
    transfer.Transfer(m_WavingGrassSpeed, "m_WavingGrassSpeed");
    transfer.Transfer(m_DetailBillboardShader, "m_DetailBillboardShader");
    transfer.Transfer(m_DetailMeshLitShader, "m_DetailMeshLitShader");
    transfer.Transfer(m_DetailMeshGrassShader, "m_DetailMeshGrassShader");
    // Goes through references to the tree database's own lists, so reading fills them in place.
    transfer.Transfer(m_TreeDatabase->GetTreeInstances(), "m_TreeInstances");
    transfer.Align();
    transfer.Transfer(m_TreeDatabase->GetTreePrototypes(), "m_TreePrototypes");
    transfer.Align();
    // Marks the trees of version 1 data as using the old scale. Data of version 2 or 3 leaves the
    // mark alone; it is not cleared here.
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
        m_TreeDatabase->SetLegacyScale(true);
    transfer.Transfer(m_PreloadTextureAtlasData, "m_PreloadTextureAtlasData");
    transfer.Align();
}
