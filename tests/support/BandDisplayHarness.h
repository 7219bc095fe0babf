#pragma once

#include "processor/DspMath.h"
#include "processor/VornAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>
#include <cmath>

// Helpers for the band displays: a display on its own processor, exact band values published as
// the band analysis would, and where a band lands on the log-frequency axis.
namespace BandDisplayHarness
{
    using BandValues = std::array<float, 62>;

    inline BandValues filled (float v) { BandValues a; a.fill (v); return a; }

    // Publishes levels (side levels silent), correlations and balances as the band analysis would.
    inline void publish (VornAudioProcessor& p, const BandValues& levels, const BandValues& correlations, const BandValues& balances)
    {
        const auto silent = filled (-120.0f);
        p.getBandExchange().publishLevels (levels.data(), silent.data(), 62);
        p.getBandExchange().publishStereo (correlations.data(), balances.data());
    }

    // x of a band's centre on the displays' log-frequency axis, which runs from 20 Hz at plotX to
    // 20 kHz at plotX + plotW.
    inline double bandCentreX (const VornAudioProcessor& p, int band, double plotX, double plotW)
    {
        const double hz = DspMath::clampTo (p.getBandCentres()[band], 20.0f, 20000.0f);
        return plotX + plotW * (std::log10 (hz) - std::log10 (20.0)) / 3.0;
    }

    // A band display on a processor of its own, laid out at 400 x 300.
    template <typename Display>
    struct DisplayOnProcessor
    {
        VornAudioProcessor processor;
        Display display { processor };

        DisplayOnProcessor() { display.setBounds (0, 0, 400, 300); }
    };

    inline int brightness (juce::Colour c) { return std::max ({ (int) c.getRed(), (int) c.getGreen(), (int) c.getBlue() }); }

}
