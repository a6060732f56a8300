/*
 * Names sound results and makes output devices, from an installed factory when there is one, else
 * through CreateSystemWaveOut; a mutex guards the factory.
 */
#include "platform/WaveOut.h"

#include <mutex>
#include <utility>

namespace platform {

namespace {
std::mutex g_factoryMutex;
WaveOutFactory g_factory;
}  // namespace

const char* WaveOutResultName(WaveOutResult result)
{
    switch (result) {
    case WaveOutResult::Ok: return "ok";
    case WaveOutResult::NoDevice: return "no sound output device";
    case WaveOutResult::BadFormat: return "sound format not supported by the device";
    case WaveOutResult::NotOpen: return "sound device not open";
    case WaveOutResult::QueueFull: return "sound queue full";
    case WaveOutResult::BadBuffer: return "bad sound buffer";
    }
    // Reached only by a value outside the enumeration, such as a cast integer.
    return "unknown";
}

std::unique_ptr<WaveOut> CreateWaveOut()
{
    // The factory is called on a copy outside the lock, so it may call SetWaveOutFactory or take
    // long without blocking other threads.
    WaveOutFactory factory;
    {
        std::lock_guard lock(g_factoryMutex);
        factory = g_factory;
    }
    return factory ? factory() : CreateSystemWaveOut();
}

void SetWaveOutFactory(WaveOutFactory factory)
{
    std::lock_guard lock(g_factoryMutex);
    g_factory = std::move(factory);
}

}  // namespace platform
