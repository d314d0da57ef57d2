#include "Runtime/Graphics/Mesh/DynamicVBO.h"

DynamicVBO* CreateDynamicVBO(GfxDevice& device, MemLabelId label)
{
    (void)device;
    (void)label;
    return nullptr;
}
