/*
 * Fills the function table by expanding the shared list into one lookup per entry, each storing
 * its result in the slot of the same name.
 */
#include "engine/backends/gl/GlFunctions.h"

#include <type_traits>

namespace engine::gl {

bool Functions::load(void* (*getProcAddress)(const char* name), std::string& missing) {
    if (!getProcAddress) {
        missing = "a function loader";
        return false;
    }
    bool complete = true;
    auto lookUp = [&](const char* name, auto& slot) {
        void* found = getProcAddress(name);
        if (!found) {
            // Desktop GL 2.x has framebuffer objects only as an extension, under this suffix.
            found = getProcAddress((std::string(name) + "EXT").c_str());
        }
        // Only the first miss is reported, but the remaining slots are still looked up.
        if (!found && complete) {
            missing = name;
            complete = false;
        }
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(found);
    };
// GenBuffers is asked for as "glGenBuffers", then as "glGenBuffersEXT".
#define WINGFIRE_GL_LOAD(name, ret, params) lookUp("gl" #name, name);
    WINGFIRE_GL_FUNCTIONS(WINGFIRE_GL_LOAD)
#undef WINGFIRE_GL_LOAD
    return complete;
}

}  // namespace engine::gl
