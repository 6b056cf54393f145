// The read of the row count: scanf("%d") through a 512-byte buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace frame {

class row_reader {
public:
    static constexpr std::size_t buffer_size = 512;

    explicit row_reader(int fd) : fd_(fd) {}

    // Where the reads go instead of the descriptor: `source(context, into,
    // size)` answers as a read of it would (typed_line.hpp).
    using source = long (*)(void* context, unsigned char* into, std::size_t size);
    void read_from(source from, void* context)
    {
        source_ = from;
        source_context_ = context;
    }

    // Reads one number the way scanf("%d") does into a 16-bit int:
    //  1. white space (space, \t, \n, \v, \f, \r) is skipped, empty lines too;
    //  2. one optional sign;
    //  3. digits accumulate as an unsigned 32-bit value; past 4294967295 the
    //     value becomes 2147483647 (-2147483648 after "-") and takes no
    //     further digits; otherwise "-" negates it modulo 2^32;
    //  4. the first non-digit ends the number and stays unread;
    //  5. the result is the low 16 bits, as a signed value.
    // Returns nothing when no digit follows the white space and sign, or the
    // input ends first.
    std::optional<std::int16_t> read_number();

    // True when the buffer's last chunk filled the buffer without reaching
    // the end of a line: the rest of the typed line may still be waiting in
    // the terminal (it is not when Ctrl-D ended the line just there).
    [[nodiscard]] bool line_continues() const { return line_continues_; }

    // What a terminal's echo of everything read so far did to the cursor: a
    // line end was read (the user's Enter), and how many characters were read
    // after the last line end (or since the start). An answer ended by the
    // end of input rather than Enter leaves the cursor after its echo.
    [[nodiscard]] bool read_line_end() const { return read_line_end_; }
    [[nodiscard]] std::size_t characters_after_line_end() const { return characters_; }

private:
    int peek();
    void take() { ++pos_; }
    bool fill();

    int fd_;
    source source_ = nullptr;
    void* source_context_ = nullptr;
    std::size_t pos_ = 0;
    std::size_t length_ = 0;
    bool ended_ = false;
    bool line_continues_ = false;
    bool read_line_end_ = false;
    std::size_t characters_ = 0;
    unsigned char buffer_[buffer_size]{};
};

}  // namespace frame
