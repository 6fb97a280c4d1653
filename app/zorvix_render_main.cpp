// SPDX-License-Identifier: GPL-3.0-or-later
// zorvix-render: the headless renderer.
#include <string>
#include <vector>

#include "cli/render_command.h"

int main(int argc, char* argv[])
{
    return zorvix::RunRenderCommand(std::vector<std::string>(argv + 1, argv + argc));
}
