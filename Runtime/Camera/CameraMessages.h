#pragma once
// The messages a camera sends its game object around culling and rendering.

class MessageIdentifier;

extern MessageIdentifier kPreCull;
extern MessageIdentifier kPreRender;
extern MessageIdentifier kPostRender;
