#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace engine {

/// One finger on the screen, in design units. The dispatcher owns it for the touch's life.
class Touch : public Ref {
public:
    Touch(int id, Vec2 location)
        : m_id(id), m_start(location), m_previous(location), m_location(location) {}
    [[nodiscard]] int getId() const { return m_id; }
    [[nodiscard]] Vec2 getLocation() const { return m_location; }
    [[nodiscard]] Vec2 getPreviousLocation() const { return m_previous; }
    [[nodiscard]] Vec2 getStartLocation() const { return m_start; }
    [[nodiscard]] Vec2 getDelta() const { return m_location - m_previous; }
    /// Moves the touch; the old location becomes the previous one.
    void moveTo(Vec2 location) {
        m_previous = m_location;
        m_location = location;
    }

private:
    int m_id;
    Vec2 m_start;
    Vec2 m_previous;
    Vec2 m_location;
};

/// The event a touch arrives with; a handler may stop it from reaching listeners behind.
class Event {
public:
    void stopPropagation() { m_stopped = true; }
    [[nodiscard]] bool isStopped() const { return m_stopped; }

private:
    bool m_stopped = false;
};

}  // namespace engine
