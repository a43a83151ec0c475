#pragma once

#include <string>

namespace wingfire {

/// The program's manual page (section 6, roff) made from the options table and the playing
/// paragraph that --help prints, so the two never disagree. `date` is the page's date.
[[nodiscard]] std::string manPage(const std::string& date);

}  // namespace wingfire
