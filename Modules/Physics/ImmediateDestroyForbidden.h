#pragma once
// While physics messages run, scripts may destroy objects only at the end of the frame: the message loops still
// hold the colliders and bodies they report. The restriction is lifted again with the scope.

#include "Runtime/BaseClasses/Object.h"

#include <cstdint>

class ImmediateDestroyForbidden
{
public:
    ImmediateDestroyForbidden()
        : m_Saved(SetScriptCallRestrictions(GetScriptCallRestrictions() | kForbidImmediateDestroy))
    {
    }
    ~ImmediateDestroyForbidden() { SetScriptCallRestrictions(m_Saved); }
    ImmediateDestroyForbidden(const ImmediateDestroyForbidden&) = delete;
    ImmediateDestroyForbidden& operator=(const ImmediateDestroyForbidden&) = delete;

private:
    uint32_t m_Saved;
};
