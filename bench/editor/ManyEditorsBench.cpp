// Many editors in one host: the built module loaded through JUCE's VST3 hosting, 1, 8 and 32
// instances fed music at real-time pace, each with its editor open in a window of its own, the
// host posting a message every 50 ms. For each count it prints the worst wait of those
// messages, the paints per second of each editor (mean, least and most, from the X server's
// damage reports) and the CPU time of the host's message thread as a share of one core; first
// with the machine's CPUs, then with the whole process pinned to one CPU.
//
// The windows are counted in full only where they do not cover one another, so give the virtual
// display room for 32 windows of 1100 x 620 side by side:
//
//   xvfb-run -a -s "-screen 0 8800x2480x24" build/test/bench/vqs_many_editors_bench \
//       [--seconds 8] [--warmup 0] [--editors 1,8,32] [--cpus all,one] [--module path/to/bundle.vst3]
//
// --module loads another build of the module (say, one kept from before a change), so that two
// builds can be measured one after the other under the same conditions.

#include "common/WindowManagerAtoms.h"
#include "support/host/ManyEditorsHost.h"
#include "support/host/ScopedOneCpu.h"

#include <cstdio>
#include <memory>
#include <string>

namespace
{
    struct Options
    {
        double seconds = 8.0;
        double warmup = 0.0; // the worst comes right after opening
        juce::String editors = "1,8,32";
        juce::String cpus = "all,one";
        juce::File module = Vst3TestHost::moduleFile();
    };

    Options parseOptions (int argc, char** argv)
    {
        Options o;
        for (int i = 1; i + 1 < argc; i += 2)
        {
            const juce::String name (argv[i]), value (argv[i + 1]);
            if (name == "--seconds")      o.seconds = value.getDoubleValue();
            else if (name == "--warmup")  o.warmup = value.getDoubleValue();
            else if (name == "--editors") o.editors = value;
            else if (name == "--cpus")    o.cpus = value;
            else if (name == "--module")  o.module = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        }
        return o;
    }

    // True, after saying so, when a case meant for one CPU does not run on one CPU alone.
    bool failsToRunOnOneCpu (const ScopedOneCpu* pinned, int numEditors)
    {
        const auto why = pinned != nullptr ? pinned->whyNotPinned() : std::string();
        if (why.empty())
            return false;
        std::printf ("%2d editors, one CPU : not measured, the process is not confined to one CPU:\n%s", numEditors, why.c_str());
        return true;
    }

    void runCase (int numEditors, bool oneCpu, const Options& options)
    {
        std::unique_ptr<ScopedOneCpu> pinned;
        if (oneCpu)
            pinned = std::make_unique<ScopedOneCpu>();
        if (failsToRunOnOneCpu (pinned.get(), numEditors))
            return;

        ManyEditorsHost host (numEditors, options.module);
        if (! host.isOpen())
        {
            std::printf ("%2d editors: the module or an editor did not open\n", numEditors);
            return;
        }
        if (options.warmup > 0.0)
            host.run (options.warmup);
        const auto f = host.run (options.seconds);
        if (failsToRunOnOneCpu (pinned.get(), numEditors)) // the threads the host started too
            return;

        std::printf ("%2d editors, %s: worst wait %6.0f ms (%d of %d messages never ran), ", numEditors,
                     oneCpu ? "one CPU " : "all CPUs", f.worstWaitMilliseconds, f.messagesNeverRun, f.messagesPosted);
        if (f.paintsCounted)
            std::printf ("paints/s per editor %5.1f (%.1f to %.1f), ", f.paintsPerSecondMean, f.paintsPerSecondLeast, f.paintsPerSecondMost);
        else
            std::printf ("paints not counted (no damage reports from the X server), ");
        std::printf ("message thread %3.0f %% of a core, %.1f s\n", f.messageThreadCorePercent, f.seconds);
    }
}

int main (int argc, char** argv)
{
    const auto options = parseOptions (argc, argv);
    std::setvbuf (stdout, nullptr, _IOLBF, 0);
    internWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI juce;

    const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (false);
    std::printf ("many editors at 1100 x 620, %.1f s each after %.1f s of warm-up; screen %d x %d\n%s\n",
                 options.seconds, options.warmup, screen.getWidth(), screen.getHeight(), options.module.getFullPathName().toRawUTF8());

    for (const auto& cpus : juce::StringArray::fromTokens (options.cpus, ",", {}))
        for (const auto& count : juce::StringArray::fromTokens (options.editors, ",", {}))
            runCase (count.getIntValue(), cpus == "one", options);
    return 0;
}
