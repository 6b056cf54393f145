// The key wait's decoder: what one key press is, read from the bytes a
// terminal sends for it. It reads plain bytes through the platform's read
// and wait, so a pipe serves as well as a terminal.
//
// One key is one byte, with these exceptions, each consumed whole so that
// none of it is left for the shell:
//  * an escape sequence (a function or cursor key, Alt with a key, a mouse
//    report): Esc and what follows it within a short time; the key is 0;
//  * a mouse button's press also takes what follows up to the button's
//    release (motions while it is held), waiting at most a second;
//  * a UTF-8 character: its lead byte is the key, its continuation bytes go.
// A lone Esc, with nothing after it within the time a sequence takes, is 27.
#pragma once

namespace frame {

// One byte, waiting for it as long as it takes; -1 at the end of input.
int read_byte(int fd);

// One key, as above: its code, 0 to 255, or -1 at the end of input.
int read_key(int fd);

}  // namespace frame
