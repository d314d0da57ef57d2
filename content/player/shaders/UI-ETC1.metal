// The UI shader variant whose alpha comes from a second texture.
#define ZORVA_UI_ETC1 1
