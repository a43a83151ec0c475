#pragma once

#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"

namespace engine::test {

/// Puts a directory first in the search list for the life of the object, so that files in it
/// can be named by their full path (FileUtils opens no path outside its search list, resource
/// root and writable directory); the old list comes back when the object goes.
class SearchPathScope {
public:
    explicit SearchPathScope(const std::string& dir)
        : m_saved(FileUtils::getInstance().getSearchPaths()) {
        FileUtils::getInstance().addSearchPath(dir, true);
    }
    SearchPathScope(const SearchPathScope&) = delete;
    SearchPathScope& operator=(const SearchPathScope&) = delete;
    ~SearchPathScope() { FileUtils::getInstance().setSearchPaths(m_saved); }

private:
    std::vector<std::string> m_saved;
};

}  // namespace engine::test
