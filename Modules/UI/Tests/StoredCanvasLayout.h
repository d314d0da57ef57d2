/*
 * Plain structs list the serialized fields of a canvas, a canvas group and a canvas renderer
 * through a templated Transfer, so one definition serves whatever transfer type is passed in. The
 * order of the calls, the field widths and the Align calls together make up the stored layout, so
 * a reordered or resized field no longer matches older data. The quoted strings are the stored
 * names; the member names play no part.
 */
#pragma once
// The layouts canvases (versions 2 and 3), canvas groups and canvas renderers were stored in, for reading
// older data in the tests and for the fuzz targets' seeds.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"

namespace storedcanvas
{
// Version 2 has no shader channel flags.
struct StoredCanvas
{
    // Set this before calling Transfer: it is both announced through SetVersion and used to choose
    // the fields that follow.
    int version = 3;
    PPtr<Object> gameObject;
    uint8_t enabled = 1;
    int32_t renderMode = 0;
    PPtr<Object> camera;
    float planeDistance = 100;
    bool pixelPerfect = false, receivesEvents = true, overrideSorting = false, overridePixelPerfect = false;
    float bucket = 0;
    int32_t channels = 31;
    int32_t layer = 0;
    int16_t order = 0;
    int8_t display = 0;
    template <class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(enabled, "m_Enabled");
        // The enabled flag takes a single byte, so padding is needed before the four-byte render
        // mode.
        transfer.Align();
        transfer.Transfer(renderMode, "m_RenderMode");
        transfer.Transfer(camera, "m_Camera");
        transfer.Transfer(planeDistance, "m_PlaneDistance");
        transfer.Transfer(pixelPerfect, "m_PixelPerfect");
        transfer.Transfer(receivesEvents, "m_ReceivesEvents");
        transfer.Transfer(overrideSorting, "m_OverrideSorting");
        transfer.Transfer(overridePixelPerfect, "m_OverridePixelPerfect");
        transfer.Transfer(bucket, "m_SortingBucketNormalizedSize");
        // With version 2 the layer follows the bucket size directly; with version 3 the four bytes
        // of channel flags stand between them.
        if (version >= 3)
            transfer.Transfer(channels, "m_AdditionalShaderChannelsFlag");
        transfer.Align();
        transfer.Transfer(layer, "m_SortingLayerID");
        transfer.Transfer(order, "m_SortingOrder");
        transfer.Transfer(display, "m_TargetDisplay");
    }
};

struct StoredGroup
{
    PPtr<Object> gameObject;
    uint8_t enabled = 1;
    float alpha = 1;
    bool interactable = true, blocks = true, ignore = false;
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(alpha, "m_Alpha");
        transfer.Transfer(interactable, "m_Interactable");
        transfer.Transfer(blocks, "m_BlocksRaycasts");
        transfer.Transfer(ignore, "m_IgnoreParentGroups");
        // Pads after the three one-byte flags that end the record.
        transfer.Align();
    }
};

struct StoredRenderer
{
    PPtr<Object> gameObject;
    bool cullTransparent = true;
    template <class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(cullTransparent, "m_CullTransparentMesh");
    }
};
} // namespace storedcanvas
