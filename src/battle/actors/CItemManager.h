#pragma once

#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

/// The item layer of a battle: it makes the pick-ups that enemies and the boss drop, draws
/// their bodies from one atlas texture and sweeps picked-up and spent items away each frame.
/// Items are its children under tags below `m_iTagCount`; their bodies lie in `m_pBatch` under
/// the same tags.
class CItemManager : public engine::Layer {
public:
    /// An auto-released item layer, or null when the layer cannot be set up.
    static CItemManager* create();
    /// Makes the batch node over "item.png", loads "item.plist" and schedules the sweep.
    bool init() override;

    /// Makes an item of the kind with its body at (x, y) under the lowest free tag.
    void createItem(int kind, float x, float y);
    /// The lowest tag no item body holds; a new tag above all others when every one is held.
    int getFreeTag();
    /// Removes items whose bodies are hidden, body and item, freeing their tags.
    void update(float dt) override;

    /// Batch node over "item.png" holding the items' bodies; a child of this layer.
    engine::SpriteBatchNode* m_pBatch = nullptr;
    /// Tag high-water mark: every item has a tag below it; never lowered.
    int m_iTagCount = 0;
};
