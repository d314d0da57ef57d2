#pragma once
// The attribute record of the WebM/VP8 media.

#include "Modules/Video/Public/Base/SimpleMediaAttributes.h"

class VP8MediaAttributes : public SimpleMediaAttributes
{
public:
    MediaAttributes* Clone(MemLabelId label) const override;
    int32_t GetMediaType() const override { return 4; }
};
