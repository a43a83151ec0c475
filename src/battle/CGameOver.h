#pragma once

#include "engine/scene/Layer.h"

/// The result layer put over a battle when the level is won or the player's plane is
/// destroyed.
class CGameOver : public engine::Layer {
public:
    /// An auto-released result layer; creation always succeeds unless allocation does not.
    static CGameOver* create();
    /// The base layer's set-up; always succeeds.
    bool init() override;

    [[nodiscard]] const char* getClassName() const override { return "CGameOver"; }
};
