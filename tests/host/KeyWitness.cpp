/*
 * Runs the witness as a child process that writes its events to a temporary log file, and rereads
 * that whole file on every query. open polls the log for the witness's first line, a "ready" line
 * with its window id and screen position. Later "key" lines become keysReceived. linesForgotten
 * counts how many lines from the start are skipped, so forgetKeys only moves that mark forward.
 */
#include "KeyWitness.h"

#include <chrono>
#include <thread>

bool KeyWitness::open (int x, int y, int w, int h)
{
    close();
    // Removing the last run's log keeps its old ready line from ending the wait below.
    log.getFile().deleteFile();
    linesForgotten = 0;
    width = w;
    height = h;
    process = std::make_unique<ChildProgram> (std::vector<std::string> {
        VQS_KEY_WITNESS, log.getFile().getFullPathName().toStdString(),
        std::to_string (x), std::to_string (y), std::to_string (w), std::to_string (h) });

    for (int waited = 0; waited < 5000; waited += 20)
    {
        const auto lines = logLines();
        if (! lines.isEmpty() && lines[0].startsWith ("ready "))
        {
            const auto fields = juce::StringArray::fromTokens (lines[0], " ", "");
            windowId = (unsigned long) fields[1].getLargeIntValue();
            screenX = fields[2].getIntValue();
            screenY = fields[3].getIntValue();
            // Skips the ready line, so keysReceived sees only later lines.
            linesForgotten = 1;
            return true;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    return false;
}

void KeyWitness::close()
{
    process.reset();
    windowId = 0;
}

juce::Array<unsigned long> KeyWitness::keysReceived() const
{
    juce::Array<unsigned long> keys;
    const auto lines = logLines();
    for (int i = linesForgotten; i < lines.size(); ++i)
        if (lines[i].startsWith ("key "))
            keys.add ((unsigned long) lines[i].substring (4).getLargeIntValue());
    return keys;
}

void KeyWitness::forgetKeys()
{
    linesForgotten = logLines().size();
}

juce::StringArray KeyWitness::logLines() const
{
    juce::StringArray lines;
    lines.addLines (log.getFile().loadFileAsString());
    lines.removeEmptyStrings();
    return lines;
}
