// The program's name and arguments.
//
// The arguments in UTF-8. The C runtime hands main its arguments in the
// ANSI code page, where every character that page lacks becomes "?" and
// the others are not UTF-8 ("-é" would be the byte 0xE9, which messages show
// as "\351"). The command line the system keeps is UTF-16: it is split again
// by the system's own rules (CommandLineToArgvW) and converted to UTF-8.
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <string_view>

#include "frame/platform/platform.hpp"

namespace frame::platform {

void take_arguments(int& argc, char**& argv)
{
    int count = 0;
    LPWSTR* const wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) {
        return;
    }
    // The C runtime's split and the system's differ in rare uses of quotes
    // (two in a row inside quotes): where they disagree on the count, main's
    // arguments stay.
    if (count != argc || count <= 0) {
        ::LocalFree(wide);
        return;
    }
    auto const size = [&](int i) {
        return ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    };
    std::size_t bytes = 0;
    for (int i = 0; i < count; ++i) {
        bytes += static_cast<std::size_t>(size(i));
    }
    auto const slots = static_cast<std::size_t>(count) + 1;
    void* const block = ::HeapAlloc(::GetProcessHeap(), 0, slots * sizeof(char*) + bytes);
    if (block == nullptr) {
        ::LocalFree(wide);
        return;
    }
    auto** const converted = static_cast<char**>(block);
    char* text = reinterpret_cast<char*>(converted + slots);
    for (int i = 0; i < count; ++i) {
        int const length = size(i);
        ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text, length, nullptr, nullptr);
        converted[i] = text;
        text += length;
    }
    converted[count] = nullptr;
    ::LocalFree(wide);
    argv = converted;
}

namespace {

bool ends_with_exe(std::string_view name)
{
    constexpr std::string_view suffix = ".exe";
    if (name.size() <= suffix.size()) {
        return false;
    }
    std::string_view end = name;
    end.remove_prefix(name.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char const c = end[i];
        char const lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != suffix[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string_view program_name_in(std::string_view argv0)
{
    std::string_view name = argv0;
    std::size_t const separator = name.find_last_of("/\\");
    if (separator != std::string_view::npos) {
        name.remove_prefix(separator + 1);
    }
    if (ends_with_exe(name)) {
        name.remove_suffix(4);
    }
    return name;
}

}  // namespace frame::platform
