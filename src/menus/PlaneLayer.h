#pragma once

#include "engine/scene/LabelTTF.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/PageView.h"

/// The hangar (scene 3): one page per plane of the plane table with its live, firing plane,
/// its figures and name, and a start button for an owned plane or a buy button with the price
/// for one not owned; an arrow that moves one page on, page dots, the balances with an
/// add-money button that opens the coin shop, and a back button.
class PlaneLayer : public engine::Layer {
public:
    /// Tag of the menu holding a page's start or buy button.
    static constexpr int kButtonMenuTag = 2;
    /// Tag of the first page dot; dot j has tag kFirstDotTag + j.
    static constexpr int kFirstDotTag = 11;
    /// z-order of the coin shop over the hangar.
    static constexpr int kShopZOrder = 10;

    /// An auto-released scene holding one hangar.
    static engine::Scene* scene();
    /// An auto-released hangar, or null when the layer cannot be set up.
    static PlaneLayer* create();
    /// Builds the whole screen on page 0; the balances shown are read here.
    bool init() override;

    /// Whether an owned plane has this type.
    [[nodiscard]] bool findPlane(int type) const;
    /// The back button: the start menu.
    void close(engine::Ref* sender);
    /// The add-money button: opens the coin shop over the hangar.
    void menuCallback(engine::Ref* sender);
    /// A buy button: buys its plane if the money suffices and turns the page into an owned
    /// one; opens the coin shop otherwise.
    void buy(engine::Ref* sender);
    /// A start button: chooses the plane on the page shown and opens the level map.
    void newGame(engine::Ref* sender);
    /// An arrow button: moves the page counter one page on, to the last page at most.
    void scorll(engine::Ref* sender);

    /// The page view, money and diamond labels; owned by the layer.
    [[nodiscard]] engine::PageView* getPageView() const { return m_pPageView; }
    [[nodiscard]] engine::LabelTTF* getMoneyLabel() const { return m_pMoneyLabel; }
    [[nodiscard]] engine::LabelTTF* getCoinLabel() const { return m_pCoinLabel; }
    /// The 1-based page the arrow moves on from.
    [[nodiscard]] int getPageCounter() const { return m_iPageCounter; }

private:
    void addPage(int index);
    void addPageDots(int count);
    void openShop();

    engine::LabelTTF* m_pMoneyLabel = nullptr;
    engine::LabelTTF* m_pCoinLabel = nullptr;
    engine::PageView* m_pPageView = nullptr;
    int m_iPageCounter = 1;
    int m_iPlaneCount = 0;
};
