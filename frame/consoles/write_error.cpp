/*
 * Routes a failed write from either console to one shared stop.
 */
#include "frame/consoles/write_error.hpp"

#include <cstdlib>

namespace frame {

namespace {

write_error_stop the_stop = nullptr;

}  // namespace

void set_write_error_stop(write_error_stop stop) { the_stop = stop; }

void write_failed(int error_number)
{
    if (the_stop != nullptr) {
        the_stop(error_number);
    }
    // Also reached if the stop returns, which keeps the noreturn promise.
    std::abort();
}

}  // namespace frame
