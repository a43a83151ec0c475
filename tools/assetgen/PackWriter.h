#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "Atlas.h"
#include "Audio.h"
#include "Canvas.h"

namespace assetgen {

/// Writes the files of the pack under its root ("Image", "json", "Music") and remembers every
/// file and frame for the manifest and the contact sheet. Safe to call from several threads.
class PackWriter {
public:
    /// A writer for the pack rooted at `root`; creates the three folders.
    explicit PackWriter(std::filesystem::path root);

    /// Writes "Image/<name>" and records it under a contact-sheet section.
    void image(int section, const std::string& name, const Canvas& canvas);
    /// Packs frames into "Image/<plist>" and "Image/<texture>" and records every frame.
    void atlas(int section, const std::string& plist, const std::string& texture,
               const std::vector<AtlasFrame>& frames);
    /// Writes "Music/<file>" as MP3 or, for a ".wav" name, as WAVE.
    void sound(const std::string& file, const Samples& samples);
    /// Copies every ".json" file of a folder into "json/".
    void copyJson(const std::filesystem::path& folder);
    /// Copies finished art over the generated files: every file of `<folder>/Image` and
    /// `<folder>/Music` replaces the pack's file of the same name, and the manifest and contact
    /// sheet then describe the replacement (an atlas's frames are read from its property list).
    void applyOverrides(const std::filesystem::path& folder);
    /// Writes "manifest.txt" and "contact_sheet.png" with the given section titles.
    void finish(const std::vector<std::string>& sectionTitles);
    /// Whether every write so far succeeded.
    [[nodiscard]] bool ok() const;

private:
    struct Thumb {
        int section;
        std::string label;
        Canvas picture;
    };

    void overrideAtlas(const std::filesystem::path& plist);
    void replaceThumb(const std::string& label, const Canvas& picture);

    void fail(const std::string& what);
    void addThumb(int section, const std::string& label, const Canvas& picture);

    std::filesystem::path m_root;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_manifest;
    std::vector<Thumb> m_thumbs;
    bool m_ok = true;
};

}  // namespace assetgen
