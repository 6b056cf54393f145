// The key wait on a console: one key press, read as the console's key
// events, not as bytes.
//
// Only a key's going down counts: the going up of the Enter that ended the
// typed answer, and of every key, is skipped, and so are the keys that only
// change others (Shift, Ctrl, Alt, the Windows keys and the locks), which
// send nothing on a terminal either. A function or cursor key, and a key
// pressed with Alt, is 0, as the PC keyboard gives its first code; Ctrl-C
// (processed input is off) is 3, Enter 13 and Esc 27; a character past
// ASCII is its code on the PC text screen, "?" when it has none.
#include <windows.h>

#include "frame/glyphs.hpp"
#include "frame/platform.hpp"
#include "frame/windows/console_state.hpp"

namespace frame::platform {

namespace {

bool only_changes_others(WORD key)
{
    switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL: return true;
    default: return false;
    }
}

int code_of(wchar_t character)
{
    if (character < 0x80) {
        return character;
    }
    for (int code = 0x80; code <= 0xFF; ++code) {
        if (glyph_of(static_cast<unsigned char>(code)) == static_cast<char32_t>(character)) {
            return code;
        }
    }
    return '?';
}

int key_code(KEY_EVENT_RECORD const& key)
{
    wchar_t const character = key.uChar.UnicodeChar;
    // Alt alone, not as half of AltGr (which the console reports as Ctrl
    // and right Alt, and which types a character).
    bool const alt = (key.dwControlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0 &&
                     (key.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) == 0;
    if (character == 0 || alt) {
        return 0;
    }
    return code_of(character);
}

}  // namespace

int read_terminal_key(int fd)
{
    HANDLE const console = windows::handle_of(fd);
    for (;;) {
        INPUT_RECORD record{};
        DWORD got = 0;
        if (::ReadConsoleInputW(console, &record, 1, &got) == 0) {
            return -1;
        }
        if (got == 1 && record.EventType == KEY_EVENT) {
            KEY_EVENT_RECORD const& key = record.Event.KeyEvent;
            if (key.bKeyDown != 0 && !only_changes_others(key.wVirtualKeyCode)) {
                return key_code(key);
            }
        }
    }
}

}  // namespace frame::platform
