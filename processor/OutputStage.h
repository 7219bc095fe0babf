#pragma once

// The two output paths: a band alone (audition) and the transient-weighted signal.
class OutputStage
{
public:
    void prepare (double sampleRate) noexcept;

    // right is null for a one-channel buffer. band is the requested audition band (-1 none),
    // numBands the band count of this block.
    void process (float* left, float* right, int numSamples, int band, bool listen, int numBands) noexcept;
};
