/*
 * Serializes the preload list: the base fields first, then each array followed by an alignment
 * step, so the next field starts aligned, then the layout flag.
 */
#include "Runtime/PreloadManager/PreloadData.h"

#include "Runtime/Serialize/SerializeTransfer.h"

ZORVA_IMPLEMENT_OBJECT(PreloadData, 150, kTypeNoFlags)

template <class TransferFunction> void PreloadData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
    transfer.Align();
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    transfer.Align();
    transfer.Transfer(m_ExplicitDataLayout, "m_ExplicitDataLayout");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(PreloadData)
