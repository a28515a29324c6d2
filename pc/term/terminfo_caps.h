// Reads the terminal's capabilities from terminfo (ncurses' tinfo) for the renderer.
#pragma once
#include "pc/term/render.h"

enum class TerminfoResult {
    Loaded,    // caps filled from terminfo
    Unknown,   // no terminfo entry (TERM unset or unknown): use the built-in sequences
    NoCursor,  // the terminal cannot place the cursor (TERM=dumb): no display at all
};

// Fills the strings and the colour count of `caps`; size and codeset are left alone.
TerminfoResult terminfo_caps_load(int fd, RenderCaps& caps);
