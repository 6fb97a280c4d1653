// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include "cli/render_options.h"
#include "colouring/colour_modes.h"
#include "engine/formula_table.h"

namespace zorvix {
namespace {

// The one text behind --help and both manual pages: section headings in
// capitals at the margin, an option's name at four spaces, its description
// from column 23. The @NAMES@ are filled in from the tables.
constexpr const char* HelpTemplate = R"(NAME
    zorvix-render - draw one view of an escape-time set into a picture file

SYNOPSIS
    zorvix-render [OPTION]... OUTPUT
    zorvix-render [OPTION]... --band K/N PART
    zorvix-render stitch [--counts FILE] [--compression N] OUTPUT PART...
    zorvix-render movie [OPTION]... OUTPUT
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
    --kind K           formula, @KIND_RANGE@ (default 2):
                       @KIND_LIST@
    --centre RE,IM     centre of the view, with any number of digits
                       (default: the formula's own, -0.75,0 for z^2)
    --half-width DP    half the view's width in the plane (default 1.5)
    --half-height DPY  half its height (default: the half-width)
    --nmax N           iteration limit, 100 to 2147483647 (default 100)
    --z0 RE,IM         start value of every orbit (default 0,0)
    --arithmetic A     x87, certified or auto (default auto); see
                       CERTIFIED COUNTS
    --mode M           colour mode, @MODE_RANGE@ (default 1): @MODE_LIST@
    --rgb R,G,B        the RED, GREEN and BLUE boxes of Colors, each 0 or 1
                       (default 1,1,0)
    --spread S         the colour spread of Colors, 1 to 1000 (default 340)
    --seed N           the random draws of modes @RANDOM_MODES_AND@: the same seed
                       gives the same picture (default: from the clock)
    --colour-draws D   those draws themselves, as the window's Edit > Copy
                       location writes them, in place of --seed
    --smooth           colour a continuous count instead of the count, so
                       that bands blend; see COLOUR FOR PRINTS
    --palette FILE     colour escaping pixels from a GIMP (.gpl) or Fractint
                       (.map) palette, a cyclic gradient through its colours
    --palette-offset P  the palette position of count 0, in colours,
                       from -1000000 to 1000000 (default 0)
    --palette-density D  palette colours per count, above 0 and up to
                       1000000 (default 1)
    --distance         darken pixels near the set by the distance estimate
    --samples N        colour each pixel from N x N points inside it,
                       averaged in linear light, 1 to 16 (default 1)
    --adaptive         with more points than one, add them only to pixels
                       whose colour differs from a neighbour's
    --histogram        spread the palette evenly over the picture's escaping
                       pixels instead of over their counts (needs --palette;
                       not with --band or certified counts)
    --size WxH         picture size in pixels, each side 1 to 1000000
                       (default 400x300)
    --threads N        worker threads counting beside the main thread,
                       0 to 256 (default: one per core)
    --compression N    PNG compression, 0 (none) to 9 (smallest, slowest)
                       (default 6)
    --depth N          bits a colour component, 8 or 16 (default 8); 16
                       keeps the mixes of --smooth, --palette, --distance
                       and --samples unrounded to 8 bits, for prints:
                       PNG and PPM pictures, parts and movie frames
    --counts FILE      also write the escape counts: W x H little-endian
                       32-bit integers, rows from the top, each from the left;
                       with --band the counts go into the part instead
    --band K/N         draw only band K of N (K from 0 to N-1) and write it
                       as the part file OUTPUT, for zorvix-render stitch
    --frames N         movie: the number of frames, 1 to 1000000 (default
                       100); see ZOOM MOVIES
    --zoom-from HW     movie: the first frame's half-width (default: the
                       default --half-width)
    --fps R            movie: the stream's frames a second, N or N/D such
                       as 30000/1001 (default 30)
    --frame-range A-B  movie: draw frames A to B only, 0 <= A <= B < N
    --list             movie: print each frame's still options instead
    -q, --quiet        no progress bar (it is shown only on a terminal)
    --progress         progress reports even when standard error is not a
                       terminal, one line each
    -h, --help         this text
    --version          the program's version

COLOUR FOR PRINTS
    None of these changes a count or the counts file, and pixels that reach
    the limit keep their mode's colour. They read z_n, the iterate at which
    the escape test |z|^2 < 4 failed, the very value of the 80-bit kernel
    that counted the pixel, then followed past it while |z| < 32, at most 8
    more steps (z_N, N = n + those steps), for the colour alone.

    With --smooth a pixel's colour is that of nu = N + 1 - log(log|z_N| /
    log 2) / log d, which is n + 1 at |z_n| = 2 and the same on both sides of
    every edge of the count bands. d is the formula's degree (3 for z^2 - z^3
    and the |z|^3 formulas), and 2 for z^2 - sin z, whose growth follows its
    z^2 term on the real axis and is exponential off it: its nu stays
    continuous but falls behind the count far from the set. Without a
    palette, nu between counts k and k + 1 mixes the mode's colours of k and
    k + 1 (with --rgb and --spread as they are), linearly by nu - k.

    A palette file holds lines "R G B [name]", each 0 to 255; a .gpl file
    starts with "GIMP Palette", and its "Name:" and "Columns:" lines and "#"
    comments are skipped, as are blank lines and "#" lines in a .map file.
    Position p of the palette is colour p modulo their number, mixed linearly
    with the next; a pixel takes position nu * D + P with --smooth, and
    count * D + P without it. A bad file stops the render with one line
    naming the file and the line, status 2, and nothing written.

    With --histogram the position is instead F(nu) * C * D + P, where C is the
    palette's number of colours and F(nu) the share of the picture's
    escaping pixels whose count is below nu (for nu between counts k and
    k + 1, that much of the share at k more), so each colour of the palette
    covers about as many pixels as the next. It needs every count of the
    picture before the first row is coloured: the picture is counted twice,
    and a band alone cannot be coloured so.

    With --distance the colour is multiplied by sqrt(min(1, E / 2 pixels)):
    E = |z_N| log|z_N| / |dz_N/dc| is about half the distance to the set
    (z^2): lines too thin for a pixel show. For dz/dc each escaping orbit is
    iterated again beside its derivative, only when asked for; the |z|^3
    formulas have none, and are refused.

    With --samples N pixel (x, y) is the average of the colours of the N x N
    points re(x) + o_i StepX, im(y) + o_j StepY, o_i = (2i + 1 - N) / 2N, each
    counted and coloured as a pixel of its own, the average taken in linear
    light (sRGB decoded, averaged, encoded). For an odd N the middle point
    is the pixel's own; the counts file keeps the pixels' own counts. And
    with --adaptive each pixel is first coloured from its own point; only a
    pixel with a neighbour (left, right, above or below) whose colour differs
    from its own by more than 8 in red, green or blue gets the N x N points.
    Which pixels get them is decided on the 8-bit colours at any --depth.

    With --depth 16 the colours are worked out as at 8 bits, kept to 16: a
    mode's own colour b is 257 b, a mix 257 times the mix before it is
    rounded, a shade that times the factor, and an average of the points'
    16-bit colours in linear light is encoded to the nearest of 65535 e(l),
    in long double.

    These need the 80-bit kernel's z: certified counts refuse --smooth,
    the distance shading, --samples and --histogram (--palette works).
    Bands and stitch give the same bytes as one run.

CERTIFIED COUNTS
    With --arithmetic x87 every count is the window's: the 80-bit kernel's,
    bit for bit, at the 80-bit point the pixel's expression gives. Past
    about 1e-16 of the centre's size neighbouring pixels become the same
    80-bit point and the picture turns to blocks. With --arithmetic
    certified pixel (x, y) of a W x H picture is the exact point
    re = RE + DP (2x - W) / W, im = IM + DPY (H - 2y) / H of the decimal
    options as written, and its count is proven: a count n below the limit
    means |z|^2 < 4 at every step before n and not at n, and the limit
    means |z|^2 < 4 through every step. The proof carries a disc around each
    z, with every rounding in it; one reference orbit in MPFR at the view's
    centre, and each pixel's difference from it in 80-bit numbers, make it
    fast; where a proven bound allows, a pixel takes up to thousands of
    steps at once, each of them proven to keep |z| below 2, with the
    shortcut's error in its disc. A pixel the reference cannot decide is
    counted again in MPFR discs at rising precision; one still undecided is
    drawn black, is -1 in the counts file, and is counted on standard error.
    Half sizes go down to 1e-4000.

    auto is x87 while the W columns have W different re values and the H
    rows H different im values as 80-bit numbers work them out, and
    certified past that, or when a real lies beyond the 80-bit range: every
    picture x87 can draw stays as it was.

ONE PICTURE ON MANY MACHINES
    A batch scheduler runs zorvix-render --band K/N once for each K, with the
    same options, anywhere; zorvix-render stitch then joins the parts into
    the picture one run without --band makes, byte for byte. Band K holds
    rows floor(K H / N) up to floor((K + 1) H / N) - 1, counted from the top,
    so bands differ by at most one row. A random colour mode (@RANDOM_MODES@)
    needs --seed or --colour-draws with --band. A band run again makes the
    same part.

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
        depth 16 (only with --depth 16)
        options kind=2 centre=-0xcp-4,0x0p+0 ... (every option that
                changes a pixel; reals in hexadecimal, exactly, or with
                certified counts as decimals: centre=-75e-2,0e0)
        (an empty line)
        COUNT rows: 3 W bytes red, green, blue (with --depth 16 6 W, each
                component high byte first), then with counts 4 W bytes
                of little-endian 32-bit counts
        end CRC (the CRC-32 of the rows' bytes, 8 hex digits, a newline)

    head -7 shows what a part holds (head -8 with --depth 16).

ZOOM MOVIES
    zorvix-render movie draws a zoom into the view the options give, at a
    constant speed: frame f of N (f from 0 to N - 1) is the still of the
    same options with the half-width HW0 (HW / HW0)^(f / (N - 1)), HW0 that
    of --zoom-from and HW that of --half-width, about the same centre. With
    a --half-height each frame keeps its ratio to the half-width. A frame's
    half-width is worked out in MPFR at 256 bits, every step correctly
    rounded, and written as the decimal of 20 significant digits nearest to
    it, so that every machine draws the same frames. --list prints them,
    one line a frame: its number, then the options of the still that is
    that frame byte for byte. Each frame takes its own arithmetic (auto
    turns certified past the depth of 80-bit numbers) and the colour options
    as a still does; --histogram spreads the palette over each frame's own
    counts. A random colour mode needs --seed or --colour-draws. A movie
    refuses --band and --counts: its pieces of work are ranges of frames.

    OUTPUT is a name with one %d, such as frames/f-%06d.png (flags from -0+
    and a width allowed, %% for a percent sign), whose suffix .png, .bmp or
    .ppm chooses the type; frame f goes to the name with f in place of %d.
    A frame whose file is there already is not drawn again: a file appears
    only once whole, so a run stopped midway leaves whole frames and no
    part of the one under way, and run again it draws only what is
    missing. --frame-range A-B divides a movie among the tasks of an array
    job.

    OUTPUT - or a name ending in .y4m is one YUV4MPEG2 stream of the
    frames, for ffmpeg: 8-bit Y'CbCr 4:4:4, so any size works, with the
    BT.709 matrix at full range, worked out from each pixel's red, green and
    blue in integers. The header says C444 XYSCSS=444 XCOLORRANGE=FULL and
    F with the rate of --fps; the stream has no field for the matrix, so
    tell the encoder:

        zorvix-render movie --frames 300 --half-width 1e-12 --size 1280x720 \
            --centre -0.743643887037151,0.131825904205330 --nmax 1000 - |
            ffmpeg -i - -colorspace bt709 -pix_fmt yuv420p zoom.mp4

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
    zorvix-render --centre 3e-101,1 --half-width 1e-100 --nmax 5000 deep.png
    zorvix-render --smooth --distance --samples 3 --adaptive --size 3840x2160 \
        --nmax 1000 print.png
    zorvix-render --smooth --palette-density 0.2 --size 1920x1080 \
        --palette /usr/share/mypaint/palettes/Tango_Palette.gpl tango.png
    zorvix-render --size 20000x20000 --band 3/8 poster-3.part
    zorvix-render stitch poster.png poster-*.part
    zorvix-render movie --frames 300 --half-width 1e-12 --nmax 1000 \
        --centre -0.743643887037151,0.131825904205330 frames/f-%04d.png
    zorvix-render movie --frames 300 --frame-range 100-199 ... f/f-%04d.png
)";

// Counted from 0, so this is the number of characters before a description. In the template "
// --kind K" takes 12 characters and 11 spaces follow, which makes 23. ListLines indents its
// further lines by as much, so a template laid out with another margin needs this changed with it.
constexpr std::size_t Margin = 23;   // where descriptions start
// Compared with the number of characters on a line, not with the index of the last one: a line of
// exactly 79 characters still fits, one of 80 does not.
constexpr std::size_t LineEnd = 79;  // the last column a line may fill

// Items separated by commas from `column` on, as many to a line as fit, each
// further line from the margin.
std::string ListLines(const std::vector<std::string>& items, std::size_t column)
{
    // `column` is the number of characters already on the current line. The caller starts it at
    // the placeholder's own column, so that the first line allows for the words that stand before
    // the list. It counts bytes, which are columns as long as the names in the tables are ASCII.
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The comma belongs to the item before it, so that it is counted in the width and a line
        // never starts with one. The last item gets none.
        const std::string item = items[i] + (i + 1 < items.size() ? "," : "");
        // The 1 is the space that would go before the item. At column 70 an item of 8 characters
        // fits, since 70 + 1 + 8 = 79, and one of 9 starts a new line. The first item is placed
        // where the list begins without a test, and an item too long for a whole line is not split
        // but runs past the end of its own.
        if (i > 0 && column + 1 + item.size() > LineEnd) {
            // The space between items is added in the other branch alone, so the line that ends
            // here has no blank after its comma.
            text += "\n" + std::string(Margin, ' ');
            // The new line already holds the margin's 23 spaces, so the count restarts there and
            // not at 0.
            column = Margin;
        } else if (i > 0) {
            // The space has to be counted along with the item below, or each line would drift past
            // the limit by one character for every item on it.
            text += ' ';
            ++column;
        }
        text += item;
        // Keeps the count true for the next item's test, the comma included. Whatever follows the
        // list is not counted, which is why both list placeholders stand at the end of their line
        // in the template.
        column += item.size();
    }
    return text;
}

// Both ends are written out as numbers, so 1 and 9 give "1 to 9". Nothing compares the two or
// checks them against the tables.
std::string Range(int first, int last)
{
    return std::to_string(first) + " to " + std::to_string(last);
}

// "2, 3, 4 and 12" with `last` " and ", "2, 3, 4, 12" with ", ".
std::string Numbers(const std::vector<int>& numbers, const std::string& last)
{
    // An empty list stays an empty text. The sentence around the placeholder is fixed, so it would
    // then read with a gap where the numbers belong.
    std::string text;
    // The test for the first number comes before the test for the last, so a single number, which
    // is both, gets no separator: 12 alone is "12". Two numbers with " and " give "2 and 3", with
    // no comma, because the second is already the last.
    for (std::size_t i = 0; i < numbers.size(); ++i)
        text += (i == 0 ? "" : i + 1 == numbers.size() ? last : ", ") + std::to_string(numbers[i]);
    return text;
}

// Fills in the first place where `name` occurs and no other, so a placeholder used twice in the
// template would need a second call. A name that is not there leaves the text as it was, without
// any report. The closing @ is part of the name, which keeps @RANDOM_MODES@ from matching the
// start of @RANDOM_MODES_AND@.
void Replace(std::string& text, const std::string& name, const std::string& value)
{
    // A position in the text as it is now: each replacement moves what comes after it, so a
    // position must not be kept from one call to the next.
    const std::size_t at = text.find(name);
    if (at != std::string::npos)
        text.replace(at, name.size(), value);
}

// The column at which `name` stands on its line.
std::size_t ColumnOf(const std::string& text, const std::string& name)
{
    // The name has to be in the text. Unlike Replace, this does not test for a missing one, and
    // the result would be no column at all. So it must be asked before the placeholder itself is
    // replaced.
    const std::size_t at = text.find(name);
    // Searches backwards from the name for the newline that ends the line before. If there is
    // none, the name is on the first line, which starts at 0.
    const std::size_t lineStart = text.rfind('\n', at);
    // The line starts one character past that newline. For @KIND_LIST@, which has 23 spaces before
    // it, the result is 23, the same as Margin.
    return at - (lineStart == std::string::npos ? 0 : lineStart + 1);
}

// Builds the whole help text: the tables are turned into lists of words first, and then the
// placeholders are replaced one after the other in a working copy. The numbers of formulas and
// modes thus follow the tables, while the defaults, such as "(default 2)" for --kind, are plain
// words of the template and have to be changed there by hand.
std::string FilledHelp()
{
    // A copy that can grow and shrink; the template itself is constant.
    std::string text = HelpTemplate;
    // Each entry is a number, a space and a name, and stays in one piece when the list is broken
    // into lines, so a number is never parted from its name.
    std::vector<std::string> kinds, modes;
    // The modes that draw random colours, in the order of the table. Both sentences about --seed
    // are filled from this one list, so they cannot name different modes.
    std::vector<int> random;
    // Table order is the order of the help; nothing sorts the rows.
    for (const FormulaRow& f : Formulas)
        kinds.push_back(std::to_string(f.kind) + " " + f.name);
    // One pass serves two lists: all modes for --mode, and those with random colours for the notes
    // on --seed.
    for (const ColourModeRow& m : ColourModes) {
        modes.push_back(std::to_string(m.mode) + " " + m.name);
        // The flag in the table decides. A mode that gains or loses random colours changes both
        // sentences without an edit to the template.
        if (m.randomColours)
            random.push_back(m.mode);
    }
    // The range comes from the two constants and the list below from the rows of the table, so the
    // two agree only while the constants match the first and last row.
    Replace(text, "@KIND_RANGE@", Range(FirstFractalKind, LastFractalKind));
    // The column is worked out while the placeholder is still in the text, since arguments are
    // evaluated before Replace runs. This list has a line to itself and starts at the margin.
    Replace(text, "@KIND_LIST@", ListLines(kinds, ColumnOf(text, "@KIND_LIST@")));
    // Must come before the list of modes, because both placeholders are on one line. @MODE_RANGE@
    // has 12 characters, and a range such as "1 to 9" has 6: measured first, the list's column
    // would be 6 too large and its first line would break too early.
    Replace(text, "@MODE_RANGE@", Range(FirstColourMode, LastColourMode));
    // Starts in the middle of a line, after the range and the default, so its first line has room
    // for fewer items than the ones that follow from the margin.
    Replace(text, "@MODE_LIST@", ListLines(modes, ColumnOf(text, "@MODE_LIST@")));
    // These numbers go into the middle of a sentence and are not wrapped: the template's line
    // breaks stay where they are, so a longer list of random modes makes that line longer.
    Replace(text, "@RANDOM_MODES_AND@", Numbers(random, " and "));
    // The same numbers inside brackets, where the last is joined by a comma like the others.
    Replace(text, "@RANDOM_MODES@", Numbers(random, ", "));
    return text;
}

// The section under `heading`, with its heading, up to the next one.
std::string Section(const std::string& help, const std::string& heading)
{
    // The newlines on both sides make this match a whole line at the margin. The indented
    // CERTIFIED COUNTS under --arithmetic is therefore passed over, though it ends its line. NAME
    // cannot be found this way, since it opens the text with no newline before it.
    const std::size_t start = help.find("\n" + heading + "\n");
    if (start == std::string::npos)
        return {};
    // Starts on the heading itself, which is at the margin and would stop the loop if it were
    // tested, so the loop steps to the next line before it looks. It goes on over lines that are
    // indented or empty and stops at the first that begins with anything else, the next heading. A
    // line of description written at the margin would therefore cut its section short.
    std::size_t end = start + 1;
    do
        end = help.find('\n', end) + 1;
    while (end != 0 && end < help.size() && (help[end] == ' ' || help[end] == '\n'));
    // Without a further newline, find gives npos, and adding 1 wraps it to 0, which no real line
    // start can be here; the section then runs to the end of the text. Otherwise, with `start` 100
    // and the next heading at 250, the length is 149: characters 101 to 249. The empty line before
    // the next heading is kept, so sections can be joined as they are.
    return help.substr(start + 1, (end == 0 ? help.size() : end) - start - 1);
}

}  // namespace

// The full text, which the other two helps also cut their sections from, so a change to the
// template reaches all three.
const std::string& RenderHelpText()
{
    // Built at the first call and kept, so later calls cost nothing and the reference stays good
    // while the program runs. The language makes this first building happen once even when threads
    // call together.
    static const std::string text = FilledHelp();
    return text;
}

// The synopsis is written out here because the template's own lists all forms of the command, not
// just stitch. Its options must be kept in step with the template by hand.
const std::string& StitchHelpText()
{
    // RenderHelpText is called from inside the initialiser, so the full text is ready whatever
    // order the helps are asked for in. The headings must be spelt as in the template: for one
    // that is not found Section returns an empty text, and that part of the help would be missing
    // without an error. The literals side by side are one string before the first + is applied,
    // and each Section result is a std::string, which makes the + work.
    static const std::string text = "SYNOPSIS\n"
                                    "    zorvix-render stitch [--counts FILE] [--compression N] OUTPUT PART...\n"
                                    "    zorvix-render stitch --help\n\n"
                                    + Section(RenderHelpText(), "ONE PICTURE ON MANY MACHINES")
                                    + Section(RenderHelpText(), "EXIT STATUS");
    return text;
}

// Puts the explanation of movies before the options, the reverse of their order in the template,
// since each section is looked up by its heading and not by its place.
const std::string& MovieHelpText()
{
    // OPTIONS is taken whole, with the options of stills as well as those marked "movie:", so a
    // new option in the template shows up here too. Each section brings its own closing empty
    // line, so none is added between them.
    static const std::string text = "SYNOPSIS\n"
                                    "    zorvix-render movie [OPTION]... OUTPUT\n"
                                    "    zorvix-render movie --help\n\n"
                                    + Section(RenderHelpText(), "ZOOM MOVIES") + Section(RenderHelpText(), "OPTIONS")
                                    + Section(RenderHelpText(), "EXIT STATUS");
    return text;
}

}  // namespace zorvix
