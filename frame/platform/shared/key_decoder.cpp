#include "frame/platform/shared/key_decoder.hpp"

#include "frame/platform/platform.hpp"

namespace frame {

namespace {

// How long the rest of an escape sequence may take to arrive after its first
// byte; a lone Esc is told from a function key by this.
constexpr int sequence_timeout_ms = 50;

// How long a mouse button's release is waited for after its press: a click
// takes a tenth of that, and a button held longer is not a click.
constexpr long long release_timeout_ms = 1000;

int read_byte_soon(int fd, int timeout_ms)
{
    return platform::wait_readable(fd, timeout_ms) ? read_byte(fd) : -1;
}

// What an escape sequence was, as far as the key wait cares.
enum class sequence_kind { key, mouse_press, mouse_release };

// The button code of a mouse report: bits 0-1 the button (3 and no wheel
// step: a release, in the X10 encoding, which has no other way to tell it),
// bit 5 a motion, bit 6 a wheel step. Motions and wheel steps have no release.
sequence_kind mouse_report(int button, bool released)
{
    constexpr int motion = 32;
    constexpr int wheel = 64;
    if (released) {
        return sequence_kind::mouse_release;
    }
    return (button & (motion | wheel)) != 0 ? sequence_kind::key : sequence_kind::mouse_press;
}

// Consumes the rest of an escape sequence whose Esc has been read:
//  CSI, Esc [ ... final byte 0x40-0x7E; among them the mouse reports
//   Esc [ < button ; column ; row M (a press) or m (a release), and
//   Esc [ M followed by three bytes, button + 32, column and row;
//  SS3, Esc O x; or Alt with a key.
sequence_kind consume_sequence(int fd, int second)
{
    if (second == 'O') {
        read_byte_soon(fd, sequence_timeout_ms);
    }
    if (second != '[') {
        return sequence_kind::key;
    }
    bool first = true;
    bool extended_mouse = false;
    int button = 0;
    bool in_button = true;
    for (int byte = read_byte_soon(fd, sequence_timeout_ms); byte >= 0;
         byte = read_byte_soon(fd, sequence_timeout_ms), first = false) {
        if (byte >= 0x40 && byte <= 0x7E) {
            if (first && byte == 'M') {
                int const code = read_byte_soon(fd, sequence_timeout_ms) - 32;
                read_byte_soon(fd, sequence_timeout_ms);
                read_byte_soon(fd, sequence_timeout_ms);
                return code < 0 ? sequence_kind::key : mouse_report(code, (code & 0x43) == 3);
            }
            if (extended_mouse && (byte == 'M' || byte == 'm')) {
                return mouse_report(button, byte == 'm');
            }
            return sequence_kind::key;
        }
        if (first && byte == '<') {
            extended_mouse = true;
        } else if (byte == ';') {
            in_button = false;
        } else if (in_button && byte >= '0' && byte <= '9' && button < 1000) {
            button = button * 10 + (byte - '0');
        }
    }
    return sequence_kind::key;
}

// After a mouse button's press has ended the wait: consumes what follows up
// to the button's release (motions while it is held), so that the release
// does not reach the shell as text.
void consume_until_release(int fd)
{
    long long const deadline = platform::milliseconds_now() + release_timeout_ms;
    for (;;) {
        long long const left = deadline - platform::milliseconds_now();
        if (left <= 0) {
            return;
        }
        int const byte = read_byte_soon(fd, static_cast<int>(left));
        if (byte < 0) {
            return;
        }
        if (byte == 0x1B) {
            int const second = read_byte_soon(fd, sequence_timeout_ms);
            if (second >= 0 && consume_sequence(fd, second) == sequence_kind::mouse_release) {
                return;
            }
        }
    }
}

// Consumes the continuation bytes of a UTF-8 character whose lead byte has
// been read, so that none of it is left for the shell.
void consume_utf8_tail(int fd, int lead)
{
    int const tail = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    for (int i = 0; i < tail; ++i) {
        if (read_byte_soon(fd, sequence_timeout_ms) < 0) {
            return;
        }
    }
}

}  // namespace

int read_byte(int fd)
{
    unsigned char byte = 0;
    return platform::read_some(fd, &byte, 1) == 1 ? byte : -1;
}

int read_key(int fd)
{
    int key = read_byte(fd);
    if (key == 0x1B) {
        int const second = read_byte_soon(fd, sequence_timeout_ms);
        if (second >= 0) {
            if (consume_sequence(fd, second) == sequence_kind::mouse_press) {
                consume_until_release(fd);
            }
            key = 0;
        }
    } else if (key >= 0xC2 && key <= 0xF4) {
        consume_utf8_tail(fd, key);
    }
    return key;
}

}  // namespace frame
