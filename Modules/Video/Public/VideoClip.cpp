/*
 * Registers the VideoClip object type, keeps a count of live clips and passes the clip's fields to
 * a serializer. A single templated Transfer lists the fields, and the transfer object given to it
 * decides what happens to each one.
 */
#include "Modules/Video/Public/VideoClip.h"

#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

ZORVA_IMPLEMENT_OBJECT(VideoClip, 329, kTypeNoFlags)

std::atomic<int> VideoClip::s_LiveCount{0};

VideoClip::VideoClip(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    // Relaxed order is enough, as the counter guards no other data; the destructor takes the same
    // amount off.
    s_LiveCount.fetch_add(1, std::memory_order_relaxed);
}

VideoClip::~VideoClip()
{
    s_LiveCount.fetch_sub(1, std::memory_order_relaxed);
}

template <class TransferFunction> void VideoClip::Transfer(TransferFunction& transfer)
{
    // The base class fields come first. Order, names and Align calls together describe the stored
    // layout, so changing them affects clips already saved.
    Super::Transfer(transfer);
    transfer.Transfer(m_OriginalPath, "m_OriginalPath", MetaHideInEditor);
    transfer.Align();
    transfer.Transfer(m_ProxyWidth, "m_ProxyWidth", MetaHideInEditor);
    transfer.Transfer(m_ProxyHeight, "m_ProxyHeight", MetaHideInEditor);
    // The stored names here have no m_ prefix, unlike the members.
    transfer.Transfer(m_Width, "Width", MetaHideInEditor);
    transfer.Transfer(m_Height, "Height", MetaHideInEditor);
    // The spelling of this name is part of the stored data too.
    transfer.Transfer(m_PixelAspecRatioNum, "m_PixelAspecRatioNum", MetaHideInEditor);
    transfer.Transfer(m_PixelAspecRatioDen, "m_PixelAspecRatioDen", MetaHideInEditor);
    transfer.Transfer(m_FrameRate, "m_FrameRate", MetaHideInEditor);
    transfer.Transfer(m_FrameCount, "m_FrameCount", MetaHideInEditor);
    transfer.Transfer(m_Format, "m_Format", MetaHideInEditor);
    transfer.Transfer(m_AudioChannelCount, "m_AudioChannelCount", MetaHideInEditor);
    transfer.Align();
    transfer.Transfer(m_AudioSampleRate, "m_AudioSampleRate", MetaHideInEditor);
    transfer.Align();
    transfer.Transfer(m_AudioLanguage, "m_AudioLanguage", MetaHideInEditor);
    transfer.Align();
    transfer.Transfer(m_ExternalResources, "m_ExternalResources");
    transfer.Transfer(m_HasSplitAlpha, "m_HasSplitAlpha");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(VideoClip)
