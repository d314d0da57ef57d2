#include "Runtime/Serialize/ReferenceRemapTransfer.h"

#include <algorithm>

ReferenceRemapTransfer::ReferenceRemapTransfer(TransferInstructionFlags flags, GenerateIDFunctor& functor,
                                               bool writeBack)
    : TransferBase(flags), m_Functor(functor), m_CurrentMetaFlags(0), m_WriteBack(writeBack)
{
}

InstanceID RemapFunctorTempRemapTable::GenerateInstanceID(InstanceID instanceID, TransferMetaFlags)
{
    const Entry* found = std::lower_bound(m_Table.begin(), m_Table.end(), instanceID,
                                          [](const Entry& entry, InstanceID id) { return entry.first < id; });
    return found != m_Table.end() && found->first == instanceID ? found->second : instanceID;
}
