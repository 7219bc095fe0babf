/*
 * Loads a VST3 binary, calls its module entry, and takes the first audio-effect class from its
 * factory as an IComponent with its IAudioProcessor. The constructor stops at the first step that
 * fails and leaves processor null, so isReady tells whether the rest may be called. announce and
 * process use processor and component without checking them. The destructor undoes each step that
 * happened, in reverse order: processing and activation only when announce succeeded, then
 * processor, component, factory and the module exit.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <cstring>

// The module's audio component, created straight from its factory and driven through the bare
// VST3 interfaces, as a host does that calls them in an order (or with sizes) that JUCE's own
// hosting never would. Bypasses JUCE's hosting, which always announces its block size first.
class RawVst3Component
{
public:
    explicit RawVst3Component (const juce::String& moduleBinary)
    {
        if (! library.open (moduleBinary))
            return;

        enterModule();

        using GetFactory = Steinberg::IPluginFactory* (PLUGIN_API*) ();
        auto getFactory = reinterpret_cast<GetFactory> (library.getFunction ("GetPluginFactory"));
        factory = getFactory != nullptr ? getFactory() : nullptr;
        if (factory == nullptr)
            return;

        // Stops at the first class in the audio-effect category that creates an IComponent; other
        // classes, such as a controller, are passed over.
        for (Steinberg::int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
        {
            Steinberg::PClassInfo info;
            if (factory->getClassInfo (i, &info) == Steinberg::kResultOk
                && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                factory->createInstance (info.cid, Steinberg::Vst::IComponent_iid, reinterpret_cast<void**> (&component));
        }

        // No host context is passed to initialize.
        if (component == nullptr || component->initialize (nullptr) != Steinberg::kResultOk)
            return;

        // Only bus 0 of each direction is switched on, the single bus that process hands data for
        // (numInputs and numOutputs are 1).
        component->activateBus (Steinberg::Vst::kAudio, Steinberg::Vst::kInput, 0, true);
        component->activateBus (Steinberg::Vst::kAudio, Steinberg::Vst::kOutput, 0, true);
        component->queryInterface (Steinberg::Vst::IAudioProcessor_iid, reinterpret_cast<void**> (&processor));
    }

    ~RawVst3Component()
    {
        if (processor != nullptr)
        {
            if (announced)
            {
                processor->setProcessing (false);
                component->setActive (false);
            }
            // The processor came from queryInterface and holds its own reference, which is
            // released before the component is terminated.
            processor->release();
        }

        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }

        if (factory != nullptr)
            factory->release();

        // A null handle means the library never opened, so enterModule was never called.
        if (library.getNativeHandle() != nullptr)
            leaveModule();
    }

    bool isReady() const { return processor != nullptr; }

    // setupProcessing with this largest block, then activation, as a host does before playing.
    bool announce (int maxSamplesPerBlock, double sampleRate = 48000.0)
    {
        Steinberg::Vst::ProcessSetup setup { Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32,
                                             maxSamplesPerBlock, sampleRate };
        // The && chain stops at the first call that fails. announced is true only when all three
        // return kResultOk, and it decides whether the destructor deactivates.
        announced = processor->setupProcessing (setup) == Steinberg::kResultOk
                 && component->setActive (true) == Steinberg::kResultOk
                 && processor->setProcessing (true) == Steinberg::kResultOk;
        return announced;
    }

    // One process call over the first `numSamples` samples of the two stereo buffers.
    Steinberg::tresult process (juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int numSamples)
    {
        // Channel counts and pointers come straight from the JUCE buffers, and numSamples is
        // passed as given. A block longer than announced, or one sent with nothing announced,
        // reaches the plug-in unchanged.
        Steinberg::Vst::AudioBusBuffers in, out;
        in.numChannels = input.getNumChannels();
        in.channelBuffers32 = const_cast<float**> (input.getArrayOfWritePointers());
        out.numChannels = output.getNumChannels();
        out.channelBuffers32 = const_cast<float**> (output.getArrayOfWritePointers());

        Steinberg::Vst::ProcessData data;
        data.processMode = Steinberg::Vst::kRealtime;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numSamples = numSamples;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &in;
        data.outputs = &out;
        return processor->process (data);
    }

private:
    // The entry and exit calls a VST3 host makes around using a module.
    void enterModule()
    {
       #if JUCE_WINDOWS
        // Windows modules export InitDll, which takes no arguments; elsewhere ModuleEntry gets the
        // native library handle. A missing export is skipped, and the returned bool is ignored.
        if (auto* initDll = reinterpret_cast<bool (*)()> (library.getFunction ("InitDll")))
            initDll();
       #else
        if (auto* moduleEntry = reinterpret_cast<bool (*) (void*)> (library.getFunction ("ModuleEntry")))
            moduleEntry (library.getNativeHandle());
       #endif
    }

    void leaveModule()
    {
       #if JUCE_WINDOWS
        if (auto* exitDll = reinterpret_cast<bool (*)()> (library.getFunction ("ExitDll")))
            exitDll();
       #else
        if (auto* moduleExit = reinterpret_cast<bool (*)()> (library.getFunction ("ModuleExit")))
            moduleExit();
       #endif
    }

    juce::DynamicLibrary library;
    Steinberg::IPluginFactory* factory = nullptr;
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    bool announced = false;
};
