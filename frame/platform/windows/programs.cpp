// Other programs, for figures --draw: where the running program's file is
// (GetModuleFileNameW), and running a program with its standard output into
// a pipe (CreatePipe, CreateProcessW, WaitForSingleObject). The Windows
// programs carry the C++ runtime (they are linked statically, for a ZIP that
// needs nothing else), so these parts of the Windows side use its strings.
#include <windows.h>
#include <string>
#include <vector>

#include "frame/platform/platform.hpp"

namespace frame::platform {

namespace {

std::wstring wide(std::string const& text)
{
    int const size =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

std::string narrow(std::wstring const& text)
{
    int const size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                          nullptr, nullptr);
    return out;
}

std::string described(DWORD error) { return "system error " + std::to_string(error); }

// One argument of a command line as the C runtime's parser reads it back:
// quoted when it holds a blank or a quote (or is empty), with the
// backslashes before a quote, and before the closing quote, doubled.
void append_argument(std::wstring& line, std::wstring const& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (wchar_t const c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            line.append(backslashes * 2 + 1, L'\\');
        } else {
            line.append(backslashes, L'\\');
        }
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

// A handle closed when it goes out of scope.
class owned_handle {
public:
    owned_handle() = default;
    explicit owned_handle(HANDLE handle) : handle_(handle) {}
    owned_handle(owned_handle const&) = delete;
    owned_handle& operator=(owned_handle const&) = delete;
    ~owned_handle() { close(); }

    [[nodiscard]] HANDLE get() const { return handle_; }
    HANDLE* put() { return &handle_; }
    void close()
    {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle_);
        }
        handle_ = nullptr;
    }

private:
    HANDLE handle_ = nullptr;
};

// The program run_collecting is running and the pipe it reads, for
// end_running_program.
HANDLE running_process = nullptr;
owned_handle* running_pipe = nullptr;

}  // namespace

std::string_view no_other_programs() { return {}; }

detail::text_buffer program_directory()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD const length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    std::size_t const separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos) {
        return {};
    }
    path.resize(separator + 1);
    return detail::text_buffer(narrow(path));
}

detail::text_buffer run_collecting(char const* path, char* const* argv, output_taker take,
                                   void* context)
{
    // What went wrong, as the caller takes it.
    auto const failed = [](std::string const& what) { return detail::text_buffer(what); };
    // The program's file: Windows programs end in ".exe", which the list's
    // names do not.
    std::wstring file = wide(path);
    if (file.size() < 4 || _wcsicmp(file.c_str() + file.size() - 4, L".exe") != 0) {
        file += L".exe";
    }
    std::wstring line;
    for (char* const* argument = argv; *argument != nullptr; ++argument) {
        if (argument != argv) {
            line += L' ';
        }
        append_argument(line, wide(*argument));
    }

    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    owned_handle reading;
    owned_handle writing;
    if (::CreatePipe(reading.put(), writing.put(), &inherited, 0) == 0) {
        return failed("cannot run: " + described(::GetLastError()));
    }
    // Only the writing end goes to the child.
    ::SetHandleInformation(reading.get(), HANDLE_FLAG_INHERIT, 0);
    owned_handle null_input(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          &inherited, OPEN_EXISTING, 0, nullptr));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = null_input.get();
    startup.hStdOutput = writing.get();
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    if (::CreateProcessW(file.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                         &startup, &started) == 0) {
        return failed("cannot run: " + described(::GetLastError()));
    }
    owned_handle const process(started.hProcess);
    owned_handle const thread(started.hThread);
    writing.close();  // the pipe ends when the child's copy closes

    std::vector<char> buffer(std::size_t{64} * 1024);
    running_process = process.get();
    running_pipe = &reading;
    for (;;) {
        DWORD got = 0;
        if (::ReadFile(reading.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got,
                       nullptr) == 0 ||
            got == 0) {
            break;
        }
        take(context, buffer.data(), got);
    }
    running_process = nullptr;
    running_pipe = nullptr;
    reading.close();
    ::WaitForSingleObject(process.get(), INFINITE);
    DWORD status = 0;
    if (::GetExitCodeProcess(process.get(), &status) == 0) {
        return failed("cannot wait for it: " + described(::GetLastError()));
    }
    if (status == 0) {
        return {};
    }
    return failed("exited with status " + std::to_string(status));
}

detail::text_buffer end_running_program()
{
    if (running_process == nullptr) {
        return {};
    }
    HANDLE const process = running_process;
    running_process = nullptr;
    running_pipe->close();
    running_pipe = nullptr;
    if (::WaitForSingleObject(process, stop_grace_ms) == WAIT_OBJECT_0) {
        return {};
    }
    // No gentler signal reaches a program that has no console of its own.
    ::TerminateProcess(process, 1);
    ::WaitForSingleObject(process, stop_grace_ms);
    return detail::text_buffer("stopped (terminated)");
}

}  // namespace frame::platform
