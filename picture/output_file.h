// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file that appears under its name only once it is whole: written beside
// its target under a hidden temporary name and renamed over it at the end,
// so that a failure, a stop or a full disk leaves any older file of that
// name byte for byte as it was, and no new file at all. "-" is standard
// output, written as it comes.

#include <cstdint>
#include <optional>
#include <string>

namespace zorvix {

class OutputFile {
public:
    // The file for `target`, or nothing with `*error` set to one line.
    [[nodiscard]] static std::optional<OutputFile> Create(const std::string& target, std::string* error);

    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    ~OutputFile();  // removes the temporary file unless committed

    [[nodiscard]] const std::string& Target() const noexcept { return m_target; }
    [[nodiscard]] bool IsStandardOutput() const noexcept { return m_temporary.empty(); }

    // False when the disk, as far as it can be known, has less than `bytes`
    // free, with `*error` set.
    [[nodiscard]] bool HasRoomFor(std::uint64_t bytes, std::string* error) const;

    // Each writes everything or fails and remembers why.
    [[nodiscard]] bool Write(const void* data, std::size_t size) noexcept;
    [[nodiscard]] bool WriteAt(std::uint64_t offset, const void* data, std::size_t size) noexcept;

    // Makes the file whole on disk and puts it in its target's place.
    [[nodiscard]] bool Commit(std::string* error);

    // "cannot write 'NAME': REASON", the reason of the first failure.
    [[nodiscard]] std::string Failure() const;

private:
    OutputFile(std::string target, std::string temporary, int fd) noexcept;
    void Discard() noexcept;  // the temporary file, unless committed
    template <typename Put>
    bool WriteAll(const void* data, std::size_t size, Put put) noexcept;

    std::string m_target;
    std::string m_temporary;  // empty for standard output
    int m_fd = -1;
    int m_errno = 0;  // of the first failed write
    bool m_committed = false;
};

}  // namespace zorvix
