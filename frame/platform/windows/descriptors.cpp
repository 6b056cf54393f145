// Reading and writing the standard handles. A console is written in UTF-16
// (WriteConsoleW), so that the glyphs show whatever its code page; files and
// pipes get the bytes as they are, with no text-mode translation, as on
// every other system.
#include <windows.h>
#include <algorithm>
#include <cerrno>

#include "frame/platform/platform.hpp"
#include "frame/platform/windows/console_state.hpp"

namespace frame::platform {

namespace windows {

HANDLE handle_of(int fd)
{
    DWORD which = 0;
    switch (fd) {
    case standard_input: which = STD_INPUT_HANDLE; break;
    case standard_output: which = STD_OUTPUT_HANDLE; break;
    case standard_error: which = STD_ERROR_HANDLE; break;
    default: return nullptr;
    }
    HANDLE const handle = ::GetStdHandle(which);
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

bool is_console(HANDLE handle)
{
    DWORD mode = 0;
    return handle != nullptr && ::GetConsoleMode(handle, &mode) != 0;
}

}  // namespace windows

namespace {

using windows::handle_of;
using windows::is_console;

// The C library's number for the system's error, for write_all's caller
// (the same words as on other systems for the errors a figure meets).
int error_number(DWORD error)
{
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_INVALID_HANDLE: return EBADF;
    // The reader of a pipe has gone: a broken pipe, as on other systems.
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED: return EPIPE;
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_INVALID_PARAMETER: return EINVAL;
    default: return EIO;
    }
}

// The length of the longest start of the UTF-8 text, at most `limit` bytes,
// that ends with a whole character (a broken sequence counts as whole).
std::size_t whole_characters(char const* data, std::size_t size, std::size_t limit)
{
    if (size <= limit) {
        return size;
    }
    std::size_t end = limit;
    // Back over at most three continuation bytes to the lead byte, which
    // then starts the next piece.
    for (int back = 0; back < 3 && end > 0; ++back) {
        if ((static_cast<unsigned char>(data[end]) & 0xC0) != 0x80) {
            return end;
        }
        --end;
    }
    return limit;
}

// The largest piece of text converted at once.
constexpr std::size_t console_piece = 2048;

// Writes UTF-8 text to a console as UTF-16; false with the error kept when
// the console refuses.
bool write_console(HANDLE console, char const* data, std::size_t size)
{
    wchar_t wide[console_piece];
    while (size > 0) {
        std::size_t const piece = whole_characters(data, size, console_piece);
        int const count = ::MultiByteToWideChar(CP_UTF8, 0, data, static_cast<int>(piece), wide,
                                                static_cast<int>(console_piece));
        if (count <= 0) {
            return false;
        }
        for (DWORD done = 0; done < static_cast<DWORD>(count);) {
            DWORD written = 0;
            if (::WriteConsoleW(console, wide + done, static_cast<DWORD>(count) - done, &written,
                                nullptr) == 0) {
                return false;
            }
            done += written;
        }
        data += piece;
        size -= piece;
    }
    return true;
}

// Writes once as much as the handle takes; false when it refuses.
bool write_once(HANDLE handle, char const* data, std::size_t size, DWORD& written)
{
    constexpr std::size_t most = 1U << 30;
    return ::WriteFile(handle, data, static_cast<DWORD>(std::min(size, most)), &written, nullptr) !=
           0;
}

}  // namespace

bool is_terminal(int fd) { return is_console(handle_of(fd)); }

// A program has one console at most: two console handles are its input and
// its screen, and what is typed is echoed there.
bool same_terminal(int a, int b) { return is_terminal(a) && is_terminal(b); }

int write_all(int fd, char const* data, std::size_t size)
{
    HANDLE const handle = handle_of(fd);
    if (handle == nullptr) {
        return EBADF;
    }
    if (is_console(handle)) {
        return write_console(handle, data, size) ? 0 : error_number(::GetLastError());
    }
    while (size > 0) {
        DWORD written = 0;
        if (!write_once(handle, data, size, written)) {
            return error_number(::GetLastError());
        }
        if (written == 0) {
            // A pipe left in non-waiting mode by whoever opened it is full.
            ::Sleep(1);
        }
        data += written;
        size -= written;
    }
    return 0;
}

// The console control handler runs on a thread of its own and never
// interrupts a write: nothing sets `ending`.
int write_all(int fd, char const* data, std::size_t size,
              std::sig_atomic_t const volatile* /*ending*/)
{
    return write_all(fd, data, size);
}

std::size_t write_patiently(int fd, char const* data, std::size_t size, int patience_ms) noexcept
{
    HANDLE const handle = handle_of(fd);
    if (handle == nullptr) {
        return 0;
    }
    if (is_console(handle)) {
        return write_console(handle, data, size) ? size : 0;
    }
    std::size_t from = 0;
    for (int waited = 0; from < size && waited <= patience_ms;) {
        DWORD written = 0;
        if (!write_once(handle, data + from, size - from, written)) {
            break;
        }
        if (written == 0) {
            ::Sleep(1);
            ++waited;
        }
        from += written;
    }
    return from;
}

// No write is interrupted (write_all above): nothing to interrupt.
void interrupt_writes() noexcept {}
void stop_interrupting_writes() noexcept {}

long read_some(int fd, void* into, std::size_t size)
{
    HANDLE const handle = handle_of(fd);
    if (handle == nullptr) {
        return -1;
    }
    constexpr std::size_t most = 1U << 30;
    for (;;) {
        DWORD got = 0;
        if (::ReadFile(handle, into, static_cast<DWORD>(std::min(size, most)), &got, nullptr) !=
            0) {
            if (got == 0 && ::GetFileType(handle) == FILE_TYPE_PIPE) {
                // Nothing yet from a pipe in non-waiting mode; its end is
                // ERROR_BROKEN_PIPE, below.
                DWORD available = 0;
                if (::PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) != 0) {
                    ::Sleep(1);
                    continue;
                }
            }
            return static_cast<long>(got);
        }
        switch (::GetLastError()) {
        case ERROR_BROKEN_PIPE: return 0;  // the writer has gone: the end
        case ERROR_OPERATION_ABORTED:
            // Ctrl-C or Ctrl-Break cut a console read short; its handler
            // decides whether the program ends. Like a read after a
            // signal, it is tried again.
            continue;
        case ERROR_NO_DATA: ::Sleep(1); continue;
        default: return -1;
        }
    }
}

bool wait_readable(int fd, int timeout_ms)
{
    HANDLE const handle = handle_of(fd);
    if (handle == nullptr) {
        return true;  // a read ends at once
    }
    if (is_console(handle)) {
        return ::WaitForSingleObject(handle,
                                     timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms)) ==
               WAIT_OBJECT_0;
    }
    if (::GetFileType(handle) != FILE_TYPE_PIPE) {
        return true;  // a file never makes a read wait
    }
    // A pipe cannot be waited on: it is looked at every millisecond.
    for (int waited = 0;; ++waited) {
        DWORD available = 0;
        if (::PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) == 0 ||
            available > 0) {
            return true;  // input, or the writer has gone
        }
        if (timeout_ms >= 0 && waited >= timeout_ms) {
            return false;
        }
        ::Sleep(1);
    }
}

long long milliseconds_now() { return static_cast<long long>(::GetTickCount64()); }

}  // namespace frame::platform
