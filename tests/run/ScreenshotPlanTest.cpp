#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenshotPlan.h"
#include "engine/backends/headless/HeadlessPlatform.h"

namespace wingfire {
namespace {

// A headless platform that pretends to draw and notes the files it is asked to write; a file
// named "bad" cannot be written.
class NotingPlatform : public engine::HeadlessPlatform {
public:
    NotingPlatform() : HeadlessPlatform(engine::Size(64, 96)) {}
    [[nodiscard]] bool canSaveScreenshots() const override { return true; }
    bool saveScreenshot(const std::string& file) const override {
        asked.push_back(file);
        return file != "bad";
    }
    mutable std::vector<std::string> asked;
};

TEST(ScreenshotPlan, EachShotIsTakenOnceAfterItsFrameAndTheMissedOnesFail) {
    NotingPlatform platform;
    ScreenshotPlan plan({{2, "a"}, {2, "b"}, {3, "bad"}, {9, "late"}});
    EXPECT_FALSE(plan.wantsFrame(1));
    EXPECT_TRUE(plan.wantsFrame(2));
    EXPECT_TRUE(plan.afterFrame(1, platform));
    EXPECT_TRUE(platform.asked.empty());
    EXPECT_TRUE(plan.afterFrame(2, platform));
    EXPECT_TRUE(plan.afterFrame(2, platform));  // frame 2 again: nothing taken twice
    EXPECT_FALSE(plan.afterFrame(3, platform));
    EXPECT_EQ(platform.asked, (std::vector<std::string>{"a", "b", "bad"}));
    // "bad" was tried; only "late" never came.
    EXPECT_FALSE(plan.reportMissed());
    EXPECT_TRUE(plan.afterFrame(9, platform));
    EXPECT_TRUE(plan.reportMissed());
}

}  // namespace
}  // namespace wingfire
