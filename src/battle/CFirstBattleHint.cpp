/*
 * Puts a steering text over a new profile's first battle and takes it away again. A stored flag
 * and the highest level decide whether it is due. The label is a tagged child of the battle, so
 * dismissal needs no kept pointer. The control scheme counts only if set before the battle is
 * built, because the text is picked once.
 */
#include "battle/CFirstBattleHint.h"

#include "data/GameData.h"
#include "data/GameText.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/app/Director.h"
#include "engine/core/Singleton.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/LabelTTF.h"
#include "kit/MenuKit.h"

namespace {

bool s_desktopControls = false;
const engine::Singletons::ResetHook kTouchTextOnReset{[] { s_desktopControls = false; }};

}  // namespace

engine::Node* CFirstBattleHint::showIfDue(engine::Node* battle) {
    if (battle == nullptr) return nullptr;
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    if (store.getIntegerForKey(kShownKey, 0) != 0) return nullptr;
    // A profile that has won a level knows how to fly.
    if (GameData::shareGameData()->m_iMaxLevel > 1) return nullptr;
    // Marked as shown before the label exists, so a battle cut short still counts.
    store.setIntegerForKey(kShownKey, 1);
    store.flush();

    const engine::Size win = engine::Director::getInstance().getWinSize();
    const TextId text = s_desktopControls ? TextId::HintDesktop : TextId::HintTouch;
    engine::LabelTTF* label = engine::LabelTTF::create(
        GameText::get(text), MenuKit::kNoticeFont, 32, engine::Size(), engine::TextAlign::Center);
    label->setPosition(win.width / 2, win.height / 3);
    battle->addChild(label, kZOrder, kTag);
    // The label removes itself after 4 + 0.5 = 4.5 seconds; the returned pointer must not be
    // relied on beyond that.
    label->runAction(engine::Sequence::create(
        {engine::DelayTime::create(kShownSeconds), engine::FadeOut::create(kFadeSeconds),
         engine::CallFuncN::create([](engine::Node* node) { node->removeFromParent(); })}));
    return label;
}

void CFirstBattleHint::dismiss(engine::Node* battle) {
    if (battle == nullptr) return;
    // Called on each steered touch move; once the label is gone the lookup finds nothing and the
    // call has no effect.
    if (auto* label = dynamic_cast<engine::LabelTTF*>(battle->getChildByTag(kTag))) {
        label->removeFromParentAndCleanup(true);
    }
}

void CFirstBattleHint::setDesktopControls(bool desktop) { s_desktopControls = desktop; }

bool CFirstBattleHint::hasDesktopControls() { return s_desktopControls; }
