#pragma once

#include "displays/MultibandCorrDisplay.h"
#include "displays/MultipanoramaDisplay.h"
#include "displays/OscilloscopeDisplay.h"
#include "displays/SpectrumDisplayVorn.h"
#include "displays/VuMeterVorn.h"
#include "editor/ControlsBarVorn.h"
#include "processor/VornAudioProcessor.h"

// A controls bar at its default size with the processor and the displays it steers, wired as
// the editor wires them.
struct ControlsBarRig
{
    // Prepared at the given rate (when one is given) before anything reads it.
    struct PreparedProcessor : VornAudioProcessor
    {
        explicit PreparedProcessor (double sampleRate)
        {
            if (sampleRate > 0.0)
                prepareToPlay (sampleRate, 512);
        }
    };

    explicit ControlsBarRig (double sampleRate = 0.0) : processor (sampleRate) { bar.setBounds (0, 0, 1072, 62); }

    PreparedProcessor processor;
    SpectrumDisplayVorn spectrum { processor };
    VuMeterVorn vuMeter { processor };
    OscilloscopeDisplay oscilloscope { processor };
    MultibandCorrDisplay correlator { processor };
    MultipanoramaDisplay panorama { processor };
    ControlsBarVorn bar { spectrum, processor, vuMeter, oscilloscope, correlator, panorama };
};
