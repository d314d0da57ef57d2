#include "Runtime/BaseClasses/EditorExtension.h"

#include "Runtime/Serialize/SerializeTransfer.h"

ZORVA_IMPLEMENT_OBJECT(EditorExtension, 18, kTypeIsAbstract)

// No fields in the player: the Object transfer.
template <class TransferFunction> void EditorExtension::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ZORVA_INSTANTIATE_TRANSFER(EditorExtension)
