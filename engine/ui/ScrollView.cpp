/*
 * Turns touches and frame updates into movement of an inner container, whose position is the
 * scroll offset. Touches come through the view's own listener or through interceptChildTouch; both
 * routes meet in handlePress, handleMove and handleRelease, which drop repeats, decide when a
 * press becomes a drag and sample the finger. A release goes to onReleased, which may start a
 * spring-back or inertia, and update then advances that motion frame by frame. Spring-back and the
 * scrollTo family share one set of auto-scroll fields, so a later call replaces an earlier one.
 * Drawing passes through a renderer that crops quads to the view.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/Clock.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Stage.h"

namespace engine {

namespace {

/// Share of a drag that moves the content while it is pulled past an end.
constexpr float kPullResistance = 0.5f;
/// Only the finger's movement in this last stretch of time counts for its release speed.
constexpr double kVelocityWindow = 0.1;
/// Inertia: speeds decay by e^(-friction * t); far stronger past an end.
constexpr float kFriction = 3.0f;
// From 500 units per second, speed falls to the stop limit of 20 in about 1.07 s at friction 3,
// but in about 0.13 s at 25.
constexpr float kOverscrollFriction = 25.0f;
/// Below this speed (units per second) inertia stops.
constexpr float kMinInertiaSpeed = 20.0f;

/// Cuts what is drawn through it to a rectangle of world space and passes it on.
class ClipRenderer final : public Renderer {
public:
    // Keeps a reference to the target, so it must not outlive it. When views are nested the target
    // is itself a clipping renderer, and a quad is cut by each view in turn.
    ClipRenderer(Renderer& target, const Rect& clip) : m_target(target), m_clip(clip) {}
    void beginFrame(Size size) override { m_target.beginFrame(size); }
    void submitQuads(Texture* texture, const Quad* quads, std::size_t count) override {
        m_buffer.clear();
        for (std::size_t i = 0; i < count; ++i) {
            if (std::optional<Quad> cut = cropQuad(quads[i], m_clip)) m_buffer.push_back(*cut);
        }
        // A batch cut away completely is not passed on, so it costs the target nothing.
        if (!m_buffer.empty()) m_target.submitQuads(texture, m_buffer.data(), m_buffer.size());
    }
    void endFrame() override { m_target.endFrame(); }
    [[nodiscard]] int getDrawCalls() const override { return m_target.getDrawCalls(); }
    [[nodiscard]] std::size_t getQuadCount() const override { return m_target.getQuadCount(); }

private:
    Renderer& m_target;
    Rect m_clip;
    std::vector<Quad> m_buffer;
};

double now() { return Stage::getInstance().getTotalTime(); }

}  // namespace

ScrollView* ScrollView::create() { return createAutoreleased<ScrollView>(); }

bool ScrollView::init() {
    if (!Layout::init()) return false;
    m_inner = Layout::create();
    // The qualified call is needed: this class's own addChild forwards to m_inner and would add
    // the container to itself.
    Node::addChild(m_inner, 0, kInvalidTag);
    setTouchEnabled(true);
    scheduleUpdate();
    return true;
}

void ScrollView::setContentSize(const Size& size) {
    Layout::setContentSize(size);
    // The container does not exist until init has created it, so an earlier size change must skip
    // this. Setting the container's size again makes it cover the new view, and also moves the
    // content back to its top left.
    if (m_inner) setInnerContainerSize(m_inner->getContentSize());
}

void ScrollView::setInnerContainerSize(const Size& size) {
    const Size& view = getContentSize();
    // Copied before the container changes, because `size` may refer to the container's own size,
    // as it does when setContentSize calls this.
    const Size inner{std::max(size.width, view.width), std::max(size.height, view.height)};
    m_inner->setContentSize(inner);
    // Aligns the top edges: a view 100 high with content 300 high puts the container at y = -200.
    m_inner->setPosition(0, view.height - inner.height);
}

const Size& ScrollView::getInnerContainerSize() const { return m_inner->getContentSize(); }

void ScrollView::setInnerContainerPosition(Vec2 position) { m_inner->setPosition(position); }

Vec2 ScrollView::getInnerContainerPosition() const { return m_inner->getPosition(); }

Vec2 ScrollView::getMinPosition() const {
    const Size& view = getContentSize();
    const Size& inner = m_inner->getContentSize();
    // A view 100 high with content 300 high can scroll from y = -200 to 0. The cap at 0 keeps the
    // minimum from exceeding the maximum, which std::clamp requires.
    return {std::min(0.0f, view.width - inner.width), std::min(0.0f, view.height - inner.height)};
}

Vec2 ScrollView::getMaxPosition() const { return {0, 0}; }

Vec2 ScrollView::clampToBounds(Vec2 position) const {
    const Vec2 lo = getMinPosition();
    const Vec2 hi = getMaxPosition();
    return {std::clamp(position.x, lo.x, hi.x), std::clamp(position.y, lo.y, hi.y)};
}

bool ScrollView::isOutOfBounds() const {
    const Vec2 position = getInnerContainerPosition();
    // Only the scrolling axes count, and the small tolerance keeps rounding errors from starting a
    // spring-back.
    return alongDirection(clampToBounds(position) - position).length() > 0.001f;
}

Vec2 ScrollView::alongDirection(Vec2 v) const {
    switch (m_direction) {
        case Direction::Vertical:
            return {0, v.y};
        case Direction::Horizontal:
            return {v.x, 0};
        case Direction::Both:
            break;
    }
    return v;
}

// The target is not clamped, so callers that need it inside the ends must clamp it first. A jump
// reports its arrival through onAutoScrollEnded before this returns.
void ScrollView::scrollTo(Vec2 position, float seconds, bool attenuated) {
    m_inertiaScrolling = false;
    if (seconds <= 0) {
        m_autoScrolling = false;
        setInnerContainerPosition(position);
        onAutoScrollEnded();
        return;
    }
    m_autoScrolling = true;
    m_autoAttenuated = attenuated;
    m_autoStart = getInnerContainerPosition();
    m_autoTarget = position;
    m_autoDuration = seconds;
    m_autoElapsed = 0;
}

void ScrollView::scrollBy(Vec2 offset, float seconds) {
    if (m_dragging) return;
    // Adding to the target keeps quick notches from being lost: with a scroll from -200 to -160
    // under way, another 40 aims at -120 wherever the content is now.
    const Vec2 from = m_autoScrolling ? m_autoTarget : getInnerContainerPosition();
    scrollTo(clampToBounds(from + alongDirection(offset)), seconds, true);
}

void ScrollView::scrollToBottom(float seconds, bool attenuated) {
    // The bottom is the highest container position, y = 0, and the top is the lowest, since
    // raising the container reveals what lies beneath.
    scrollTo({getInnerContainerPosition().x, getMaxPosition().y}, seconds, attenuated);
}

void ScrollView::scrollToTop(float seconds, bool attenuated) {
    scrollTo({getInnerContainerPosition().x, getMinPosition().y}, seconds, attenuated);
}

void ScrollView::scrollToLeft(float seconds, bool attenuated) {
    scrollTo({getMaxPosition().x, getInnerContainerPosition().y}, seconds, attenuated);
}

void ScrollView::scrollToRight(float seconds, bool attenuated) {
    scrollTo({getMinPosition().x, getInnerContainerPosition().y}, seconds, attenuated);
}

// Leaves the content where it is, even past an end, and does not call onAutoScrollEnded.
void ScrollView::stopAutoScroll() {
    m_autoScrolling = false;
    m_inertiaScrolling = false;
}

void ScrollView::addChild(Node* child, int zOrder, int tag) {
    m_inner->addChild(child, zOrder, tag);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    if (child != nullptr && child->getParent() == m_inner) {
        m_inner->removeChild(child, cleanup);
    } else {
        Layout::removeChild(child, cleanup);
    }
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    m_inner->removeAllChildrenWithCleanup(cleanup);
}

Node* ScrollView::getChildByTag(int tag) const { return m_inner->getChildByTag(tag); }

const std::vector<Node*>& ScrollView::getChildren() const { return m_inner->getChildren(); }

ScrollView* ScrollView::findEnclosing(const Node* node) {
    // The search starts at the parent, so a scroll view passed in finds the one around it and not
    // itself.
    for (Node* n = node ? node->getParent() : nullptr; n != nullptr; n = n->getParent()) {
        if (auto* view = dynamic_cast<ScrollView*>(n)) return view;
    }
    return nullptr;
}

// Remembers every event it checks, repeated or not, so call it just once per event handled. The
// stored touch pointer is compared but never dereferenced.
bool ScrollView::isDuplicate(Phase phase, Touch* touch) {
    const bool duplicate =
        touch == m_lastTouch && phase == m_lastPhase && touch->getLocation() == m_lastLocation;
    m_lastTouch = touch;
    m_lastPhase = phase;
    m_lastLocation = touch->getLocation();
    return duplicate;
}

bool ScrollView::interceptChildTouch(TouchEventType type, Touch* touch) {
    if (!isTouchEnabled() || !isEnabled() || touch == nullptr) return false;
    // Holds a reference so that the view survives until the return, even if something run by the
    // release drops the last other one.
    RefPtr<ScrollView> self(this);
    switch (type) {
        case TouchEventType::Began:
            handlePress(touch);
            break;
        case TouchEventType::Moved:
            handleMove(touch);
            break;
        case TouchEventType::Ended:
        case TouchEventType::Canceled: {
            // Read before the release, which clears the flag.
            const bool wasDragging = m_dragging;
            handleRelease(touch);
            return wasDragging;
        }
    }
    return m_dragging;
}

bool ScrollView::onTouchBegan(Touch* touch, Event*) {
    const Vec2 point = touch->getLocation();
    if (!isEnabled() || !isRunning() || !isShownInTree(this) || !hitTest(point) ||
        !isInsideClippingAncestors(this, point)) {
        return false;
    }
    handlePress(touch);
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event*) { handleMove(touch); }

void ScrollView::onTouchEnded(Touch* touch, Event*) {
    RefPtr<ScrollView> self(this);
    handleRelease(touch);
}

void ScrollView::onTouchCancelled(Touch* touch, Event*) {
    RefPtr<ScrollView> self(this);
    handleRelease(touch);
}

void ScrollView::handlePress(Touch* touch) {
    if (isDuplicate(Phase::Press, touch)) return;
    // A press catches moving content where it is; if that is past an end, the release springs it
    // back even without a drag.
    stopAutoScroll();
    m_touching = true;
    m_dragging = false;
    // Measured in the view's space, not the container's, because the container moves under the
    // finger during a drag.
    m_touchStart = convertToNodeSpace(touch->getLocation());
    m_samples.clear();
    m_samples.push_back({now(), m_touchStart});
}

void ScrollView::handleMove(Touch* touch) {
    if (!m_touching || isDuplicate(Phase::Move, touch)) return;
    const Vec2 local = convertToNodeSpace(touch->getLocation());
    const Vec2 previous = convertToNodeSpace(touch->getPreviousLocation());
    // In a vertical view, a move of 40 sideways and 5 up counts as 5 and starts no drag.
    if (!m_dragging && alongDirection(local - m_touchStart).length() > kDragThreshold) {
        m_dragging = true;
    }
    // Moves by the last step, not by the whole distance since the press, so the content does not
    // jump when the threshold is crossed: steps of 4, 4 and 4 move it by 4.
    if (m_dragging) dragBy(alongDirection(local - previous));
    const double time = now();
    m_samples.push_back({time, local});
    std::erase_if(m_samples, [time](const Sample& s) { return time - s.time > kVelocityWindow; });
}

void ScrollView::handleRelease(Touch* touch) {
    // The handleMove call below overwrites the remembered phase, so a second report of the same
    // release is stopped by m_touching being false.
    if (!m_touching || isDuplicate(Phase::Release, touch)) return;
    // The release may come at a point the last move did not report.
    handleMove(touch);
    const bool wasDragging = m_dragging;
    const Vec2 velocity = wasDragging ? releaseVelocity() : Vec2();
    // The drag state is cleared before onReleased, so that code run from there sees no drag and
    // scrollBy works again.
    m_touching = false;
    m_dragging = false;
    m_samples.clear();
    onReleased(wasDragging, velocity);
}

Vec2 ScrollView::releaseVelocity() const {
    // After a rest longer than the window, the sample added at release has pushed out the older
    // ones and stands alone, which gives speed 0.
    if (m_samples.size() < 2) return {};
    const Sample& first = m_samples.front();
    const Sample& last = m_samples.back();
    // The finger stopped before it lifted: no fling.
    if (now() - last.time > kVelocityWindow) return {};
    double span = last.time - first.time;
    // Samples taken within one frame have the same time; one frame's length stands in and avoids
    // dividing by zero.
    if (span <= 0) span = Stage::getInstance().getAnimationInterval();
    // The mean over the window: 30 units in 0.05 s give 600 units per second.
    return alongDirection((last.position - first.position) / static_cast<float>(span));
}

void ScrollView::dragBy(Vec2 delta) {
    const Vec2 position = getInnerContainerPosition();
    Vec2 target = position + delta;
    if (!m_bounceEnabled) {
        setInnerContainerPosition(clampToBounds(target));
        return;
    }
    // Past an end the content follows the finger only part of the way, so the pull is felt.
    const Vec2 lo = getMinPosition();
    const Vec2 hi = getMaxPosition();
    auto resist = [](float from, float to, float min, float max) {
        // Only steps leading further out are damped, and then as a whole: with a maximum of 0,
        // going from -4 towards 6 ends at 1, while going back from 20 to 10 is followed in full.
        if ((to > max && to > from) || (to < min && to < from))
            return from + (to - from) * kPullResistance;
        return to;
    };
    target.x = resist(position.x, target.x, lo.x, hi.x);
    target.y = resist(position.y, target.y, lo.y, hi.y);
    setInnerContainerPosition(target);
}

void ScrollView::startBounceBack() {
    const Vec2 position = getInnerContainerPosition();
    // Corrects the scrolling axes alone; an offset across them is kept.
    scrollTo(position + alongDirection(clampToBounds(position) - position), kBounceBackTime, true);
}

void ScrollView::onReleased(bool wasDragging, Vec2 velocity) {
    // Checked first, so a fling released past an end loses its speed and springs back.
    if (isOutOfBounds()) {
        startBounceBack();
        return;
    }
    if (wasDragging && m_inertiaEnabled && velocity.length() > kMinInertiaSpeed) {
        m_inertiaScrolling = true;
        m_inertiaVelocity = velocity;
    }
}

void ScrollView::updateInertia(float dt) {
    const bool outside = isOutOfBounds();
    if (outside && !m_bounceEnabled) {
        m_inertiaScrolling = false;
        setInnerContainerPosition(clampToBounds(getInnerContainerPosition()));
        return;
    }
    setInnerContainerPosition(getInnerContainerPosition() + m_inertiaVelocity * dt);
    const float friction = isOutOfBounds() ? kOverscrollFriction : kFriction;
    // Exponential decay makes the slowing independent of the frame rate: at 60 frames per second
    // each frame keeps about 95% of the speed inside the ends and 66% past them.
    m_inertiaVelocity = m_inertiaVelocity * std::exp(-friction * dt);
    if (m_inertiaVelocity.length() < kMinInertiaSpeed) {
        m_inertiaScrolling = false;
        if (isOutOfBounds()) startBounceBack();
    } else if (!m_bounceEnabled && isOutOfBounds()) {
        m_inertiaScrolling = false;
        setInnerContainerPosition(clampToBounds(getInnerContainerPosition()));
    }
}

void ScrollView::onEnter() {
    // A clean-up (removal from a parent) cancels the node's update; a view added again still
    // has to animate.
    if (!Stage::getInstance().getScheduler().isUpdateScheduled(this)) scheduleUpdate();
    Layout::onEnter();
}

// Timed scrolls and inertia are not stopped here, so one under way goes on when updates resume.
void ScrollView::onExit() {
    // A touch in progress will not be finished once the view is off the stage.
    m_touching = false;
    m_dragging = false;
    m_samples.clear();
    Layout::onExit();
}

void ScrollView::update(float dt) {
    // Inertia goes first; a timed scroll's clock stands still while it runs.
    if (m_inertiaScrolling) {
        updateInertia(dt);
        return;
    }
    if (!m_autoScrolling) return;
    m_autoElapsed += dt;
    // Frame times add up in double precision; allow for rounding so that n frames of 1/n s
    // arrive exactly at the end.
    if (hasReached(m_autoElapsed, m_autoDuration)) {
        // Cleared before the hook is called, so that the hook can start another scroll without
        // having it cancelled here.
        m_autoScrolling = false;
        setInnerContainerPosition(m_autoTarget);
        onAutoScrollEnded();
        return;
    }
    float t = static_cast<float>(m_autoElapsed / m_autoDuration);
    // Cubic ease-out: half of the time covers 0.875 of the way.
    if (m_autoAttenuated) t = 1 - (1 - t) * (1 - t) * (1 - t);
    setInnerContainerPosition(m_autoStart + (m_autoTarget - m_autoStart) * t);
}

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentTransform,
                       std::uint8_t parentOpacity, const Color3B& parentColor) {
    if (!m_clippingEnabled || !isVisible()) {
        Layout::visit(renderer, parentTransform, parentOpacity, parentColor);
        return;
    }
    // Used for the clip rectangle alone; Layout::visit below still receives the parent's
    // transform.
    const AffineTransform world = parentTransform.after(getNodeToParentTransform());
    const Size& size = getContentSize();
    ClipRenderer clipped(renderer, world.applyToRect({0, 0, size.width, size.height}));
    Layout::visit(clipped, parentTransform, parentOpacity, parentColor);
}

}  // namespace engine
