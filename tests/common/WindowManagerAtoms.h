#pragma once

// A bare X server (xvfb-run) has no window manager, so the atoms a window manager would create
// do not exist yet, and JUCE, which only looks them up, would hand X an atom of 0 when it opens
// a window. Call this before JUCE opens its display: it interns them on a connection kept open
// for the whole run, so that the virtual display behaves like a desktop. Elsewhere it does
// nothing.
void internWindowManagerAtoms();
