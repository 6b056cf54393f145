// The console's state (console_state.hpp): the modes found and set, and the
// lock every change of them holds.
#include <windows.h>

#include "frame/platform/windows/console_state.hpp"

namespace frame::platform::windows {

console_state state;

namespace {

CRITICAL_SECTION* lock()
{
    // Made before main runs, by the first use on the main thread, and never
    // taken down: the console control handler may need it until the end.
    static CRITICAL_SECTION* const section = [] {
        static CRITICAL_SECTION made;
        ::InitializeCriticalSection(&made);
        return &made;
    }();
    return section;
}

}  // namespace

void put_back(saved_mode& mode)
{
    if (mode.applied) {
        ::SetConsoleMode(mode.handle, mode.found);
        mode.applied = false;
    }
}

void apply(saved_mode& mode, DWORD wanted)
{
    if (!state.ending && mode.saved && ::SetConsoleMode(mode.handle, wanted) != 0) {
        mode.applied = true;
    }
}

bool save(saved_mode& mode, HANDLE handle)
{
    mode.handle = handle;
    mode.saved = handle != nullptr && ::GetConsoleMode(handle, &mode.found) != 0;
    return mode.saved;
}

mode_lock::mode_lock() { ::EnterCriticalSection(lock()); }

mode_lock::~mode_lock() { ::LeaveCriticalSection(lock()); }

void put_back_modes()
{
    put_back(state.input);
    put_back(state.output);
}

}  // namespace frame::platform::windows
