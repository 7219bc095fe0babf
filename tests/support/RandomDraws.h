#pragma once

#include <juce_core/juce_core.h>

// Predicts where a juce::Random stands after a number of draws.
namespace RandomDraws
{
    // The seed a generator started at `seed` holds after `draws` calls of nextInt().
    inline juce::int64 seedAfterDraws (juce::int64 seed, int draws)
    {
        juce::Random reference (seed);
        for (int i = 0; i < draws; ++i)
            reference.nextInt();
        return reference.getSeed();
    }
}
