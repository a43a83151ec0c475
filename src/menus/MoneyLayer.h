#pragma once

#include "engine/scene/LabelTTF.h"
#include "engine/scene/Layer.h"

/// The coin shop: a full-screen overlay listing six packages with their prices and the two
/// balances, put over the hangar, the upgrade screen or a battle's result layer by those
/// screens, and removed by its own back button. It sells nothing: a buy button reads its tag,
/// and where the app has no store of its own (the desktop, the browser) says so in a notice.
/// While it is shown it takes every touch, so nothing hidden under it can be pressed.
class MoneyLayer : public engine::Layer {
public:
    /// Number of packages, tagged 1 to 6 from the top.
    static constexpr int kPackageCount = 6;

    /// An auto-released shop, or null when the layer cannot be set up.
    static MoneyLayer* create();
    /// Lays the shop out; the balances are read once, here.
    bool init() override;

    /// The back button: removes the shop from its parent with clean-up.
    void toMainLayer(engine::Ref* sender);
    /// A buy button: reads the package's tag and changes nothing; without a store it shows
    /// the notice that buying is not available.
    void buy(engine::Ref* sender);

    /// Whether the app around the game sells the packages itself (the phone's app does; the
    /// desktop and the browser do not). False until a shell says so; process-wide.
    static void setStoreAvailable(bool available);
    [[nodiscard]] static bool isStoreAvailable();

    /// Claims every touch that no button of the shop takes, so it never reaches the screen
    /// below.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    /// The tag of the last buy button pressed, 0 before any.
    [[nodiscard]] int getLastPackage() const { return m_iLastPackage; }

    /// The money balance label, owned by the shop.
    engine::LabelTTF* m_pMoneyLabel = nullptr;
    /// The diamond balance label, owned by the shop.
    engine::LabelTTF* m_pCoinLabel = nullptr;

private:
    int m_iLastPackage = 0;
};
