#include "displays/ReadoutGlide.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // Brings the glide into a running programme at what is shown: a reading it followed, then
    // one that fell (with a factor of 0, so nothing moves).
    void enterProgramme (ReadoutGlide& glide, float& shown)
    {
        const float at = shown;
        glide.advance (shown, at, 0.0f);
        glide.advance (shown, at - 1.0f, 0.0f);
    }
}

// A read-out with rest at -119 and a glide factor of 0.1, ticked through a run of readings:
// what it shows after each tick.
TEST (ReadoutGlide, FollowsARiseFromRestAndGlidesOtherwise)
{
    struct Step { float reading, shown; };
    struct Case
    {
        const char* name;
        float start;
        std::vector<Step> steps;
    };

    const Case cases[] = {
        { "from rest it follows the rise, also through repeated readings, until the reading falls",
          -120.0f, { { -120.0f, -120.0f }, { -40.0f, -40.0f }, { -30.0f, -30.0f }, { -30.0f, -30.0f }, { -20.0f, -20.0f },
                     { -21.0f, -20.1f }, { -10.0f, -19.09f } } },
        { "a new display follows a programme that is already running",
          -120.0f, { { -20.0f, -20.0f }, { -22.0f, -20.2f } } },
        { "while the reading is at rest it glides down; then it waits for the reading to catch up",
          -20.0f, { { -120.0f, -30.0f }, { -60.0f, -33.0f }, { -50.0f, -34.7f }, { -34.0f, -34.0f }, { -25.0f, -25.0f } } },
        { "a rise within a programme glides", -20.0f, { { -10.0f, -19.0f }, { -10.0f, -18.1f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ReadoutGlide glide (-119.0f);
        float shown = c.start;
        if (c.start > -119.0f)
            enterProgramme (glide, shown);

        int tick = 0;
        for (const auto& step : c.steps)
        {
            glide.advance (shown, step.reading, 0.1f);
            EXPECT_NEAR (shown, step.shown, 1.0e-4f) << "tick " << ++tick;
        }
    }

    // restart() puts it back to following the next rise.
    ReadoutGlide glide (-119.0f);
    float shown = -20.0f;
    enterProgramme (glide, shown);
    glide.restart();
    shown = -120.0f;
    glide.advance (shown, -15.0f, 0.1f);
    EXPECT_EQ (shown, -15.0f);
}
