// A directory of a test's own in the temporary directory (TMPDIR, else /tmp),
// removed with everything in it when the object goes, also when the test
// fails on the way.
#pragma once

#include <cstdlib>  // mkdtemp (POSIX)
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace testing_support {

class scratch_dir {
public:
    scratch_dir()
    {
        std::error_code failed;
        std::string pattern =
            (std::filesystem::temp_directory_path(failed) / "figures-test-XXXXXX").string();
        path_ = !failed && ::mkdtemp(pattern.data()) != nullptr ? pattern : "";
    }
    scratch_dir(scratch_dir const&) = delete;
    scratch_dir& operator=(scratch_dir const&) = delete;
    ~scratch_dir()
    {
        if (!path_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }

    // Empty when the directory could not be made.
    [[nodiscard]] std::string const& path() const { return path_; }

    // A shell script named `name` in the directory.
    void script(std::string const& name, std::string const& body) const
    {
        std::string const file = path_ + "/" + name;
        std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    }

private:
    std::string path_;
};

}  // namespace testing_support
