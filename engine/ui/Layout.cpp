/*
 * Sets up a plain widget whose anchor is its bottom-left corner.
 */
#include "engine/ui/Layout.h"

namespace engine {

Layout* Layout::create() { return createAutoreleased<Layout>(); }

bool Layout::init() {
    if (!Widget::init()) return false;
    setAnchorPoint({0, 0});
    return true;
}

}  // namespace engine
