#pragma once
// What a caller that runs launches in its own process (the session runner) sees of one:
// the engine once its services are installed, and again at the end of a headless run.
namespace eng {
class Engine;
}  // namespace eng

class LaunchObserver {
public:
    virtual ~LaunchObserver() = default;
    // The Java side and the ad network are installed; no scene has loaded yet.
    virtual void Started(eng::Engine& engine) = 0;
    // The headless run has ended and its summary is printed; the engine is still whole.
    virtual void Finished(eng::Engine& engine, int exitCode) = 0;
};
