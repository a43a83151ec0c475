#pragma once

#include "engine/ui/Widget.h"

namespace engine {

/// An empty container widget, positioned by its bottom-left corner (anchor (0, 0)): a page of
/// a paged view, the inner container of a scroll view, or a group of widgets. Its children are
/// laid out by whoever adds them.
class Layout : public Widget {
public:
    /// An auto-released empty layout of size 0.
    static Layout* create();
    bool init() override;
};

}  // namespace engine
