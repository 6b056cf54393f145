// What the programs' code calls of the C++ library's headers, compiled and
// linked as the programs are (cmake/no-runtime.cmake): indexing checked
// under the library's assertions, a value taken out of an optional, a call
// through a function pointer, and a virtual call.
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace {

struct shape {
    shape() = default;
    shape(shape const&) = delete;
    shape& operator=(shape const&) = delete;
    virtual ~shape() = default;
    virtual int rows() const { return 1; }
};

int twice(int value) { return 2 * value; }

}  // namespace

int (*volatile call)(int) = twice;

int main(int argc, char** argv)
{
    std::array<int, 4> values{1, 2, 3, 4};
    std::span<int const> part(values);
    std::optional<int> count = argc;
    std::string_view name(argv[0]);
    shape one;
    shape const& some = one;
    return call(part[static_cast<std::size_t>(argc) % part.size()] + *count + some.rows()) +
           name[0];
}
