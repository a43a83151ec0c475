#include "engine/backends/sdl/SdlRenderer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "engine/app/Director.h"
#include "engine/app/View.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {
constexpr Uint32 kFrameFormat = SDL_PIXELFORMAT_ARGB8888;
}  // namespace

// What a Texture carries for this backend. The renderer keeps the live ones so that it can
// free their SDL textures before the SDL_Renderer goes away (SDL frees them with it, and a
// later SDL_DestroyTexture would touch freed memory); a handle whose renderer is gone is an
// empty shell that only the Texture still frees.
struct SdlRenderer::Handle {
    static constexpr std::uint32_t kMagic = 0x53444c54;  // tells our handles from stale memory
    std::uint32_t magic = kMagic;
    SDL_Texture* texture = nullptr;
    SdlRenderer* owner = nullptr;
    // Every texel has full alpha: a batch of it drawn untinted and fully opaque needs no
    // blending.
    bool opaque = false;
};

namespace {

bool isOpaque(const Image& image) {
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) {
        if (image.rgba[i] != 255) return false;
    }
    return true;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, Size framePixels)
    : m_renderer(renderer), m_frameSize(framePixels) {
    int w = static_cast<int>(framePixels.width);
    int h = static_cast<int>(framePixels.height);
    if (m_renderer && w > 0 && h > 0) {
        m_frame = SDL_CreateTexture(m_renderer, kFrameFormat, SDL_TEXTUREACCESS_TARGET, w, h);
        if (m_frame) {
            SDL_SetTextureBlendMode(m_frame, SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(m_frame, SDL_ScaleModeLinear);
        } else {
            std::fprintf(stderr, "wingfire: cannot make a %dx%d frame texture: %s\n", w, h, SDL_GetError());
        }
    }
}

SdlRenderer::~SdlRenderer() {
    for (Handle* handle : m_handles) {
        SDL_DestroyTexture(handle->texture);
        handle->texture = nullptr;
        handle->owner = nullptr;
    }
    m_handles.clear();
    if (m_frame) SDL_DestroyTexture(m_frame);
}

void SdlRenderer::destroyHandle(void* pointer) {
    auto* handle = static_cast<Handle*>(pointer);
    if (handle->owner) {
        handle->owner->m_handles.erase(handle);
        SDL_DestroyTexture(handle->texture);
    }
    delete handle;
}

void SdlRenderer::setView(View* view) { m_view = view; }

SDL_Texture* SdlRenderer::textureFor(Texture* texture) {
    if (!texture || !m_renderer) return nullptr;
    auto* handle = static_cast<Handle*>(texture->getBackendHandle());
    if (handle && handle->magic == Handle::kMagic && handle->owner == this) return handle->texture;

    const Image& image = texture->getImage();
    SDL_Texture* uploaded = nullptr;
    if (image.isValid()) {
        // Textures take the frame's pixel format, so that the software renderer copies them
        // into the frame without converting every pixel of every draw.
        uploaded = SDL_CreateTexture(m_renderer, kFrameFormat, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
        std::vector<std::uint8_t> pixels(image.rgba.size());
        if (uploaded &&
            (SDL_ConvertPixels(image.width, image.height, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), image.width * 4,
                               kFrameFormat, pixels.data(), image.width * 4) != 0 ||
             SDL_UpdateTexture(uploaded, nullptr, pixels.data(), image.width * 4) != 0)) {
            SDL_DestroyTexture(uploaded);
            uploaded = nullptr;
        }
    }
    if (!uploaded) {
        // Said once: a texture that does not fit the GPU would otherwise flood the terminal
        // every frame; the sprites that use it simply stay invisible.
        if (!m_reportedUploadFailure) {
            std::fprintf(stderr, "wingfire: cannot upload texture %s (%dx%d): %s\n", texture->getKey().c_str(),
                         image.width, image.height, SDL_GetError());
            m_reportedUploadFailure = true;
        }
        return nullptr;
    }
    SDL_SetTextureBlendMode(uploaded, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(uploaded, SDL_ScaleModeLinear);
    auto* fresh = new Handle();
    fresh->texture = uploaded;
    fresh->owner = this;
    fresh->opaque = isOpaque(image);
    m_handles.insert(fresh);
    texture->setBackendHandle(fresh, &SdlRenderer::destroyHandle);
    return uploaded;
}

void SdlRenderer::beginFrame(Size designSize) {
    m_currentCalls = 0;
    m_currentQuads = 0;
    m_batchOpen = false;
    m_batchTexture = nullptr;
    m_batchTinted = false;
    m_vertices.clear();

    View* view = m_view ? m_view.get() : Director::getInstance().getOpenGLView();
    if (view && view->getFrameSize().width > 0 && view->getFrameSize().height > 0) {
        // The view works in its own frame; when that differs from ours the picture is stretched
        // to our frame so that nothing falls outside it.
        float kx = m_frameSize.width / view->getFrameSize().width;
        float ky = m_frameSize.height / view->getFrameSize().height;
        Rect viewport = view->getViewportRect();
        m_originX = viewport.origin.x * kx;
        m_scaleX = view->getScaleX() * kx;
        m_originY = m_frameSize.height - viewport.origin.y * ky;
        m_scaleY = -view->getScaleY() * ky;
    } else {
        float sx = designSize.width > 0 ? m_frameSize.width / designSize.width : 1.0f;
        float sy = designSize.height > 0 ? m_frameSize.height / designSize.height : 1.0f;
        m_originX = 0;
        m_scaleX = sx;
        m_originY = m_frameSize.height;
        m_scaleY = -sy;
    }

    m_inFrame = m_frame != nullptr;
    if (!m_inFrame) return;
    SDL_SetRenderTarget(m_renderer, m_frame);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, m_clearColor.r, m_clearColor.g, m_clearColor.b, 255);
    SDL_RenderClear(m_renderer);
    // Untextured quads blend like textured ones.
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::mapVertex(const Vertex& in, SDL_Vertex& out) {
    if ((in.r & in.g & in.b & in.a) != 255) m_batchTinted = true;
    out.position.x = m_originX + in.position.x * m_scaleX;
    out.position.y = m_originY + in.position.y * m_scaleY;
    out.color = SDL_Color{in.r, in.g, in.b, in.a};
    out.tex_coord.x = in.texCoord.x;
    out.tex_coord.y = in.texCoord.y;
}

void SdlRenderer::submitQuads(Texture* texture, const Quad* quads, std::size_t count) {
    if (count == 0 || !m_inFrame) return;
    if (m_batchOpen && texture != m_batchTexture) flush();
    m_batchOpen = true;
    m_batchTexture = texture;
    std::size_t first = m_vertices.size();
    m_vertices.resize(first + count * 4);
    SDL_Vertex* out = m_vertices.data() + first;
    for (std::size_t i = 0; i < count; ++i) {
        const Quad& quad = quads[i];
        mapVertex(quad.bl, out[0]);
        mapVertex(quad.br, out[1]);
        mapVertex(quad.tl, out[2]);
        mapVertex(quad.tr, out[3]);
        out += 4;
    }
    m_currentQuads += count;
}

void SdlRenderer::flush() {
    if (!m_batchOpen || m_vertices.empty()) {
        m_batchOpen = false;
        return;
    }
    std::size_t quadCount = m_vertices.size() / 4;
    // The index pattern is the same for every quad (bl br tl, tl br tr), so it is built once and
    // only grown; SDL takes a prefix of it.
    std::size_t have = m_indices.size() / 6;
    if (have < quadCount) {
        m_indices.resize(quadCount * 6);
        for (std::size_t q = have; q < quadCount; ++q) {
            int base = static_cast<int>(q * 4);
            int* idx = m_indices.data() + q * 6;
            idx[0] = base;
            idx[1] = base + 1;
            idx[2] = base + 2;
            idx[3] = base + 2;
            idx[4] = base + 1;
            idx[5] = base + 3;
        }
    }
    SDL_Texture* sdlTexture = nullptr;
    bool drawable = true;
    if (m_batchTexture) {
        sdlTexture = textureFor(m_batchTexture);
        drawable = sdlTexture != nullptr;
    }
    if (sdlTexture) {
        // An opaque texture drawn untinted and at full opacity covers what is under it, so
        // blending would give the same pixels; without it the software renderer copies rows
        // instead of blending every pixel (a full-screen background costs a third as much).
        // SDL takes the mode into the queued draw, so the texture may change it again later.
        auto* handle = static_cast<Handle*>(m_batchTexture->getBackendHandle());
        const bool opaque = handle && handle->opaque && !m_batchTinted;
        SDL_SetTextureBlendMode(sdlTexture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        static int dbg = 0; if (dbg++ < 30) std::fprintf(stderr, "DBG %s opaque=%d tinted=%d\n", m_batchTexture->getKey().c_str(), handle && handle->opaque, (int)m_batchTinted);
    }
    if (drawable) {
        SDL_RenderGeometry(m_renderer, sdlTexture, m_vertices.data(), static_cast<int>(m_vertices.size()),
                           m_indices.data(), static_cast<int>(quadCount * 6));
        ++m_currentCalls;
    }
    m_vertices.clear();
    m_batchOpen = false;
    m_batchTexture = nullptr;
    m_batchTinted = false;
}

SDL_Rect SdlRenderer::getPresentRect() const {
    int outW = 0, outH = 0;
    // The output size is the target's while one is set.
    SDL_Texture* target = SDL_GetRenderTarget(m_renderer);
    if (target) SDL_SetRenderTarget(m_renderer, nullptr);
    SDL_GetRendererOutputSize(m_renderer, &outW, &outH);
    if (target) SDL_SetRenderTarget(m_renderer, target);
    if (outW <= 0 || outH <= 0 || m_frameSize.width <= 0 || m_frameSize.height <= 0) return {0, 0, outW, outH};
    float scale = std::min(static_cast<float>(outW) / m_frameSize.width, static_cast<float>(outH) / m_frameSize.height);
    int w = std::max(1, static_cast<int>(m_frameSize.width * scale + 0.5f));
    int h = std::max(1, static_cast<int>(m_frameSize.height * scale + 0.5f));
    return {(outW - w) / 2, (outH - h) / 2, w, h};
}

void SdlRenderer::endFrame() {
    if (m_inFrame) {
        flush();
        SDL_SetRenderTarget(m_renderer, nullptr);
        if (m_presenting) {
            SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(m_renderer, m_clearColor.r, m_clearColor.g, m_clearColor.b, 255);
            SDL_RenderClear(m_renderer);
            SDL_Rect dest = getPresentRect();
            SDL_RenderCopy(m_renderer, m_frame, nullptr, &dest);
            SDL_RenderPresent(m_renderer);
        } else {
            // Still hand the queued commands to the driver, so that a frame costs what it would
            // cost on screen.
            SDL_RenderFlush(m_renderer);
        }
    }
    m_inFrame = false;
    m_drawCalls = m_currentCalls;
    m_quads = m_currentQuads;
}

std::optional<Image> SdlRenderer::readFrame() const {
    if (!m_frame) return std::nullopt;
    Image image;
    image.width = static_cast<int>(m_frameSize.width);
    image.height = static_cast<int>(m_frameSize.height);
    image.rgba.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
    SDL_Texture* previous = SDL_GetRenderTarget(m_renderer);
    SDL_SetRenderTarget(m_renderer, m_frame);
    int result = SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), image.width * 4);
    SDL_SetRenderTarget(m_renderer, previous);
    if (result != 0) return std::nullopt;
    // The frame is opaque; drivers differ in what they leave in the alpha of a target.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

bool SdlRenderer::saveScreenshot(const std::string& path) const {
    std::optional<Image> image = readFrame();
    return image && encodePng(*image, path);
}

std::string SdlRenderer::getRendererName() const {
    SDL_RendererInfo info{};
    if (!m_renderer || SDL_GetRendererInfo(m_renderer, &info) != 0 || !info.name) return "unknown";
    return info.name;
}

}  // namespace engine
