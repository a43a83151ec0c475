/*
 * Runs a RecordingAudio through the Audio interface and checks what it derives from the calls and
 * what it keeps of them. Music calls move a state machine whose state, file and loop flag are read
 * back through getters. The calls also land in a log, which getCalls returns whole and
 * takeEffectsStarted reads in slices of the effects started since the previous take. clearCalls
 * and the bound on the log's length must not disturb those slices. The last test covers the
 * process-wide slot behind Audio::setInstance, which it resets to the default at its start and end
 * because the slot outlives a single test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/platform/RecordingAudio.h"

namespace engine {
namespace {

using Call = RecordingAudio::Call;

// One call and what the three music getters must give right after it. In the stopped state the
// file is "" and loop is false, so a stop has to drop both and not just change the state.
struct MusicStep {
    std::function<void(Audio&)> op;
    MusicState state;
    std::string file;
    bool loop;
};

struct MusicCase {
    const char* name;
    std::vector<MusicStep> steps;
};

// The returned lambda captures by copy because it is run after this call has returned, when
// references to file and loop would dangle.
const auto play = [](std::string file, bool loop) {
    return [=](Audio& audio) { audio.playBackgroundMusic(file, loop); };
};
const auto pause = [](Audio& audio) { audio.pauseBackgroundMusic(); };
const auto resume = [](Audio& audio) { audio.resumeBackgroundMusic(); };
const auto stop = [](Audio& audio) { audio.stopBackgroundMusic(); };

TEST(RecordingAudioTest, MusicFollowsItsStateMachine) {
    constexpr auto Stopped = MusicState::Stopped;
    constexpr auto Playing = MusicState::Playing;
    constexpr auto Paused = MusicState::Paused;
    // A step lists the full state even where the call is ignored. In "pause twice, resume once"
    // the second pause leaves Paused as it is, and a single resume reaches Playing, so pauses are
    // not counted.
    const MusicCase cases[] = {
        {"pause and resume",
         {{play("Music/Title.mp3", true), Playing, "Music/Title.mp3", true},
          {pause, Paused, "Music/Title.mp3", true},
          {resume, Playing, "Music/Title.mp3", true}}},
        {"nothing to pause or resume when stopped",
         {{pause, Stopped, "", false}, {resume, Stopped, "", false}}},
        {"resume only from paused",
         {{play("Music/Stage.mp3", false), Playing, "Music/Stage.mp3", false},
          {resume, Playing, "Music/Stage.mp3", false}}},
        {"pause twice, resume once",
         {{play("a.mp3", true), Playing, "a.mp3", true},
          {pause, Paused, "a.mp3", true},
          {pause, Paused, "a.mp3", true},
          {resume, Playing, "a.mp3", true}}},
        {"stop from paused, then resume does nothing",
         {{play("a.mp3", true), Playing, "a.mp3", true},
          {pause, Paused, "a.mp3", true},
          {stop, Stopped, "", false},
          {resume, Stopped, "", false}}},
        {"play over paused music replaces it",
         {{play("Music/Stage.mp3", true), Playing, "Music/Stage.mp3", true},
          {pause, Paused, "Music/Stage.mp3", true},
          {play("Music/GameOver.mp3", false), Playing, "Music/GameOver.mp3", false}}},
    };
    for (const MusicCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case, so that neither the music state nor the log carries over
        // from the case before.
        RecordingAudio audio;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            c.steps[i].op(audio);
            EXPECT_EQ(audio.getMusicState(), c.steps[i].state);
            EXPECT_EQ(audio.getMusicFile(), c.steps[i].file);
            EXPECT_EQ(audio.isMusicLooping(), c.steps[i].loop);
        }
        // Every call is recorded, also those the state machine ignored.
        EXPECT_EQ(audio.getCalls().size(), c.steps.size());
    }
}

TEST(RecordingAudioTest, RecordsEveryCallInOrderWithItsArguments) {
    RecordingAudio audio;
    audio.playBackgroundMusic("Music/Stage.mp3", true);
    // Only the file is given here, so the matching entry below, which also names just the file,
    // holds only if the defaults of playEffect agree with those of Call.
    unsigned first = audio.playEffect("Music/Shoot.mp3");
    unsigned second = audio.playEffect("Music/Boom.mp3", true, 1.5f, -0.5f, 0.25f);
    audio.pauseAllEffects();
    audio.pauseBackgroundMusic();
    audio.resumeAllEffects();
    audio.resumeBackgroundMusic();
    audio.stopAllEffects();
    audio.stopBackgroundMusic();

    // Effect ids are non-zero, and two effects started one after the other get different ids.
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    // Fields left out of an entry keep Call's own defaults, so the comparison also checks that
    // calls without a file or a pitch leave those fields untouched. 1.5, -0.5 and 0.25 are exact
    // in binary, so comparing the floats for equality is sound.
    const std::vector<Call> expected = {
        {.op = "playBackgroundMusic", .file = "Music/Stage.mp3", .loop = true},
        {.op = "playEffect", .file = "Music/Shoot.mp3"},
        {.op = "playEffect",
         .file = "Music/Boom.mp3",
         .loop = true,
         .pitch = 1.5f,
         .pan = -0.5f,
         .gain = 0.25f},
        {.op = "pauseAllEffects"},
        {.op = "pauseBackgroundMusic"},
        {.op = "resumeAllEffects"},
        {.op = "resumeBackgroundMusic"},
        {.op = "stopAllEffects"},
        {.op = "stopBackgroundMusic"},
    };
    EXPECT_EQ(audio.getCalls(), expected);
}

TEST(RecordingAudioTest, EffectsPauseAndResumeTogether) {
    RecordingAudio audio;
    EXPECT_FALSE(audio.areEffectsPaused());
    audio.pauseAllEffects();
    EXPECT_TRUE(audio.areEffectsPaused());
    audio.resumeAllEffects();
    EXPECT_FALSE(audio.areEffectsPaused());
    // Stopping while paused also ends the pause; no resume is needed before the flag is false
    // again.
    audio.pauseAllEffects();
    audio.stopAllEffects();
    EXPECT_FALSE(audio.areEffectsPaused());
}

TEST(RecordingAudioTest, TakesOutOnlyTheEffectsStartedSinceTheLastTake) {
    RecordingAudio audio;
    audio.playEffect("a.mp3");
    audio.playBackgroundMusic("m.mp3", true);
    audio.playEffect("b.mp3");
    // The music call made between the two effects is left out, and the effects keep their order.
    const std::vector<Call> firstTake = {{.op = "playEffect", .file = "a.mp3"},
                                         {.op = "playEffect", .file = "b.mp3"}};
    EXPECT_EQ(audio.takeEffectsStarted(), firstTake);
    EXPECT_TRUE(audio.takeEffectsStarted().empty());

    // An effect played while effects are paused still counts as started, and the pause itself does
    // not show up in the take. The log then holds five calls: a, m, b, the pause and c.
    audio.pauseAllEffects();
    audio.playEffect("c.mp3", false, 2.0f);
    EXPECT_EQ(audio.takeEffectsStarted(),
              (std::vector<Call>{{.op = "playEffect", .file = "c.mp3", .pitch = 2.0f}}));
    // The record of all calls is not shortened by taking.
    EXPECT_EQ(audio.getCalls().size(), 5u);

    // Clearing empties the log under the position of the last take, so the next take must start
    // afresh and still find d.mp3.
    audio.clearCalls();
    audio.playEffect("d.mp3");
    EXPECT_EQ(audio.takeEffectsStarted(),
              (std::vector<Call>{{.op = "playEffect", .file = "d.mp3"}}));
}

// An endless headless run: the log keeps the latest calls and stays small, and a take still
// gives exactly the effects since the last one.
TEST(RecordingAudioTest, TheLogStaysBoundedAndTakesStayExact) {
    RecordingAudio audio;
    std::size_t longest = 0;
    for (int frame = 0; frame < 100000; ++frame) {
        audio.playEffect("shot" + std::to_string(frame) + ".mp3");
        // Every seventh frame adds a second entry, which is recorded although no music plays. Log
        // positions and effect counts therefore drift apart, and a take cannot be right by
        // counting entries alone.
        if (frame % 7 == 0) audio.pauseBackgroundMusic();
        longest = std::max(longest, audio.getCalls().size());
        // True at frames 999, 1999 and so on up to 99999, so a take covers 1000 effects; the first
        // runs from shot0 to shot999.
        if (frame % 1000 == 999) {
            const std::vector<Call> taken = audio.takeEffectsStarted();
            // Fatal on a mismatch, since front and back below are undefined on an empty vector.
            ASSERT_EQ(taken.size(), 1000u) << frame;
            EXPECT_EQ(taken.front().file, "shot" + std::to_string(frame - 999) + ".mp3");
            EXPECT_EQ(taken.back().file, "shot" + std::to_string(frame) + ".mp3");
        }
    }
    // The log may grow past kKeptCalls between trims but stays below twice that, and a trim leaves
    // at least kKeptCalls entries.
    EXPECT_LT(longest, 2 * RecordingAudio::kKeptCalls);
    EXPECT_GE(audio.getCalls().size(), RecordingAudio::kKeptCalls);
    // 99999 is not a multiple of 7, so the last frame adds no pause after its effect.
    EXPECT_EQ(audio.getCalls().back().file, "shot99999.mp3");
}

// Counts its own destruction, to show which instance the process slot owns.
class CountingAudio : public RecordingAudio {
public:
    // The counter is held by reference and must outlive the instance, including the time the
    // instance spends in the slot.
    explicit CountingAudio(int& destroyed) : m_destroyed(destroyed) {}
    CountingAudio(const CountingAudio&) = delete;
    CountingAudio& operator=(const CountingAudio&) = delete;
    ~CountingAudio() override { ++m_destroyed; }

private:
    int& m_destroyed;
};

TEST(AudioInstanceTest, DefaultIsARecorderAndAnInstalledOneReplacesIt) {
    Audio::setInstance(nullptr);
    EXPECT_NE(dynamic_cast<RecordingAudio*>(&Audio::getInstance()), nullptr);
    // Leaves the default recorder in the Playing state, so that a later Stopped can only come from
    // another instance.
    Audio::getInstance().playBackgroundMusic("x.mp3", true);

    int destroyed = 0;
    auto installed = std::make_unique<CountingAudio>(destroyed);
    // Taken before the move, which leaves the unique_ptr null.
    Audio* raw = installed.get();
    Audio::setInstance(std::move(installed));
    EXPECT_EQ(&Audio::getInstance(), raw);
    EXPECT_EQ(Audio::getInstance().getMusicState(), MusicState::Stopped);

    Audio::setInstance(nullptr);
    // The slot owns what it was given and destroys it during this call, exactly once.
    EXPECT_EQ(destroyed, 1);
    // The default comes back (it may well be made where the installed one was freed).
    EXPECT_NE(dynamic_cast<RecordingAudio*>(&Audio::getInstance()), nullptr);
    EXPECT_EQ(Audio::getInstance().getMusicState(), MusicState::Stopped);
}

}  // namespace
}  // namespace engine
