// One terrain normal per texel from the heights around it in _MainTex (the 16-bit heights as two 8-bit channels,
// low byte in red), read through _MainTex_ST so that a bordered source gives its inner texels. A texel's height
// is its stored value times the x of its tile's vector plus the vector's y (the tile's world height), the tile
// being the border side the texel lies on (entry 4 inside). _TerrainNormalmapGenSize.zw are the reciprocal
// sample spacings along x and z. The normal is written as n / 2 + 1/2.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
ZORVA_VERTEX_INPUT highp vec2 in_TEXCOORD0;
ZORVA_VARYING_OUT highp vec2 uv;
uniform highp vec4 _MainTex_ST;
void main()
{
    uv = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _MainTex;
uniform highp vec4 _TerrainNormalmapGenSize;
// Rows from -z to +z, columns from -x to +x.
uniform highp vec4 _TerrainTilesScaleOffsets[9];
ZORVA_VARYING_IN highp vec2 uv;
ZORVA_FRAGMENT_OUTPUT
highp float HeightAt(highp vec2 texel, highp vec2 size)
{
    highp vec2 at = clamp(texel, vec2(0.0), size - 1.0);
    int column = at.x < 0.5 ? 0 : (at.x > size.x - 1.5 ? 2 : 1);
    int row = at.y < 0.5 ? 0 : (at.y > size.y - 1.5 ? 2 : 1);
    highp vec4 tile = _TerrainTilesScaleOffsets[row * 3 + column];
    highp vec2 rg = texture(_MainTex, (at + 0.5) / size).rg;
    return dot(rg, vec2(255.0, 65280.0) / 65535.0) * tile.x + tile.y;
}
void main()
{
    highp vec2 size = vec2(textureSize(_MainTex, 0));
    highp vec2 texel = floor(uv * size);
    highp float dx = HeightAt(texel + vec2(1.0, 0.0), size) - HeightAt(texel - vec2(1.0, 0.0), size);
    highp float dz = HeightAt(texel + vec2(0.0, 1.0), size) - HeightAt(texel - vec2(0.0, 1.0), size);
    highp vec3 normal = normalize(vec3(-dx * 0.5 * _TerrainNormalmapGenSize.z, 1.0, -dz * 0.5 * _TerrainNormalmapGenSize.w));
    ZORVA_FRAG_COLOR = vec4(normal * 0.5 + 0.5, 1.0);
}
#endif
