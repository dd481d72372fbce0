#pragma once
// Forced into app/main.cpp on Android only: SDL's Java activity starts the game by
// calling SDL_main in libmain.so, with C linkage, so main() is renamed to it here
// rather than app/ including SDL's header.
extern "C" int SDL_main(int argc, char* argv[]);
#define main SDL_main
