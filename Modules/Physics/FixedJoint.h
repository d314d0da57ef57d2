#pragma once
// Holds its body to the connected body, or to the world, as they were placed when the joint was made.

#include "Modules/Physics/Joint.h"

class FixedJoint final : public Joint
{
    ZORVA_DECLARE_OBJECT(FixedJoint, Joint)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    FixedJoint(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void Create() override;
};
