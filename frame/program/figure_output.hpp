// Standard output as a figure sees it: the terminal's screen or the buffer
// of a file or pipe (console.hpp), chosen once when the program starts.
#pragma once

#include <optional>

#include "frame/platform/platform.hpp"
#include "frame/program/message.hpp"
#include "frame/program/program.hpp"

namespace frame::detail {

// Standard output as the figure sees it, set up once: the terminal's screen
// (in the locale's glyphs and the terminal's line ends) or the buffer of a
// file or pipe. `where` is the one value the figure is drawn through.
class figure_output {
public:
    figure_output()
    {
        if (platform::is_terminal(platform::standard_output)) {
            // The glyphs in the locale's character set, converted once; only
            // a terminal shows them (a file or a pipe gets the raw bytes).
            glyphs_ = platform::locale_glyphs();
            screen_.emplace(platform::standard_output,
                            terminal_setup::of(platform::standard_output, glyphs_));
            where_ = &*screen_;
            // A signal that ends or stops the program hands over the line
            // the screen holds, whatever standard input is.
            platform::guard_ways_out();
        }
        flush_output_before_messages(
            [](void* self) { static_cast<figure_output*>(self)->finish(); }, this);
    }
    figure_output(figure_output const&) = delete;
    figure_output& operator=(figure_output const&) = delete;
    ~figure_output() { flush_output_before_messages(nullptr, nullptr); }

    [[nodiscard]] output const& where() const { return where_; }
    // The terminal's console; nullptr for a file or a pipe.
    [[nodiscard]] terminal_console* screen() { return screen_ ? &*screen_ : nullptr; }

    // Before the program waits for the user the screen shows the unfinished
    // line it holds; a file or a pipe keeps its whole blocks.
    void hand_over()
    {
        if (screen_) {
            screen_->flush();
        }
    }

    // At the end: everything out, the last partial block of a stream too.
    void finish()
    {
        if (screen_) {
            screen_->flush();
        } else {
            stream_.flush();
        }
    }

private:
    glyph_table glyphs_{};
    std::optional<terminal_console> screen_;
    // The stream's 64 KiB, in static storage rather than in the object, which
    // would put them in the stack frame of the function that makes it. A
    // program has one standard output and one figure_output for it at a
    // time (the flush before messages knows one), so one buffer serves all.
    inline static char buffer_[stream_state::buffer_size];
    stream_state stream_{platform::standard_output, buffer_, buffer_};
    output where_{&stream_};
};

}  // namespace frame::detail
