// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/render_launcher.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/render_options.h"

namespace zorvix {
namespace {

// zorvix-render beside this program's own file.
std::string SiblingProgram()
{
    std::string self(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size());
    // readlink adds no terminator and cuts a long path silently, so a length that fills the buffer
    // counts as cut.
    if (length <= 0 || static_cast<std::size_t>(length) >= self.size())
        return ProgramName;
    self.resize(static_cast<std::size_t>(length));
    // In /usr/bin/zorvix the last slash is at index 8, so the first 9 characters, /usr/bin/, are
    // kept.
    return self.substr(0, self.rfind('/') + 1) + ProgramName;
}

}  // namespace

int RunRenderProgram(int argc, char* argv[])
{
    const std::string program = SiblingProgram();
    std::vector<char*> arguments{const_cast<char*>(program.c_str())};
    // Needs argc of at least 2, which main has checked. `zorvix render a.png` becomes the
    // program's path, a.png and the closing null that execv requires.
    arguments.insert(arguments.end(), argv + 2, argv + argc);  // after "zorvix render"
    arguments.push_back(nullptr);
    execv(program.c_str(), arguments.data());
    std::fprintf(stderr, "zorvix: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return 127;
}

int RunProgramOption(const char* argument)
{
    if (std::strcmp(argument, "--version") == 0) {
        std::printf("%s\n", VersionText().c_str());
        return 0;
    }
    if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
        std::printf("%s\n", RenderHelpText().c_str());
        return 0;
    }
    return -1;
}

}  // namespace zorvix
