// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the manual pages zorvix-render.1 and zorvix.1 from zorvix-render's
// help text, so that --help and the pages cannot drift apart.
//
//   zorvix_man_pages FOLDER
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/render_options.h"

namespace {

// Roff takes a backslash as an escape and a leading dot or quote as a request;
// a hyphen in an option or a command is a minus sign.
std::string Escaped(const std::string& text)
{
    std::string out = text.starts_with('.') || text.starts_with('\'') ? "\\&" : "";
    for (const char ch : text)
        out += ch == '\\' ? std::string("\\e") : ch == '-' ? std::string("\\-") : std::string(1, ch);
    return out;
}

std::string Trimmed(const std::string& line)
{
    const std::size_t first = line.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : line.substr(first);
}

// "    --name VALUE       description": the name part and the description.
std::pair<std::string, std::string> OptionLine(const std::string& line)
{
    const std::string text = Trimmed(line);
    const std::size_t gap = text.find("  ");
    return gap == std::string::npos ? std::pair{text, std::string()}
                                    : std::pair{text.substr(0, gap), Trimmed(text.substr(gap))};
}

// One section's body: option entries under OPTIONS, lines kept as they are
// under SYNOPSIS and EXAMPLES, filled paragraphs elsewhere.
void Body(const std::string& section, const std::vector<std::string>& lines, std::ostream& out)
{
    const bool verbatim = section == "SYNOPSIS" || section == "EXAMPLES";
    if (verbatim)
        out << ".nf\n";
    bool block = false;  // inside lines indented further, kept as they are
    for (const std::string& line : lines) {
        const bool indented = !verbatim && section != "OPTIONS" && line.starts_with("        ");
        if (indented != block)
            out << (indented ? ".PP\n.nf\n" : ".fi\n");
        block = indented;
        if (indented)
            out << Escaped(line.substr(8)) << "\n";
        else if (section == "OPTIONS" && line.starts_with("    -"))
            out << ".TP\n.B " << Escaped(OptionLine(line).first) << "\n" << Escaped(OptionLine(line).second) << "\n";
        else if (Trimmed(line).empty())
            out << (verbatim ? "\n" : ".PP\n");
        else
            out << Escaped(verbatim ? line.substr(std::min<std::size_t>(4, line.size())) : Trimmed(line)) << "\n";
    }
    if (verbatim || block)
        out << ".fi\n";
}

// The help text's sections in order: a heading in capitals at the margin,
// then its indented lines.
std::vector<std::pair<std::string, std::vector<std::string>>> Sections(const std::string& help)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> sections;
    std::istringstream in(help);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != ' ')
            sections.push_back({line, {}});
        else if (!sections.empty())
            sections.back().second.push_back(line);
    for (auto& [name, lines] : sections)
        while (!lines.empty() && Trimmed(lines.back()).empty())
            lines.pop_back();
    return sections;
}

void Page(std::ostream& out, const std::string& name, const std::string& intro,
          const std::vector<std::pair<std::string, std::vector<std::string>>>& sections)
{
    out << ".TH " << Escaped(name) << " 1 \"\" \"" << zorvix::VersionText() << "\" \"User Commands\"\n" << intro;
    for (const auto& [section, lines] : sections) {
        out << ".SH " << section << "\n";
        Body(section, lines, out);
    }
}

const char* WindowIntro = R"(.SH NAME
zorvix \- explore the Mandelbrot set and eight related escape\-time sets
.SH SYNOPSIS
.nf
zorvix
zorvix render [OPTION]... OUTPUT
zorvix \-\-help | \-\-version
.fi
.SH DESCRIPTION
Without arguments, zorvix opens its window: a view of one of nine formulas in
80\-bit extended precision, coloured in one of thirteen modes. Click into the
view to zoom, pick the start value z0 on the small disc, raise the iteration
limit up to 100000 and collect six frames in a gallery that can be saved as a
BMP file or copied.
.PP
.B zorvix render
runs
.BR zorvix\-render (1)
with the same arguments, output and exit status: it draws one view into a
picture file with no window. Its options follow.
)";

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("usage: zorvix_man_pages FOLDER\n", stderr);
        return 2;
    }
    const auto sections = Sections(zorvix::RenderHelpText());
    const std::string folder = argv[1];
    std::ofstream render(folder + "/zorvix-render.1");
    Page(render, "zorvix-render", "", sections);
    std::vector<std::pair<std::string, std::vector<std::string>>> command;
    for (const auto& section : sections)
        if (section.first == "OPTIONS" || section.first == "EXIT STATUS" || section.first == "EXAMPLES")
            command.push_back(section);
    std::ofstream window(folder + "/zorvix.1");
    Page(window, "zorvix", WindowIntro, command);
    window << ".SH SEE ALSO\n.BR zorvix\\-render (1)\n";
    return render && window ? 0 : 1;
}
