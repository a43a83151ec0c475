#pragma once

#include "data/PlaneType.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/PageView.h"

/// The upgrade screen (scene 4): one page per owned plane with its live plane, six ability
/// rows (label, icon, level bar, raise button with the price of the next level) for the
/// current plane, arrows to move between owned planes, the balances and a back button.
class ShengJiLayer : public engine::Layer {
public:
    /// Number of abilities, rows 0 to 5.
    static constexpr int kAbilityCount = 6;
    /// The highest level of an ability.
    static constexpr int kMaxLevel = kMaxUpgradeLevel;
    /// Tag of the level bar of row 0; row i has kFirstBarTag + i.
    static constexpr int kFirstBarTag = 100;
    /// Tag of the price label of row 0; row i has kFirstPriceTag + i.
    static constexpr int kFirstPriceTag = 110;
    /// Tags of the previous and next arrows.
    static constexpr int kPreviousTag = 11;
    static constexpr int kNextTag = 12;
    /// z-order of the coin shop over the screen.
    static constexpr int kShopZOrder = 10;

    /// An auto-released scene holding one upgrade screen.
    static engine::Scene* scene();
    /// An auto-released upgrade screen, or null when the layer cannot be set up.
    static ShengJiLayer* create();
    /// Builds the whole screen on the first owned plane; the balances shown are read here.
    bool init() override;

    /// The base price of an ability row: the next level from L costs this times (L + 1).
    [[nodiscard]] static int basePrice(int row);
    /// The level of ability `row` of a plane.
    [[nodiscard]] static int levelOf(const PlaneType& plane, int row);

    /// Shows the levels and prices of the current plane; without owned planes the rows show
    /// no price and empty bars.
    void updateData();
    /// An arrow: the next owned plane for tag 12, else the previous one, kept within the owned
    /// list; scrolls its page into view.
    void scorll(engine::Ref* sender);
    /// A raise button: one more level of the row (its tag) for the current plane when the
    /// money suffices and the level is below 10; the coin shop when the money is short; a
    /// notice at level 10. Does nothing without owned planes.
    void onBuy(engine::Ref* sender);
    /// The back button: the start menu.
    void toMainLayer(engine::Ref* sender);

    /// The page view, money and diamond labels; owned by the layer.
    [[nodiscard]] engine::PageView* getPageView() const { return m_pPageView; }
    [[nodiscard]] engine::LabelTTF* getMoneyLabel() const { return m_pMoneyLabel; }
    [[nodiscard]] engine::LabelTTF* getCoinLabel() const { return m_pCoinLabel; }
    /// The 1-based position in the owned list of the plane the rows show.
    [[nodiscard]] int getCurrentPlane() const { return m_iCurPlane; }

private:
    void addPage(const PlaneType& plane, int index);
    void addRow(int row, int level);

    engine::LabelTTF* m_pMoneyLabel = nullptr;
    engine::LabelTTF* m_pCoinLabel = nullptr;
    engine::PageView* m_pPageView = nullptr;
    int m_iCurPlane = 1;
};
