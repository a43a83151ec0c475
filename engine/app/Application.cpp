/*
 * Tracks the most recently constructed application object; destroying an older one leaves the
 * newer registered.
 */
#include "engine/app/Application.h"

namespace engine {

namespace {
Application* g_application = nullptr;
}

Application::Application() { g_application = this; }

Application::~Application() {
    if (g_application == this) g_application = nullptr;
}

Application* Application::getInstance() { return g_application; }

}  // namespace engine
