#pragma once

// The two output paths that replace the audio while the mouse is held on a display:
// one band alone (audition, a state-variable band-pass per channel) and the input weighted
// by a gain that opens on attacks and closes on steady sound (transient listen).
// Audio thread only, apart from prepare.
class OutputStage
{
public:
    // Derives the envelope coefficients for the rate and clears all state.
    void prepare (double sampleRate) noexcept;

    // right is null for a one-channel buffer. band is the requested audition band (-1 none),
    // numBands the band count of this block. A band in 0 to numBands - 1 is auditioned (and
    // wins over listen); otherwise listen selects the transient-weighted signal, and with
    // neither the samples are left untouched.
    void process (float* left, float* right, int numSamples, int band, bool listen, int numBands) noexcept;

private:
    struct Integrators
    {
        float ic1 = 0.0f, ic2 = 0.0f;
    };

    struct ListenState
    {
        float fastEnv = 0.0f, slowEnv = 0.0f, gain = 0.0f;
    };

    void tuneAudition (int band, int numBands) noexcept;
    float auditionSample (float x, Integrators& state) const noexcept;
    float listenSample (float x, ListenState& state) const noexcept;
    void runAudition (float* left, float* right, int numSamples) noexcept;
    void runListen (float* left, float* right, int numSamples) noexcept;

    float sampleRate = 44100.0f;

    int auditionCurrentBand = -1;
    float auditionG = 0.0f, auditionA1 = 0.0f, auditionA2 = 0.0f, auditionA3 = 0.0f, auditionK = 0.0f;
    Integrators auditionL, auditionR;

    float fastAttackCoef = 0.0f, fastReleaseCoef = 0.0f, slowAttackCoef = 0.0f, slowReleaseCoef = 0.0f;
    ListenState listenL, listenR;
};
