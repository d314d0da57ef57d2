#pragma once
// A projector as builds before the rename stored it (version 2): the orthographic flag and size under
// "m_IsOrthoGraphic" and "m_OrthoGraphicSize". Shared by the projector tests and the fuzz seeds.

#include <cstdint>

struct StoredOldProjector
{
    uint8_t enabled = 1;
    float nearPlane = 0.5f, farPlane = 50.0f, fieldOfView = 30.0f, aspect = 2.0f;
    bool orthographic = true;
    float orthographicSize = 4.0f;
    uint32_t ignoreLayers = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(nearPlane, "m_NearClipPlane");
        transfer.Transfer(farPlane, "m_FarClipPlane");
        transfer.Transfer(fieldOfView, "m_FieldOfView");
        transfer.Transfer(aspect, "m_AspectRatio");
        transfer.Transfer(orthographic, "m_IsOrthoGraphic");
        transfer.Align();
        transfer.Transfer(orthographicSize, "m_OrthoGraphicSize");
        transfer.TransferWithTypeString(ignoreLayers, "m_IgnoreLayers", "BitField");
    }
};
