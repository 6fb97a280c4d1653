// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/render_outputs.h"

namespace zorvix {

// Must come before the other calls; the caller then sets pictureWriter, which Begin, Band and
// Finish all use. The counts file is created only once the picture's exists, and its writer is
// made here.
bool Outputs::Open(const std::string& pictureName, const std::string& countsName, std::string* error)
{
    picture = OutputFile::Create(pictureName, error);
    if (!picture || (!countsName.empty() && !(counts = OutputFile::Create(countsName, error))))
        return false;
    if (counts)
        countsWriter = CountsWriter(*counts);
    return true;
}

bool Outputs::Begin(std::optional<std::uint64_t> pictureBytes, std::optional<std::uint64_t> countsBytes,
                    std::string* error)
{
    // Room is checked for both files before either header is written; a size left unset skips its
    // check.
    if ((pictureBytes && !picture->HasRoomFor(*pictureBytes, error))
        || (counts && countsBytes && !counts->HasRoomFor(*countsBytes, error)))
        return false;
    if (!Check(pictureWriter->Begin(), *picture) || (countsWriter && !Check(countsWriter->Begin(), *counts)))
        return Problem(error);
    return true;
}

bool Outputs::Band(const PictureBand& band)
{
    // A failed picture write skips the counts write, so `failed` keeps naming the file that failed
    // first.
    return Check(pictureWriter->Band(band), *picture) && (!countsWriter || Check(countsWriter->Band(band), *counts));
}

bool Outputs::Finish(std::string* error)
{
    if (!Check(pictureWriter->End(), *picture) || (countsWriter && !Check(countsWriter->End(), *counts)))
        return Problem(error);
    return picture->Commit(error) && (!counts || counts->Commit(error));
}

std::string Outputs::Failure() const
{
    // With no failed write recorded the picture file is asked, so it must have been opened.
    return failed != nullptr ? failed->Failure() : picture->Failure();
}

bool Outputs::Check(bool written, const OutputFile& file)
{
    if (!written)
        failed = &file;
    return written;
}

bool Outputs::Problem(std::string* error) const
{
    *error = Failure();
    return false;
}

}  // namespace zorvix
