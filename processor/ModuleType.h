#pragma once

// What a module slot of the editor shows; stored per slot as a plain int.
namespace ModuleType
{
    enum Value : int
    {
        none = 0,
        vectorscope = 1,
        oscilloscope = 2,
        transient = 3,
        loudness = 4,
        vuMeter = 5,
        spectrum = 6,
        multibandCorrelator = 7,
        panorama = 8
    };

    constexpr int numModules = 8;

    constexpr bool isModule (int value) noexcept { return value >= vectorscope && value <= panorama; }
}
