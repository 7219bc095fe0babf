#pragma once

// The motion of a numeric read-out: each tick it glides toward its reading by a fixed factor,
// except when it leaves rest. A read-out that starts at rest (a new display, a reset), or
// whose reading has been at rest (silence, nothing measured yet), follows the reading
// directly while the reading rises, and glides again from the first tick on which the reading
// falls. A measurement that builds up from silence (a loudness window filling, an RMS average
// settling) is then shown as it builds up rather than seconds behind it, while the changes of
// a running programme keep their glide.
class ReadoutGlide
{
public:
    // Readings at or below `restAtOrBelow` count as rest.
    explicit ReadoutGlide (float restAtOrBelow) noexcept : restLimit (restAtOrBelow) {}

    // One tick: moves `shown` toward `reading` by `factor` of the distance, or onto a rising
    // reading when leaving rest.
    void advance (float& shown, float reading, float factor) noexcept;

    // The read-out was put back to rest: its next rising reading is followed directly.
    void restart() noexcept { phase = Phase::awaitingRise; }

private:
    enum class Phase
    {
        gliding,       // a running programme
        awaitingRise,  // at rest, or gliding down while the reading is at rest or below
        followingRise  // shown == the last reading, which has not fallen since it left rest
    };

    float restLimit;
    Phase phase = Phase::awaitingRise;
};
