// The state of the Caps Lock, Num Lock and Scroll Lock keys for the status
// bar. Qt does not report them; here they are read from the keyboard LEDs
// the kernel exposes (/sys/class/leds/*::capslock and so on), which needs
// no library and works under X11 and Wayland alike. Without a readable LED
// (no physical keyboard, a remote session) the state is unknown and the
// indicator stays blank.
#pragma once

#include <optional>

enum class LockKey { Caps, Num, Scroll };

// true when some keyboard's LED for key is lit, false when all are off,
// nothing when no such LED can be read.
std::optional<bool> LockKeyState(LockKey key);
