#include "engine/backends/sdl/SdlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/render/View.h"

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
            std::fprintf(stderr, "wingfire: cannot make a %dx%d frame texture: %s\n", w, h,
                         SDL_GetError());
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
        uploaded = SDL_CreateTexture(m_renderer, kFrameFormat, SDL_TEXTUREACCESS_STATIC,
                                     image.width, image.height);
        std::vector<std::uint8_t> pixels(image.rgba.size());
        if (uploaded &&
            (SDL_ConvertPixels(image.width, image.height, SDL_PIXELFORMAT_RGBA32, image.rgba.data(),
                               image.width * 4, kFrameFormat, pixels.data(),
                               image.width * 4) != 0 ||
             SDL_UpdateTexture(uploaded, nullptr, pixels.data(), image.width * 4) != 0)) {
            SDL_DestroyTexture(uploaded);
            uploaded = nullptr;
        }
    }
    if (!uploaded) {
        // Said once: a texture that does not fit the GPU would otherwise flood the terminal
        // every frame; the sprites that use it simply stay invisible.
        if (!m_reportedUploadFailure) {
            std::fprintf(stderr, "wingfire: cannot upload texture %s (%dx%d): %s\n",
                         texture->getKey().c_str(), image.width, image.height, SDL_GetError());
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
    m_planner.clear();
    // A frame that never ended lets go of its textures.
    for (std::size_t i = 0; i < m_batchCount; ++i) m_batches[i].texture = nullptr;
    m_batchCount = 0;

    View* view = m_view.get();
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
        m_clipsToDesign = view->isLetterboxed();
        if (m_clipsToDesign) {
            const float left = std::round(viewport.origin.x * kx);
            const float top =
                std::round(m_frameSize.height - (viewport.origin.y + viewport.size.height) * ky);
            m_designClip = {static_cast<int>(left), static_cast<int>(top),
                            static_cast<int>(std::round(viewport.size.width * kx)),
                            static_cast<int>(std::round(viewport.size.height * ky))};
        }
    } else {
        m_clipsToDesign = false;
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
    // Setting the target clears the clip, so it is set again for every frame.
    if (m_clipsToDesign) SDL_RenderSetClipRect(m_renderer, &m_designClip);
}

void SdlRenderer::mapVertex(const Vertex& in, SDL_Vertex& out) const {
    out.position.x = m_originX + in.position.x * m_scaleX;
    out.position.y = m_originY + in.position.y * m_scaleY;
    out.color = SDL_Color{in.r, in.g, in.b, in.a};
    out.tex_coord.x = in.texCoord.x;
    out.tex_coord.y = in.texCoord.y;
}

void SdlRenderer::submitQuads(Texture* texture, const Quad* quads, std::size_t count) {
    if (count == 0 || !m_inFrame) return;
    for (std::size_t i = 0; i < count; ++i) {
        const Quad& quad = quads[i];
        SDL_Vertex out[4];
        mapVertex(quad.bl, out[0]);
        mapVertex(quad.br, out[1]);
        mapVertex(quad.tl, out[2]);
        mapVertex(quad.tr, out[3]);
        if (!clipToFrame(out, texture)) continue;
        auto at = [](const SDL_Vertex& v) { return Vec2(v.position.x, v.position.y); };
        const std::size_t index = m_planner.place(
            texture, BatchPlanner::boundsOf(at(out[0]), at(out[1]), at(out[2]), at(out[3])));
        if (index == m_batchCount) {
            if (m_batches.size() == m_batchCount) m_batches.emplace_back();
            Batch& fresh = m_batches[m_batchCount++];
            fresh.texture = texture;
            fresh.tinted = false;
            fresh.vertices.clear();
        }
        Batch& batch = m_batches[index];
        for (const Vertex* v : {&quad.bl, &quad.br, &quad.tl, &quad.tr}) {
            if ((v->r & v->g & v->b & v->a) != 255) batch.tinted = true;
        }
        batch.vertices.insert(batch.vertices.end(), out, out + 4);
    }
    m_currentQuads += count;
}

namespace {

// One axis of an upright quad cut to [lo, hi]: the edges `from` and `to` (in either order) with
// their texture coordinates, `texels` texels across the texture on this axis. Each end that is
// cut lands on a texel boundary one texel beyond the limit (the texture coordinate moved toward
// its edge's own), so that the part drawn is a whole number of texels (the software renderer
// copies such quads as rectangles of whole texels, and would shift and stretch the picture by
// the fraction otherwise) and still holds the texel past the limit that filtering blends in.
void cutAxis(float& from, float& to, float& fromUv, float& toUv, float lo, float hi, int texels) {
    const float span = to - from;
    const float uvSpan = toUv - fromUv;
    if (span == 0 || uvSpan == 0) return;
    const auto n = static_cast<float>(std::max(texels, 1));
    auto cutEnd = [&](float edge, float edgeUv) {
        const float limit = std::clamp(edge, lo, hi);
        if (limit == edge) return std::pair{edge, edgeUv};
        float uv = fromUv + uvSpan * (limit - from) / span;
        // Toward the edge's own texture coordinate: to the next texel boundary, and one more.
        uv = edgeUv < uv ? std::max(edgeUv, std::floor(uv * n) / n - 1 / n)
                         : std::min(edgeUv, std::ceil(uv * n) / n + 1 / n);
        return std::pair{from + span * (uv - fromUv) / uvSpan, uv};
    };
    const auto [newFrom, newFromUv] = cutEnd(from, fromUv);
    const auto [newTo, newToUv] = cutEnd(to, toUv);
    from = newFrom;
    fromUv = newFromUv;
    to = newTo;
    toUv = newToUv;
}

}  // namespace

bool SdlRenderer::clipToFrame(SDL_Vertex* quad, const Texture* texture) const {
    const float width = m_frameSize.width;
    const float height = m_frameSize.height;
    SDL_Vertex& bl = quad[0];
    SDL_Vertex& br = quad[1];
    SDL_Vertex& tl = quad[2];
    SDL_Vertex& tr = quad[3];
    const float minX = std::min({bl.position.x, br.position.x, tl.position.x, tr.position.x});
    const float maxX = std::max({bl.position.x, br.position.x, tl.position.x, tr.position.x});
    const float minY = std::min({bl.position.y, br.position.y, tl.position.y, tr.position.y});
    const float maxY = std::max({bl.position.y, br.position.y, tl.position.y, tr.position.y});
    // A quad wholly outside the frame draws nothing (spent bullets, the scrolling background's
    // upper tile): leaving it out is cheaper than having SDL clip it away.
    if (maxX <= 0 || minX >= width || maxY <= 0 || minY >= height) return false;
    if (minX >= 0 && maxX <= width && minY >= 0 && maxY <= height) return true;

    // An upright rectangle that sticks out (a background tile twice the screen's height) is cut
    // to its visible part with its texture coordinates cut alike, so that SDL copies only the
    // pixels that show; the software renderer's own clipping of such a quad costs about as much
    // as drawing it whole.
    const bool upright = bl.position.x == tl.position.x && br.position.x == tr.position.x &&
                         bl.position.y == br.position.y && tl.position.y == tr.position.y &&
                         bl.tex_coord.x == tl.tex_coord.x && br.tex_coord.x == tr.tex_coord.x &&
                         bl.tex_coord.y == br.tex_coord.y && tl.tex_coord.y == tr.tex_coord.y;
    if (!upright) return true;
    float left = bl.position.x, right = br.position.x, bottom = bl.position.y, top = tl.position.y;
    float leftU = bl.tex_coord.x, rightU = br.tex_coord.x, bottomV = bl.tex_coord.y,
          topV = tl.tex_coord.y;
    cutAxis(left, right, leftU, rightU, 0, width, texture ? texture->getPixelsWide() : 1);
    cutAxis(bottom, top, bottomV, topV, 0, height, texture ? texture->getPixelsHigh() : 1);
    bl.position = {left, bottom};
    br.position = {right, bottom};
    tl.position = {left, top};
    tr.position = {right, top};
    bl.tex_coord = {leftU, bottomV};
    br.tex_coord = {rightU, bottomV};
    tl.tex_coord = {leftU, topV};
    tr.tex_coord = {rightU, topV};
    return true;
}

void SdlRenderer::issue(Batch& batch) {
    if (batch.vertices.empty()) return;
    std::size_t quadCount = batch.vertices.size() / 4;
    // The index pattern is the same for every quad, so it is built once and
    // only grown; SDL takes a prefix of it.
    std::size_t have = m_indices.size() / 6;
    if (have < quadCount) {
        m_indices.resize(quadCount * 6);
        writeQuadIndices(m_indices.data() + have * 6, have, quadCount - have);
    }
    SDL_Texture* sdlTexture = nullptr;
    if (batch.texture) {
        sdlTexture = textureFor(batch.texture.get());
        if (!sdlTexture) return;
        // An opaque texture drawn untinted and at full opacity covers what is under it, so
        // blending would give the same pixels; without it the software renderer copies rows
        // instead of blending every pixel. SDL takes the mode into the queued draw, so the
        // texture may change it again for a later call.
        auto* handle = static_cast<Handle*>(batch.texture->getBackendHandle());
        const bool opaque = handle && handle->opaque && !batch.tinted;
        SDL_SetTextureBlendMode(sdlTexture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    }
    SDL_RenderGeometry(m_renderer, sdlTexture, batch.vertices.data(),
                       static_cast<int>(batch.vertices.size()), m_indices.data(),
                       static_cast<int>(quadCount * 6));
    ++m_currentCalls;
}

Size SdlRenderer::getOutputSize() const {
    int outW = 0, outH = 0;
    // The output size is the target's while one is set.
    SDL_Texture* target = SDL_GetRenderTarget(m_renderer);
    if (target) SDL_SetRenderTarget(m_renderer, nullptr);
    SDL_GetRendererOutputSize(m_renderer, &outW, &outH);
    if (target) SDL_SetRenderTarget(m_renderer, target);
    return {static_cast<float>(outW), static_cast<float>(outH)};
}

PresentRect SdlRenderer::getPresentRect() const {
    const Size output = getOutputSize();
    return fitFrame(m_frameSize, static_cast<int>(output.width), static_cast<int>(output.height));
}

void SdlRenderer::endFrame() {
    if (m_inFrame) {
        for (std::size_t i = 0; i < m_batchCount; ++i) {
            issue(m_batches[i]);
            m_batches[i].texture = nullptr;
        }
        m_batchCount = 0;
        if (m_clipsToDesign) SDL_RenderSetClipRect(m_renderer, nullptr);
        SDL_SetRenderTarget(m_renderer, nullptr);
        if (m_presenting) {
            SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(m_renderer, m_clearColor.r, m_clearColor.g, m_clearColor.b, 255);
            SDL_RenderClear(m_renderer);
            const PresentRect fit = getPresentRect();
            const SDL_Rect dest{fit.x, fit.y, fit.w, fit.h};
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
    image.rgba.resize(static_cast<std::size_t>(image.width) *
                      static_cast<std::size_t>(image.height) * 4);
    SDL_Texture* previous = SDL_GetRenderTarget(m_renderer);
    SDL_SetRenderTarget(m_renderer, m_frame);
    int result = SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGBA32,
                                      image.rgba.data(), image.width * 4);
    SDL_SetRenderTarget(m_renderer, previous);
    if (result != 0) return std::nullopt;
    // The frame is opaque; drivers differ in what they leave in the alpha of a target.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

std::string SdlRenderer::getRendererName() const {
    SDL_RendererInfo info{};
    if (!m_renderer || SDL_GetRendererInfo(m_renderer, &info) != 0 || !info.name) return "unknown";
    return info.name;
}

}  // namespace engine
