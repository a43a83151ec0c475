#pragma once

#include <cstddef>
#include <istream>
#include <string>

namespace wingfire::control {

/// Reads lines of at most a given length from a stream, holding no more than that in memory
/// whatever arrives: the rest of an overlong line is read and thrown away. Bytes are kept as
/// they are (binary ones included); the line break ("\n") is not part of the line.
class LineReader {
public:
    /// What one read found.
    enum class Status { Line, TooLong, End };

    /// Reads from `in`, which must outlive the reader; lines longer than `maxBytes` are refused.
    LineReader(std::istream& in, std::size_t maxBytes);

    /// Reads the next line into `line`: Line; TooLong when it was longer than the limit (then
    /// `line` is empty and the whole line has been skipped); End when the input is over. A last
    /// line without a line break still counts.
    Status read(std::string& line);

private:
    std::istream& m_in;
    std::size_t m_maxBytes;
};

}  // namespace wingfire::control
