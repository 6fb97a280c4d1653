// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/render_options.h"

namespace zorvix {

// The one text behind --help and both manual pages: section headings in
// capitals at the margin, an option's name at four spaces, its description
// from column 23.
const char* RenderHelpText() noexcept
{
    return R"(NAME
    zorvix-render - draw one view of an escape-time set into a picture file

SYNOPSIS
    zorvix-render [OPTION]... OUTPUT
    zorvix-render [OPTION]... --band K/N PART
    zorvix-render stitch [--counts FILE] [--compression N] OUTPUT PART...
    zorvix render [OPTION]... OUTPUT
    zorvix-render --help | --version

DESCRIPTION
    Draws the region of the plane the window's view shows, at any size up to
    1000000 x 1000000, and writes it to OUTPUT. It needs no display and no
    desktop libraries. With no options it is the view right after Start; at
    400x300 it is the window's view pixel for pixel, for the same options and
    the same seed. The picture is made in bands of rows and written as it is
    made, so memory holds a few bands whatever the height. zorvix render is
    the same command, run from the window's program.

    OUTPUT's suffix chooses the type: .png, .bmp (24-bit, less than 4 GiB) or
    .ppm (binary P6); - writes PNG to standard output. A file appears only
    once it is whole, and before a .ppm, .bmp or counts file is begun the
    disk is checked for room for it.

OPTIONS
    --kind K           formula, 2 to 10 (default 2):
                       2 z^2, 3 z^3, 4 z^4, 5 z^5, 6 z^6, 7 z^2 - z^3,
                       8 z^2 - |z|^3, 9 z^3 - |z|^3, 10 z^2 - sin z
    --centre RE,IM     centre of the view (default: the formula's own,
                       -0.75,0 for z^2)
    --half-width DP    half the view's width in the plane (default 1.5)
    --half-height DPY  half its height (default: the half-width)
    --nmax N           iteration limit, 100 to 100000 (default 100)
    --z0 RE,IM         start value of every orbit (default 0,0)
    --mode M           colour mode, 1 to 13 (default 1): 1 Colors, 2 Random 1,
                       3 Random 2, 4 Random 3, 5 RG, 6 RB, 7 GB, 8 RGB, 9 Gray,
                       10 Special 1, 11 Special 2, 12 Special 3, 13 Special 4
    --rgb R,G,B        the RED, GREEN and BLUE boxes of Colors, each 0 or 1
                       (default 1,1,0)
    --spread S         the colour spread of Colors, 1 to 1000 (default 340)
    --seed N           the random draws of modes 2, 3, 4 and 12: the same seed
                       gives the same picture (default: from the clock)
    --size WxH         picture size in pixels, each side 1 to 1000000
                       (default 400x300)
    --threads N        worker threads counting beside the main thread,
                       0 to 256 (default: one per core)
    --compression N    PNG compression, 0 (none) to 9 (smallest, slowest)
                       (default 6)
    --counts FILE      also write the escape counts: W x H little-endian
                       32-bit integers, rows from the top, each from the left;
                       with --band the counts go into the part instead
    --band K/N         draw only band K of N (K from 0 to N-1) and write it
                       as the part file OUTPUT, for zorvix-render stitch
    -q, --quiet        no progress bar (it is shown only on a terminal)
    --progress         progress reports even when standard error is not a
                       terminal, one line each
    -h, --help         this text
    --version          the program's version

ONE PICTURE ON MANY MACHINES
    A batch scheduler runs zorvix-render --band K/N once for each K, with the
    same options, anywhere; zorvix-render stitch then joins the parts into
    the picture one run without --band makes, byte for byte. Band K holds
    rows floor(K H / N) up to floor((K + 1) H / N) - 1, counted from the top,
    so bands differ by at most one row. A random colour mode (2, 3, 4, 12)
    needs --seed with --band. A band run again makes the same part.

    stitch checks every part before it writes anything, and refuses with
    status 2 and one line a band that is missing or given twice, parts of
    another N, size, option or version, and a file that is truncated,
    damaged or no part at all. It reads each part once. OUTPUT's suffix
    chooses the type, as for a render; --counts FILE also joins the counts.

    A part is a text header, the rows and a trailer:

        Zorvix part 1
        program Zorvix 4.0
        picture W H
        band K N
        rows FIRST COUNT
        counts yes|no
        options kind=2 centre=-0xcp-4,0x0p+0 ... (every option that
                changes a pixel; reals in hexadecimal, exactly)
        (an empty line)
        COUNT rows: 3 W bytes red, green, blue, then with counts 4 W bytes
                of little-endian 32-bit counts
        end CRC (the CRC-32 of the rows' bytes, 8 hex digits, a newline)

    head -7 shows what a part holds.

EXIT STATUS
    0 written; 1 the file could not be written; 2 bad input, nothing written;
    130 interrupted by Ctrl+C (SIGINT), 143 terminated by SIGTERM (as batch
    schedulers cancel a job): nothing written, and a file of the same name
    is left as it was.

EXAMPLES
    zorvix-render view.png
    zorvix-render --size 3840x2160 --nmax 10000 poster.png
    zorvix-render --kind 3 --mode 2 --seed 7 --size 640x480 cubic.bmp
    zorvix-render --centre -0.7436438870,0.1318259042 --half-width 0.0002 \
        --nmax 5000 --size 1920x1080 --counts deep.counts deep.png
    zorvix-render --size 20000x20000 --band 3/8 poster-3.part
    zorvix-render stitch poster.png poster-*.part
)";
}

}  // namespace zorvix
