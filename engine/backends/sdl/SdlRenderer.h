#pragma once

#include <SDL.h>

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/core/Types.h"
#include "engine/render/BatchPlanner.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

namespace engine {

class Texture;
class View;

/// Draws the scene graph's quads through an SDL_Renderer. Every frame is drawn into a texture
/// of the frame's size in pixels, so that what the game sees (the frame, the design resolution
/// fitted to it) does not depend on how large the window happens to be; ending the frame copies
/// that texture into the window, fitted with its aspect kept, and presents it.
///
/// The frame's quads are sorted into draw calls by a BatchPlanner and go out at the end of the
/// frame, one SDL_RenderGeometry call each: a batch node, consecutive sprites of one atlas, and
/// sprites of one atlas with nothing drawn between them where they lie, cost one draw call.
/// Quads wholly outside the frame are left out, and upright ones that stick out are cut to it.
/// Textures are uploaded on first use from the Texture's pixels (straight alpha; blended, except
/// that an opaque texture drawn untinted and fully opaque is copied) and hang on the Texture as
/// its backend handle; they are released with the Texture or with this renderer, whichever goes
/// first.
class SdlRenderer final : public FrameRenderer {
public:
    /// A renderer that draws through `renderer` (not owned; it must outlive this object) into a
    /// frame of `framePixels`. Use isReady() to learn whether the frame texture could be made.
    SdlRenderer(SDL_Renderer* renderer, Size framePixels);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    /// Whether the frame texture exists; drawing does nothing without it.
    [[nodiscard]] bool isReady() const { return m_frame != nullptr; }
    void setView(View* view) override;
    void setClearColor(Color3B color) override { m_clearColor = color; }
    /// Off, frames are only drawn into the frame texture.
    void setPresenting(bool presenting) override { m_presenting = presenting; }

    void beginFrame(Size designSize) override;
    void submitQuads(Texture* texture, const Quad* quads, std::size_t count) override;
    void endFrame() override;
    [[nodiscard]] int getDrawCalls() const override { return m_drawCalls; }
    [[nodiscard]] std::size_t getQuadCount() const override { return m_quads; }

    [[nodiscard]] std::optional<Image> readFrame() const override;
    [[nodiscard]] Size getFrameSize() const override { return m_frameSize; }
    [[nodiscard]] PresentRect getPresentRect() const override;
    [[nodiscard]] Size getOutputSize() const override;
    /// The SDL render driver's name ("software", "opengl", ...).
    [[nodiscard]] std::string getRendererName() const override;
    /// The SDL texture that carries `texture`'s pixels in this renderer, uploaded on first use;
    /// null when it cannot be made. Owned by the Texture (see the class comment).
    SDL_Texture* textureFor(Texture* texture);

private:
    struct Handle;
    // One draw call of the frame: its texture (held until the call is issued at the end of the
    // frame) and its quads' vertices, four a quad.
    struct Batch {
        RefPtr<Texture> texture;
        // Some quad is tinted or not fully opaque.
        bool tinted = false;
        std::vector<SDL_Vertex> vertices;
    };

    static void destroyHandle(void* handle);
    void issue(Batch& batch);
    void mapVertex(const Vertex& in, SDL_Vertex& out) const;
    // Cuts a mapped quad of `texture` (null: untextured) to the frame; false when none of it
    // is inside.
    bool clipToFrame(SDL_Vertex* quad, const Texture* texture) const;

    SDL_Renderer* m_renderer;
    Size m_frameSize;
    SDL_Texture* m_frame = nullptr;
    RefPtr<View> m_view;
    Color3B m_clearColor = Color3B::BLACK;
    bool m_presenting = true;
    bool m_inFrame = false;

    // The mapping of the frame being drawn: pixel = origin + design * scale, y flipped.
    float m_originX = 0, m_originY = 0, m_scaleX = 1, m_scaleY = 1;
    // The design rectangle in frame pixels (origin top left) while the view is letter-boxed:
    // nothing is drawn over the bars.
    bool m_clipsToDesign = false;
    SDL_Rect m_designClip{};

    // The frame's draw calls so far: the first m_batchCount entries (the others keep their
    // vertex storage for later frames).
    BatchPlanner m_planner;
    std::vector<Batch> m_batches;
    std::size_t m_batchCount = 0;
    std::vector<int> m_indices;

    int m_currentCalls = 0, m_drawCalls = 0;
    std::size_t m_currentQuads = 0, m_quads = 0;
    std::unordered_set<Handle*> m_handles;
    bool m_reportedUploadFailure = false;
};

}  // namespace engine
