// The ways out: the console's modes come back however the program ends.
//
// The normal end puts them back itself (the keyboard's restore, and at exit
// the output's mode). Ctrl-C and Ctrl-Break while the figure is drawn, and
// the console's window closed (or the user logging off, or the system shutting
// down), reach the program as console control events, which the system
// hands to a handler on a thread of its own while the program goes on. The
// handler first stops the program's own thread, so that it sees the drawing
// as a signal handler sees it on other systems, between two instructions;
// hands over the line the terminal console holds; puts the modes back;
// and ends the program as the system's own handler would, with the status
// of a program ended by Ctrl-C. It ends it at once: the stopped thread may
// hold a lock that an orderly exit would wait for.
//
// Ctrl-C ignored by whoever started the program stays ignored: the system
// then calls no handler for it.
#include <windows.h>

#include "frame/platform/pending_text.hpp"
#include "frame/platform/platform.hpp"
#include "frame/platform/windows/console_state.hpp"

namespace frame::platform {

namespace {

// The program's own thread, which draws.
HANDLE drawing_thread = nullptr;

BOOL WINAPI on_console_control(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: break;
    default: return FALSE;
    }
    // Held until the end: no mode is set once the way out has begun, and a
    // change under way is finished first.
    static windows::mode_lock const held_until_the_end;
    windows::state.ending = true;
    if (drawing_thread != nullptr) {
        ::SuspendThread(drawing_thread);
    }
    detail::hand_over_pending_text();
    windows::put_back_modes();
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(STATUS_CONTROL_C_EXIT));
    return TRUE;
}

}  // namespace

void install_ways_out()
{
    drawing_thread = ::OpenThread(THREAD_SUSPEND_RESUME, FALSE, ::GetCurrentThreadId());
    ::SetConsoleCtrlHandler(on_console_control, TRUE);
}

}  // namespace frame::platform
