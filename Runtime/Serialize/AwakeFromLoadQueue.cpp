#include "Runtime/Serialize/AwakeFromLoadQueue.h"

void AwakeFromLoadQueue::AwakeAll(AwakeFromLoadMode mode)
{
    for (size_t i = 0; i < m_InstanceIDs.size(); ++i)
        if (Object* object = Object::IDToPointer(m_InstanceIDs[i]))
            object->AwakeFromLoad(mode);
}
