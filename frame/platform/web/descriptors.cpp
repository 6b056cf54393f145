// The standard descriptors on a web page: standard input is what is typed
// on the page's terminal, standard output and error are that terminal.
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>

#include "frame/platform/platform.hpp"
#include "frame/platform/web/page.hpp"

namespace {

// Where the program's stack is kept while it waits for the page (a read
// for keys, a write for the terminal: web/driver.js): the waiting import
// unwinds the stack into this area and rewinds it from there when the page
// is ready (wasm-opt --asyncify). Its header
// says where the saved stack starts and where the area ends.
struct saved_stack {
    std::uint32_t start;
    std::uint32_t end;
};
// The few frames between main and a read take well under this.
constexpr std::uint32_t area_size = 16384;
alignas(8) unsigned char area[area_size];

}  // namespace

// The area's header, set up for a new unwind.
extern "C" [[clang::export_name("figures_suspend_area")]] saved_stack* figures_suspend_area()
{
    static saved_stack header;
    header.start = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(area));
    header.end = header.start + area_size;
    return &header;
}

// The C library has raise only in its signal emulation, which would bring
// its whole standard I/O. No signal comes on the page; one raised ends the
// program, as the default action of those the frame raises does.
extern "C" int raise(int signal_number) { std::_Exit(128 + signal_number); }

namespace frame::platform {

namespace {

bool standard(int fd) { return fd >= standard_input && fd <= standard_error; }

std::size_t written_so_far = 0;

}  // namespace

std::size_t web::written() { return written_so_far; }

bool is_terminal(int fd) { return standard(fd); }

bool same_terminal(int a, int b) { return standard(a) && standard(b); }

// The page's terminal shows an LF as a line feed alone; the output
// processing of a terminal's driver (ONLCR) is here: every LF goes out as
// CR LF, in blocks as large as the program's.
int write_all(int fd, char const* data, std::size_t size)
{
    if (fd != standard_output && fd != standard_error) {
        return EBADF;
    }
    char block[1024];
    std::size_t used = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (used + 2 > sizeof block) {
            web::page_write(fd, block, used);
            written_so_far += used;
            used = 0;
        }
        if (data[i] == '\n') {
            block[used++] = '\r';
        }
        block[used++] = data[i];
    }
    if (used > 0) {
        web::page_write(fd, block, used);
        written_so_far += used;
    }
    return 0;
}

// No signal interrupts a write on the page: it ends, or the interrupt key
// ends the program in it (web/driver.js).
int write_all(int fd, char const* data, std::size_t size,
              std::sig_atomic_t const volatile* /*ending*/)
{
    return write_all(fd, data, size);
}

std::size_t write_patiently(int fd, char const* data, std::size_t size,
                            int /*patience_ms*/) noexcept
{
    return write_all(fd, data, size) == 0 ? size : 0;
}

// No signal interrupts a write on the page: nothing to interrupt.
void interrupt_writes() noexcept {}
void stop_interrupting_writes() noexcept {}

long read_some(int fd, void* into, std::size_t size)
{
    if (fd != standard_input) {
        return -1;
    }
    return web::page_read(static_cast<char*>(into), size);
}

bool wait_readable(int fd, int timeout_ms)
{
    return fd != standard_input || web::page_wait_input(timeout_ms) != 0;
}

long long milliseconds_now() { return static_cast<long long>(web::page_now()); }

}  // namespace frame::platform
