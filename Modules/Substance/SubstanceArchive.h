#pragma once
// The archive of the removed procedural-material format: a named object with nothing but its name, which
// reports once loaded that the feature is gone. It has no class ID yet, so it is made from code only.

#include "Runtime/BaseClasses/NamedObject.h"

class SubstanceArchive : public NamedObject
{
    ZORVA_DECLARE_OBJECT(SubstanceArchive, NamedObject)
public:
    SubstanceArchive(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    // Only the removal error.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
};
