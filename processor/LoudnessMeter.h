#pragma once

#include "Biquad.h"

#include <algorithm>
#include <array>
#include <vector>

// Loudness after ITU-R BS.1770: K-weighting, momentary (400 ms) and short-term (3 s)
// loudness on 128-sample blocks, gated integrated loudness and loudness range.
//
// The windows keep running sums in double precision: a float sum that has added and
// subtracted minutes of loud blocks no longer returns to the level of a quiet signal.
// While a window is still filling after a reset its reading rises from -120; such
// readings are shown but never entered into a histogram.
class LoudnessMeter
{
public:
    static constexpr int loudnessBlockSize = 128;

    static constexpr int histogramBins = 750;

    // Counts of loudness values per 0.1 LU bin from -70 to +5 LUFS.
    using Histogram = std::array<float, histogramBins>;

    // Prepared for 44.1 kHz, so that samples arriving before prepare() meet valid windows.
    LoudnessMeter();

    // Designs the K-weighting for the rate (in double precision above 384 kHz, where single
    // precision bends its low end), sizes the windows to 400 ms and 3 s of blocks
    // (this allocates: at 768 kHz 2400 and 18000 blocks, 80 kB of block powers), sets the
    // hop lengths, restarts the 128-sample block, then reset().
    void prepare (double sampleRate);

    // Clears windows, histograms, K-weighting states and results; keeps the design and
    // the position within the current 128-sample block.
    void reset() noexcept;

    // Returns true when this sample closed a 128-sample block (new readings available).
    bool processSample (float l, float r) noexcept
    {
        float yL, yR;
        if (kWeightingInDouble)
        {
            yL = (float) kHighPassDoubleL.processSample (kShelfDoubleL.processSample ((double) l));
            yR = (float) kHighPassDoubleR.processSample (kShelfDoubleR.processSample ((double) r));
        }
        else
        {
            yL = kHighPassL.processSample (kShelfL.processSample (l));
            yR = kHighPassR.processSample (kShelfR.processSample (r));
        }
        kSumL += yL * yL;
        kSumR += yR * yR;

        if (++loudnessBlockCounter < loudnessBlockSize)
            return false;

        loudnessBlockCounter = 0;
        closeBlock();
        return true;
    }

    float getMomentary() const noexcept { return momentary; }
    float getShortTerm() const noexcept { return shortTerm; }
    float getIntegrated() const noexcept { return integratedLufs; }
    float getLoudnessRange() const noexcept { return loudnessRangeLu; }

    int getMomentaryLength() const noexcept { return momentaryWindow.length(); }
    int getShortTermLength() const noexcept { return shortTermWindow.length(); }
    int getMomentaryHop() const noexcept { return momentaryHop; }
    int getShortTermHop() const noexcept { return shortTermHop; }

    // Values below -70 are dropped, values above the top bin count in it.
    static void addToHistogram (Histogram& histogram, float value) noexcept;

    // Power mean of the bins whose centre lies at or above the gate, in LUFS; -120 if none.
    static float gatedLoudness (const Histogram& histogram, float gate) noexcept;

    // Centre of the first bin (at or above the gate) where the running count reaches the
    // fraction of all counts at or above the gate; -70 if there are none. The fraction is a
    // double so that 0.1 means exactly one count in ten: a float 0.1 widens to a value just
    // above it, and the bin that holds exactly a tenth of the counts would be passed over.
    static float histogramPercentile (const Histogram& histogram, float gate, double fraction) noexcept;

    // The loudness range of a short-term histogram: the spread from the 10th to the 95th
    // percentile of the values within 20 LU of their gated loudness; 0 for an empty one.
    static float loudnessRangeOf (const Histogram& histogram) noexcept;

    static float binCentre (int bin) noexcept { return ((float) bin + 0.5f) * 0.1f - 70.0f; }

private:
    // A ring of block powers with their running sum; the mean always divides by the
    // full length, so it rises while the ring fills.
    struct PowerWindow
    {
        std::vector<float> ring = std::vector<float> (1, 0.0f);
        int pos = 0;
        int filled = 0; // blocks entered since the last clear, up to length()
        double sum = 0.0;

        int length() const noexcept { return (int) ring.size(); }

        void resize (int blocks)
        {
            ring.assign ((size_t) blocks, 0.0f);
            clear();
        }

        double push (float power) noexcept
        {
            sum -= (double) ring[(size_t) pos];
            ring[(size_t) pos] = power;
            sum += (double) power;
            pos = (pos + 1) % length();
            if (filled < length())
                ++filled;
            return sum / (double) length();
        }

        bool isFull() const noexcept { return filled >= length(); }

        void clear() noexcept
        {
            std::fill (ring.begin(), ring.end(), 0.0f);
            pos = filled = 0;
            sum = 0.0;
        }
    };

    void closeBlock() noexcept;
    void computeIntegrated() noexcept;
    void computeLoudnessRange() noexcept;
    static float meanToLoudness (double meanPower) noexcept;

    // The K-weighting in single and in double precision, of one design; prepare() picks
    // which of the two runs, by the rate.
    Biquad kShelfL, kShelfR, kHighPassL, kHighPassR;
    DoubleBiquad kShelfDoubleL, kShelfDoubleR, kHighPassDoubleL, kHighPassDoubleR;
    bool kWeightingInDouble = false;
    float kSumL = 0.0f, kSumR = 0.0f;
    int loudnessBlockCounter = 0;

    PowerWindow momentaryWindow, shortTermWindow;
    Histogram momentaryHistogram {};
    Histogram shortTermHistogram {};
    int momentaryHop = 1, momentaryHopCount = 0;
    int shortTermHop = 1, shortTermHopCount = 0;

    float momentary = -120.0f, shortTerm = -120.0f;
    float integratedLufs = -120.0f, loudnessRangeLu = 0.0f;
};
