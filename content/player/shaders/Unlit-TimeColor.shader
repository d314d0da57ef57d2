# An opaque colour that turns around the colour wheel with the shaders' time: the showcase's time tile.
shader Zorva/Unlit Time Color
common ZorvaCommon.glsl
subshader
tag Queue Geometry
pass
zwrite 1
ztest 4
cull 0
variant UnlitTimeColor.glsl
