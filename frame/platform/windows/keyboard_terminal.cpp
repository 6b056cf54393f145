// The keyboard's console: standard input's modes for the read and the key
// wait, and the key wait itself.
//
// The user's input mode (line editing, echo, Ctrl-C processed) is left as
// it is for the read. While the figure is drawn the line editing and the
// echo are off, so that keys typed then are kept for the key wait unseen;
// Ctrl-C still interrupts. For the key wait processed input is off too:
// Ctrl-C is a key.
//
// The key wait reads one key press as the console's key events, not as
// bytes. Only a key's going down counts: the going up of the Enter that ended the
// typed answer, and of every key, is skipped, and so are the keys that only
// change others (Shift, Ctrl, Alt, the Windows keys and the locks), which
// send nothing on a terminal either. A function or cursor key, and a key
// pressed with Alt, is 0, as the PC keyboard gives its first code; Ctrl-C
// (processed input is off) is 3, Enter 13 and Esc 27; a character past
// ASCII is its code on the PC text screen, "?" when it has none.
#include <windows.h>

#include "frame/platform/platform.hpp"
#include "frame/platform/windows/console_state.hpp"
#include "frame/text/glyphs.hpp"

namespace frame::platform {

namespace {

using windows::mode_lock;
using windows::state;

// Line editing and echo off (echo needs line editing); the rest as found.
DWORD quiet_mode(DWORD found) { return found & ~DWORD{ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT}; }

// Quiet, and Ctrl-C a key (processed input off); keys as key events, not
// as virtual-terminal sequences.
DWORD raw_mode(DWORD found)
{
    return quiet_mode(found) & ~DWORD{ENABLE_PROCESSED_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT};
}

}  // namespace

bool save_terminal(int fd)
{
    mode_lock const holding;
    return windows::save(state.input, windows::handle_of(fd));
}

void set_key_mode(key_mode mode)
{
    guard_ways_out();
    mode_lock const holding;
    DWORD const found = state.input.found;
    windows::apply(state.input, mode == key_mode::raw ? raw_mode(found) : quiet_mode(found));
}

void restore_terminal()
{
    mode_lock const holding;
    windows::put_back(state.input);
}

void drop_typed_ahead()
{
    if (state.input.saved) {
        ::FlushConsoleInputBuffer(state.input.handle);
    }
}

// The console's own line input echoes the answer when the program reads it
// and edits it as the user expects there: the frame keeps it.
bool frame_edits_typed_line() { return false; }

void row_count_read(int /*rows*/) {}

// The keys of the console's line input, were the frame to edit the line:
// Backspace, Esc (the whole line) and Ctrl-Z (the end of input).
line_keys typed_line_keys() { return {'\b', 0x1B, 0, 0x1A}; }

int read_typed_byte(int fd)
{
    unsigned char byte = 0;
    return read_some(fd, &byte, 1) == 1 ? byte : -1;
}

// No job control on Windows: the program is never stopped.
int continues() { return 0; }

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
