#pragma once

// Levels in dBFS; -120 stands for silence or nothing measured yet.
struct LevelReadings
{
    float peakL = -120.0f, peakR = -120.0f;
    float rmsL = -120.0f, rmsR = -120.0f;
    float holdL = -120.0f, holdR = -120.0f;
};

// Loudness in LUFS, the decaying sample peaks ("TP") in dBFS, the range in LU (0 = none).
struct LoudnessReadings
{
    float momentary = -120.0f, shortTerm = -120.0f, integrated = -120.0f;
    float truePeakL = -120.0f, truePeakR = -120.0f;
    float loudnessRange = 0.0f;
};

struct MidSidePoint
{
    float mid = 0.0f;  // (L + R) / 2
    float side = 0.0f; // (L - R) / 2
};
