package org.outpost.strike;

import org.libsdl.app.SDLActivity;

// SDL's activity as it comes; only the libraries it loads are named: SDL itself, then
// the game (libmain.so, built from the repository's CMake tree). The C++ standard
// library is shared because both link it.
public class OutpostActivity extends SDLActivity {
    @Override
    protected String[] getLibraries() {
        return new String[] {"c++_shared", "SDL2", "main"};
    }
}
