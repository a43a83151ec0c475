#pragma once

#include "engine/core/Types.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"

/// The level map (scene 2): a tall map picture in a vertical scroll view with one button per
/// level of the chapter file along a zig-zag path, an animated marker on the highest open
/// level, and a back button. An open level starts its battle; a locked one says so for 2 s.
class GameMapLayer : public engine::Layer {
public:
    /// Height of the scrolled map content.
    static constexpr float kContentHeight = 1920.0f;
    /// Tag of the marker node in the map content (level buttons use their level numbers).
    static constexpr int kMarkerTag = 1000;
    /// Tag of the best-score line under a won level's button: this plus the level number.
    static constexpr int kBestScoreTag = 2000;

    /// An auto-released scene holding one level map.
    static engine::Scene* scene();
    /// An auto-released level map, or null when the layer cannot be set up.
    static GameMapLayer* create();
    /// Builds the whole screen and starts the scroll to the bottom of the map.
    bool init() override;

    /// Reads the chapter file "map_0.json" and adds the level buttons and the marker. Elements
    /// that are not objects with the string members "name" and "picture" get no button; the
    /// others keep their numbers.
    void readJson();
    /// A level button: the level is stored first; a locked one shows "chapter not open", an
    /// open one loads its level file and starts the battle.
    void buttonTouchEvent(engine::Ref* sender);
    /// The back button: the start menu.
    void back(engine::Ref* sender);

    /// Where level j's button stands in the map content for a window `width` wide.
    [[nodiscard]] static engine::Vec2 levelPosition(int j, float width);
    /// Where the marker stands in the map content when it marks level j.
    [[nodiscard]] static engine::Vec2 markerPosition(int j, float width);

    /// The scroll view, owned by the layer.
    [[nodiscard]] engine::ScrollView* getMapView() const { return m_pMapView; }

private:
    engine::ScrollView* m_pMapView = nullptr;
};
