// No signals on the page: the interrupt key and the page's Stop end the
// program from outside it (web/driver.js), with nothing to put back.
#include "frame/platform/platform.hpp"

namespace frame::platform {

void install_ways_out() {}

}  // namespace frame::platform
