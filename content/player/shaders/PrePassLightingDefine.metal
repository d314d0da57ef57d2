// The light pre-pass's lighting reads only normals: the light buffer holds light, the objects' final pass
// brings their colour.
#define LIGHT_PREPASS 1
