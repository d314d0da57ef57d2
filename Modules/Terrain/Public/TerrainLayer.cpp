/*
 * Defines the stored form of a terrain layer, its textures, tiling, surface values and remap
 * ranges, in one template that serves both reading and writing.
 */
#include "Modules/Terrain/Public/TerrainLayer.h"

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

// "tlay" read as one big-endian number.
ZORVA_IMPLEMENT_OBJECT(TerrainLayer, 1953259897, kTypeNoFlags)

template <class TransferFunction> void TerrainLayer::Transfer(TransferFunction& transfer)
{
    // The base class's data comes first in the stored layout. No version is set here, so the
    // fields below have no upgrade path from an older form.
    Super::Transfer(transfer);
    transfer.Transfer(m_DiffuseTexture, "m_DiffuseTexture");
    transfer.Transfer(m_NormalMapTexture, "m_NormalMapTexture");
    transfer.Transfer(m_MaskMapTexture, "m_MaskMapTexture");
    transfer.Transfer(m_TileSize, "m_TileSize");
    transfer.Transfer(m_TileOffset, "m_TileOffset");
    transfer.Transfer(m_Specular, "m_Specular");
    transfer.Transfer(m_Metallic, "m_Metallic");
    transfer.Transfer(m_Smoothness, "m_Smoothness");
    transfer.Transfer(m_NormalScale, "m_NormalScale");
    transfer.Transfer(m_DiffuseRemapMin, "m_DiffuseRemapMin");
    transfer.Transfer(m_DiffuseRemapMax, "m_DiffuseRemapMax");
    transfer.Transfer(m_MaskMapRemapMin, "m_MaskMapRemapMin");
    transfer.Transfer(m_MaskMapRemapMax, "m_MaskMapRemapMax");
}
// Stands in this file because the template's body above is visible only here.
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(TerrainLayer)

TerrainLayer::TerrainLayer(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
