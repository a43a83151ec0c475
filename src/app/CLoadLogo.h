#pragma once

#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

/// The logo shown at launch; after 1.0 s it starts the title music and switches to the start
/// menu.
class CLoadLogo : public engine::Layer {
public:
    /// An auto-released scene holding one logo layer.
    static engine::Scene* scene();
    /// An auto-released logo layer.
    static CLoadLogo* create();

    /// Shows "Default.png" over the whole window, loads the "plane.plist" atlas and schedules
    /// the switch. Succeeds also when a step is skipped; without the picture, the atlas and
    /// the switch are skipped too.
    bool init() override;
    /// The one-shot timer handler: plays the looped title music, then requests scene 1.
    void makeTransition(float dt);
};
