#pragma once

#include "engine/scene/Layer.h"

/// The battle's heads-up display, above the actors.
class CGameMessage : public engine::Layer {
public:
    /// An auto-released HUD layer, or null when the layer cannot be set up.
    static CGameMessage* create();
    /// The base layer's set-up; the HUD holds no figures yet.
    bool init() override;

    [[nodiscard]] const char* getClassName() const override { return "CGameMessage"; }
};
