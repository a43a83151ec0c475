#include "WindowControls.h"

#include <cstdio>
#include <string>
#include <vector>

#include "PauseKey.h"
#include "ScreenKeys.h"
#include "SoundSettings.h"
#include "engine/backends/sdl/SdlAudio.h"
#include "engine/backends/sdl/SdlPlatform.h"
#include "engine/platform/FileUtils.h"

namespace wingfire {

std::string settingsFile() {
    return engine::FileUtils::getInstance().getWritablePath() + "settings.json";
}

void setUpWindowControls(engine::SdlPlatform& platform, const CommandLine& line) {
    if (engine::SdlAudio* audio = platform.getAudio()) {
        // Named once, at the start, as a wrong renderer is; the good values are kept.
        std::vector<std::string> complaints;
        const SoundSettings saved = readSoundSettings(settingsFile(), &complaints);
        for (const std::string& complaint : complaints)
            std::fprintf(stderr, "wingfire: %s\n", complaint.c_str());
        audio->setMusicVolume(line.musicVolume.value_or(saved.music));
        audio->setEffectsVolume(line.effectsVolume.value_or(saved.effects));
        audio->setMuted(line.mute || saved.muted);
    }
    const bool plain = !line.autoplay && !line.recordFile && !line.replayFile && !line.control;
    if (plain) {
        // A driven run takes the keys' finger through its own input capture, so that it is
        // recorded; here the platform puts it down itself.
        platform.setSteeringOrigin(&steerablePlane);
        platform.setWheelHook([](float notches) { scrollLevelMap(notches); });
    }
    platform.setKeyHook([&platform, plain](engine::KeyCommand command) {
        if (command == engine::KeyCommand::Pause && plain) pressPauseKey();
        if (command == engine::KeyCommand::Back && plain) pressBackKey();
        if (command != engine::KeyCommand::Mute) return;
        engine::SdlAudio* audio = platform.getAudio();
        if (audio == nullptr) return;
        if (plain) showSoundNotice(audio->isMuted());
        // Only the mute is the key's to save; volumes given for this run stay this run's.
        SoundSettings settings = readSoundSettings(settingsFile());
        settings.muted = audio->isMuted();
        if (!writeSoundSettings(settingsFile(), settings)) {
            std::fprintf(stderr, "wingfire: cannot save the sound settings in %s\n",
                         settingsFile().c_str());
        }
    });
}

}  // namespace wingfire
