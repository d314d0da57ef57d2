#pragma once
// The video module's interface: the copy of every VideoPlayer's frame into its target texture, once per frame
// after the other late updates. The slot is set while the video module runs (its manager).

class IVideo
{
public:
    // An entry with no work, ahead of the others.
    virtual void Unused() {}
    virtual ~IVideo() = default;
    virtual void UpdateRenderTextures() = 0;
};
