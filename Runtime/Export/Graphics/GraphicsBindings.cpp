#include "Runtime/Export/Graphics/GraphicsBindings.h"

#include "Runtime/Export/Scripting/InternalCallFrame.h"

namespace GraphicsScripting
{
int32_t GetMaxDrawMeshInstanceCount()
{
    return 1023;
}
} // namespace GraphicsScripting

int32_t Graphics_CUSTOM_Internal_GetMaxDrawMeshInstanceCount()
{
    return GraphicsScripting::GetMaxDrawMeshInstanceCount();
}

DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Graphics, Internal_GetMaxDrawMeshInstanceCount)
