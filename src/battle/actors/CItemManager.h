#pragma once

#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

/// The item layer of a battle. Items are its children under tags below `m_iTagCount`; their
/// bodies lie in `m_pBatch` under the same tags.
class CItemManager : public engine::Layer {
public:
    /// An auto-released item layer, or null when the layer cannot be set up.
    static CItemManager* create();
    /// Makes the batch node over "item.png" and loads "item.plist".
    bool init() override;

    [[nodiscard]] const char* getClassName() const override { return "CItemManager"; }

    /// Batch node over "item.png" holding the items' bodies; a child of this layer.
    engine::SpriteBatchNode* m_pBatch = nullptr;
    /// Tag high-water mark: every item has a tag below it; never lowered.
    int m_iTagCount = 0;
};
