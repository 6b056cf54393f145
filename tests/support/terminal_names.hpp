// The names the terminal tests share, for their `using namespace
// testing_support::terminal_names;`.
#pragma once

#include <string>
#include <vector>

#include "support/process.hpp"
#include "support/terminal.hpp"

namespace testing_support::terminal_names {

using testing_support::framed;
using testing_support::program_path;
using testing_support::read_file;
using testing_support::terminal;
using testing_support::trimmed;
using testing_support::wait_until;
using lines = std::vector<std::string>;

}  // namespace testing_support::terminal_names
