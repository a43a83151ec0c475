/*
 * Takes bytes straight from the stream buffer, so the caller's line never grows past the limit
 * while the rest of an overlong line is still consumed up to its break.
 */
#include "LineReader.h"

namespace wingfire::control {

LineReader::LineReader(std::istream& in, std::size_t maxBytes) : m_in(in), m_maxBytes(maxBytes) {}

LineReader::Status LineReader::read(std::string& line) {
    line.clear();
    std::streambuf* buffer = m_in.rdbuf();
    if (!buffer) return Status::End;
    bool any = false;
    bool tooLong = false;
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            m_in.setstate(std::ios::eofbit);
            // Input that stops after "ab" is still a Line; End needs a read that found no byte at
            // all.
            if (!any) return Status::End;
            break;
        }
        any = true;
        if (c == '\n') break;
        if (line.size() < m_maxBytes) {
            line.push_back(static_cast<char>(c));
        } else {
            tooLong = true;
        }
    }
    if (tooLong) {
        line.clear();
        return Status::TooLong;
    }
    return Status::Line;
}

}  // namespace wingfire::control
