/*
 * Writes an asset pack to disk and keeps a record of it. image(), atlas(), sound() and copyJson()
 * write files and, on success, add manifest lines; the first two also add thumbnails.
 * applyOverrides() then replaces files, along with their lines and thumbnails, and finish() comes
 * last: it removes unlisted files and writes the manifest and a contact sheet. One mutex guards
 * the manifest, the thumbnails and the success flag, so producers may run on several threads.
 * Errors are printed and remembered for ok() while the work goes on.
 */
#include "PackWriter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <pugixml.hpp>
#include <set>
#include <sstream>

#include "Paint.h"
#include "Text.h"

namespace assetgen {

namespace {

constexpr int kSheetWidth = 2048;
constexpr int kThumbBox = 180;

// Orders names as people read them: "enemy2-1" before "enemy10-1".
bool naturalLess(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) &&
            std::isdigit(static_cast<unsigned char>(b[j]))) {
            std::size_t ei = i;
            std::size_t ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) {
                ++ei;
            }
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) {
                ++ej;
            }
            // Runs of digits compare by value, so leading zeros make no difference: "a01" and "a1"
            // count as equal here.
            const long na = std::stol(a.substr(i, ei - i));
            const long nb = std::stol(b.substr(j, ej - j));
            if (na != nb) {
                return na < nb;
            }
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j]) {
            return a[i] < b[j];
        }
        ++i;
        ++j;
    }
    // One name has run out: the one with less left comes first, so a prefix sorts before its
    // longer forms.
    return a.size() - i < b.size() - j;
}

std::string sizeOf(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// A thumbnail no larger than the box (tall pictures may use twice its height); tiny sprites are
// doubled so that they can be judged at all.
Canvas thumbnail(const Canvas& c) {
    const float w = static_cast<float>(c.width());
    const float h = static_cast<float>(c.height());
    // Never enlarges: 900x600 gives 180 / 900 = 0.2 and a 180x120 thumbnail.
    float scale = std::min(1.0f, static_cast<float>(kThumbBox) / std::max(w, h));
    // Tall pictures are limited by height alone: 100x720 gives 360 / 720 = 0.5, so 50x360.
    if (h >= 2 * w) {
        scale = std::min(1.0f, static_cast<float>(2 * kThumbBox) / h);
    }
    // Tested last so that it overrides both scales above: 20x30 becomes 40x60.
    if (std::max(w, h) < 48) {
        scale = 2;
    }
    if (scale == 1.0f) {
        return c;
    }
    // The lower bound of 1 keeps very thin pictures from vanishing: 4000x10 scales to 180x0.45,
    // which would truncate to a height of 0.
    return c.resized(std::max(1, static_cast<int>(w * scale)),
                     std::max(1, static_cast<int>(h * scale)));
}

}  // namespace

// Creates the folders up front, so the writers can assume they exist. A folder that is already
// there is no error, and a failure is recorded rather than thrown.
PackWriter::PackWriter(std::filesystem::path root) : m_root(std::move(root)) {
    std::error_code ec;
    for (const char* sub : {"Image", "json", "Music"}) {
        std::filesystem::create_directories(m_root / sub, ec);
        if (ec) {
            fail("cannot create " + (m_root / sub).string());
        }
    }
}

// Reports an error and marks the whole run as failed; nothing here sets the flag back. It takes
// the mutex, which is not recursive, so it must not be called with the lock held.
void PackWriter::fail(const std::string& what) {
    std::fprintf(stderr, "assetgen: %s\n", what.c_str());
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_ok = false;
}

bool PackWriter::ok() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_ok;
}

void PackWriter::addThumb(int section, const std::string& label, const Canvas& picture) {
    // Scaling happens before the lock is taken, so threads wait only for the short push.
    Canvas t = thumbnail(picture);
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_thumbs.push_back({section, label, std::move(t)});
}

void PackWriter::image(int section, const std::string& name, const Canvas& canvas) {
    if (canvas.width() == 0 || canvas.height() == 0) {
        fail("nothing is drawn for " + name);
        return;
    }
    const std::filesystem::path path = m_root / "Image" / name;
    if (!canvas.savePng(path.string())) {
        fail("cannot write " + path.string());
        return;
    }
    // addThumb() locks the mutex itself, so it has to come before the lock below.
    addThumb(section, name, canvas);
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_manifest.push_back("file Image/" + name + " " + sizeOf(canvas.width(), canvas.height()));
}

// Packs the frames into one texture and writes it with its plist. Thumbnails and manifest lines
// come only after both writes, so an atlas that fails part way is not listed.
void PackWriter::atlas(int section, const std::string& plist, const std::string& texture,
                       const std::vector<AtlasFrame>& frames) {
    PackedAtlas packed;
    if (!packAtlas(frames, packed)) {
        fail("frames of " + plist + " do not fit into one texture");
        return;
    }
    const std::filesystem::path texturePath = m_root / "Image" / texture;
    if (!packed.texture.savePng(texturePath.string())) {
        fail("cannot write " + texturePath.string());
        return;
    }
    const std::filesystem::path plistPath = m_root / "Image" / plist;
    std::ofstream out(plistPath, std::ios::binary);
    out << atlasPlist(packed, texture);
    // A file that could not be opened also leaves the stream in a failed state, so that case is
    // caught here.
    if (!out) {
        fail("cannot write " + plistPath.string());
        return;
    }
    for (const AtlasFrame& f : frames) {
        addThumb(section, f.name, f.image);
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_manifest.push_back("file Image/" + plist);
    m_manifest.push_back("file Image/" + texture + " " +
                         sizeOf(packed.texture.width(), packed.texture.height()));
    for (const PackedFrame& f : packed.frames) {
        // Each frame gets its own line, tied to the plist by path; overrideAtlas() finds the lines
        // again by that prefix.
        m_manifest.push_back("frame Image/" + plist + " " + f.name + " " +
                             sizeOf(f.width, f.height));
    }
}

void PackWriter::sound(const std::string& file, const Samples& samples) {
    const std::filesystem::path path = m_root / "Music" / file;
    const bool wav = path.extension() == ".wav";
    // The extension chooses the encoder: ".wav" is written as WAV and anything else as MP3.
    if (!(wav ? writeWav(path.string(), samples) : writeMp3(path.string(), samples))) {
        fail("cannot write " + path.string());
        return;
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_manifest.push_back("file Music/" + file);
}

void PackWriter::copyJson(const std::filesystem::path& folder) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".json") {
            files.push_back(entry.path());
        }
    }
    if (ec) {
        fail("cannot read " + folder.string());
        return;
    }
    for (const auto& f : files) {
        std::filesystem::copy_file(f, m_root / "json" / f.filename(),
                                   std::filesystem::copy_options::overwrite_existing, ec);
        // One failed copy marks the run as failed, but the remaining files are still copied.
        if (ec) {
            fail("cannot copy " + f.string());
            continue;
        }
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_manifest.push_back("file json/" + f.filename().string());
    }
}

// Swaps the picture of the first thumbnail with this label and keeps its section, so a replacement
// shows up where the generated picture was.
void PackWriter::replaceThumb(const std::string& label, const Canvas& picture) {
    Canvas t = thumbnail(picture);
    const std::lock_guard<std::mutex> lock(m_mutex);
    for (Thumb& thumb : m_thumbs) {
        if (thumb.label == label) {
            thumb.picture = t;
            return;
        }
    }
    // A file the generator does not make goes into a section of its own at the end.
    m_thumbs.push_back({1000, label, std::move(t)});
}

// Reads a replacement plist and renews the manifest lines and thumbnails of its frames. It takes
// the mutex itself, through replaceThumb() and again at the end, so callers must not hold it.
void PackWriter::overrideAtlas(const std::filesystem::path& plist) {
    pugi::xml_document doc;
    if (!doc.load_file(plist.c_str())) {
        fail("cannot read the replacement atlas " + plist.string());
        return;
    }
    // A plist dictionary is a flat list in which each key is followed by its value, so the value
    // is the key's next sibling. A missing key gives a null node, which pugixml lets callers query
    // as if it were empty; the chained lookups below rely on that.
    auto valueOf = [](pugi::xml_node dict, const char* key) {
        for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
            if (std::string(k.child_value()) == key) {
                return k.next_sibling();
            }
        }
        return pugi::xml_node();
    };
    const pugi::xml_node root = doc.child("plist").child("dict");
    const std::string texture = valueOf(valueOf(root, "metadata"), "textureFileName").child_value();
    const Canvas sheet = Canvas::loadPng((plist.parent_path() / texture).string());
    const std::string rel = "Image/" + plist.filename().string();
    std::vector<std::string> frames;
    for (pugi::xml_node k = valueOf(root, "frames").child("key"); k; k = k.next_sibling("key")) {
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
        // Rectangles of formats 1 to 3 ("frame", "textureRect") and of format 0 (x, y, width,
        // height).
        const pugi::xml_node d = k.next_sibling("dict");
        const char* rect = valueOf(d, "frame") ? valueOf(d, "frame").child_value()
                                               : valueOf(d, "textureRect").child_value();
        // "{{2,3},{40,50}}" yields x 2, y 3, width 40 and height 50. An empty or different string
        // matches fewer than four numbers, and all four values are then read from separate keys.
        if (std::sscanf(rect, "{{%d,%d},{%d,%d}}", &x, &y, &w, &h) != 4) {
            x = valueOf(d, "x").text().as_int();
            y = valueOf(d, "y").text().as_int();
            w = valueOf(d, "width").text().as_int();
            h = valueOf(d, "height").text().as_int();
        }
        frames.push_back("frame " + rel + " " + k.child_value() + " " + sizeOf(w, h));
        replaceThumb(k.child_value(), sheet.cropped(x, y, w, h));
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_manifest.erase(std::remove_if(m_manifest.begin(), m_manifest.end(),
                                    [&](const std::string& line) {
                                        // The trailing space ends the path, so only this atlas's
                                        // frames match and not those of a name that merely begins
                                        // the same way.
                                        return line.rfind("frame " + rel + " ", 0) == 0;
                                    }),
                     m_manifest.end());
    m_manifest.insert(m_manifest.end(), frames.begin(), frames.end());
}

// Copies replacement files over the pack and updates the records to match. It belongs after the
// generating calls, whose output it replaces, and before finish(), which writes the records out.
void PackWriter::applyOverrides(const std::filesystem::path& folder) {
    for (const char* sub : {"Image", "Music"}) {
        std::error_code ec;
        // Both subfolders are optional; a missing one is skipped without an error.
        if (!std::filesystem::is_directory(folder / sub, ec)) {
            continue;
        }
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder / sub, ec)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            const std::string rel = std::string(sub) + "/" + f.filename().string();
            std::filesystem::copy_file(f, m_root / rel,
                                       std::filesystem::copy_options::overwrite_existing, ec);
            if (ec) {
                fail("cannot copy " + f.string());
                continue;
            }
            std::string line = "file " + rel;
            if (f.extension() == ".png") {
                const Canvas picture = Canvas::loadPng(f.string());
                line += " " + sizeOf(picture.width(), picture.height());
                replaceThumb(f.filename().string(), picture);
            }
            {
                // The block ends the lock before overrideAtlas() below, which locks the same
                // mutex.
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_manifest.erase(std::remove_if(m_manifest.begin(), m_manifest.end(),
                                                [&](const std::string& l) {
                                                    // Removes the old line in either form, bare or
                                                    // followed by a picture size, so the file is listed
                                                    // once after the push below.
                                                    return l == "file " + rel ||
                                                           l.rfind("file " + rel + " ", 0) == 0;
                                                }),
                                 m_manifest.end());
                m_manifest.push_back(line);
            }
            if (f.extension() == ".plist") {
                overrideAtlas(m_root / rel);
            }
        }
    }
}

// Takes the section titles by index and holds the lock to the end. For that reason errors set m_ok
// directly: calling fail() from here would lock the mutex a second time.
void PackWriter::finish(const std::vector<std::string>& sectionTitles) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Threads finish in any order; sorting makes both outputs independent of it.
    std::sort(m_manifest.begin(), m_manifest.end());
    // Files left by an earlier run (an override since removed, say) would make the pack differ
    // from its manifest; only the pack's own kinds of file are touched.
    std::set<std::string> listed;
    for (const std::string& line : m_manifest) {
        std::istringstream fields(line);
        std::string kind;
        std::string path;
        fields >> kind >> path;
        if (kind == "file") {
            listed.insert(path);
        }
    }
    for (const char* sub : {"Image", "json", "Music"}) {
        std::error_code ec;
        // Files are collected first and deleted afterwards, so the folder does not change while it
        // is being iterated.
        std::vector<std::filesystem::path> stale;
        for (const auto& entry : std::filesystem::directory_iterator(m_root / sub, ec)) {
            const std::string ext = entry.path().extension().string();
            // Only the three subfolders are searched, so the manifest and the contact sheet in the
            // root are not candidates.
            const bool ours = ext == ".png" || ext == ".plist" || ext == ".json" || ext == ".mp3" ||
                              ext == ".wav";
            if (ours && !listed.count(std::string(sub) + "/" + entry.path().filename().string())) {
                stale.push_back(entry.path());
            }
        }
        for (const auto& f : stale) {
            std::filesystem::remove(f, ec);
        }
    }
    {
        std::ofstream out(m_root / "manifest.txt", std::ios::binary);
        out << "# Every file of the asset pack and every frame of its atlases, one per line:\n"
            << "#   file <path from the pack root> [<width>x<height> for pictures]\n"
            << "#   frame <atlas path> <frame name> <width>x<height>\n";
        for (const std::string& line : m_manifest) {
            out << line << '\n';
        }
        if (!out) {
            m_ok = false;
        }
    }
    // The stable sort keeps names that compare equal in the order they were added. The layout
    // below stores pointers into m_thumbs, so the list must not change after this point.
    std::stable_sort(m_thumbs.begin(), m_thumbs.end(), [](const Thumb& a, const Thumb& b) {
        return a.section != b.section ? a.section < b.section : naturalLess(a.label, b.label);
    });
    // Lay out: a title per section, then the pictures on shelves with their names below.
    struct Placed {
        const Thumb* thumb;
        float x;
        float y;
        float cellWidth;
    };
    std::vector<Placed> placed;
    std::vector<std::pair<int, float>> titles;
    float x = 16;
    float y = 16;
    float shelf = 0;
    // Stands for "no section yet", which makes the first thumbnail open a title; section numbers
    // must therefore not be negative.
    int current = -1;
    const float labelHeight = 18;
    for (const Thumb& t : m_thumbs) {
        if (t.section != current) {
            // Moves past the last shelf of the previous section, plus a gap that the first section
            // does without.
            y += shelf + (current < 0 ? 0.0f : 24.0f);
            titles.push_back({t.section, y});
            y += 36;
            x = 16;
            shelf = 0;
            current = t.section;
        }
        const float labelWidth = static_cast<float>(textWidth(t.label, 11));
        // A cell is as wide as the picture or its label, whichever is wider, plus a 14 pixel gap,
        // so neighbouring labels do not run into each other.
        const float cell = std::max(static_cast<float>(t.picture.width()), labelWidth) + 14;
        // Starts a new shelf when the cell would cross the right margin. Cells of 194 pixels (a
        // 180 pixel picture and the gap) fit ten to a shelf between 16 and 2032.
        if (x + cell > kSheetWidth - 16) {
            x = 16;
            y += shelf + 12;
            shelf = 0;
        }
        placed.push_back({&t, x, y, cell});
        x += cell;
        // The tallest picture on the shelf, with room for its label, sets how far down the next
        // shelf starts.
        shelf = std::max(shelf, static_cast<float>(t.picture.height()) + labelHeight + 4);
    }
    // The layout runs before any drawing because the canvas needs its height first. Without
    // thumbnails it comes to 16 + 0 + 24 = 40.
    const int height = static_cast<int>(y + shelf + 24);
    Canvas sheet(kSheetWidth, height);
    sheet.fill(hex(0x161a22));
    for (const auto& [section, ty] : titles) {
        // Sections past the end of the title list, such as the 1000 given by replaceThumb(), are
        // headed "Other".
        const std::string& text = section < static_cast<int>(sectionTitles.size())
                                      ? sectionTitles[static_cast<std::size_t>(section)]
                                      : "Other";
        drawText(sheet, text, 22, {16, ty + 4}, hex(0xffc23a));
        fillShape(sheet, shapes::rect(16, ty + 30, kSheetWidth - 32, 1.5f), hex(0xffc23a, 0.4f));
    }
    for (const Placed& p : placed) {
        const Canvas& pic = p.thumb->picture;
        // Centres the picture in its cell, leaving out the gap. The position is then cut to whole
        // pixels, so the checkerboard and the picture cover exactly the same area.
        const float px = p.x + (p.cellWidth - 14 - static_cast<float>(pic.width())) / 2;
        // A checkerboard behind each picture shows its transparency.
        const int ix = static_cast<int>(px);
        const int iy = static_cast<int>(p.y);
        for (int yy = 0; yy < pic.height(); ++yy) {
            for (int xx = 0; xx < pic.width(); ++xx) {
                // Squares of 8 pixels: the colour changes whenever either coordinate enters the
                // next square.
                const bool odd = ((xx / 8) + (yy / 8)) % 2 == 1;
                sheet.blend(ix + xx, iy + yy, odd ? hex(0x3a4250) : hex(0x2a303a), 1);
            }
        }
        sheet.draw(pic, static_cast<float>(ix), static_cast<float>(iy));
        const float lx =
            p.x + (p.cellWidth - 14) / 2 - static_cast<float>(textWidth(p.thumb->label, 11)) / 2;
        drawText(sheet, p.thumb->label, 11, {lx, p.y + static_cast<float>(pic.height()) + 5},
                 hex(0xd8e0ea));
    }
    // The sheet is for review only: quick compression is worth more than a smaller file.
    if (!sheet.savePng((m_root / "contact_sheet.png").string(), 2)) {
        m_ok = false;
    }
}

}  // namespace assetgen
