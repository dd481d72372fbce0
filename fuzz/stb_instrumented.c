// The stb font reader compiled into the fuzz programs themselves, so that the coverage
// libFuzzer steers by reaches inside them; the game links the system's prebuilt copy,
// whose definitions these take the place of here.
#include <stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
