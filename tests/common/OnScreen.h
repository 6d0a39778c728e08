#pragma once
// Tests of what only a real window system shows (the primary selection, what a window manager
// does with a window) run on an X display of their own. Started offscreen, as every test program
// is, such a test runs itself once more in a child process of the same program under
// tests/scripts/on-screen.sh (Xvfb with openbox, a temporary home) and takes the child's result.
namespace orvend::test {

// Call first in such a test. Offscreen: runs the current test on a screen in a child, records a
// failure when the child did not pass it, and answers true (the caller returns). On a real
// window system: answers false, and the test goes on.
bool HandedToAScreen();

}  // namespace orvend::test
