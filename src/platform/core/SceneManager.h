#pragma once
// Scenes are built by code (the authored scene content): a registered builder creates
// the scene's objects. LoadScene takes effect at the next frame boundary: every object
// not kept across loads is destroyed, then the builder runs. A fade delays the load by
// fadeOut seconds (unscaled) and exposes fadeAlpha() for the renderer.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Engine;

class SceneManager {
public:
    using Builder = std::function<void(Engine&)>;
    explicit SceneManager(Engine& e) : engine_(&e) {}

    void Register(std::string name, Builder builder);
    bool Has(std::string_view name) const { return builders_.count(std::string(name)) != 0; }
    void LoadScene(std::string_view name, float fadeSeconds = 0.0f);
    // Builds a scene at once (start-up, tests).
    void LoadSceneNow(std::string_view name);
    const std::string& activeScene() const { return active_; }
    int loadCount() const { return loads_; }
    bool loadPending() const { return !pending_.empty(); }
    float fadeAlpha() const;  // 0 = clear, 1 = black
    // Called after every load (listeners registered by process-long objects).
    void AddLoadedListener(std::function<void(const std::string&)> fn) { listeners_.push_back(std::move(fn)); }
    // Called at every load after the kept pools took their clones back and before the old
    // scene is destroyed (process-long objects that keep parts of a scene for the next one).
    void AddUnloadListener(std::function<void()> fn) { unloadListeners_.push_back(std::move(fn)); }

    // Engine loop: performs a pending load whose fade has run out.
    void Update(float unscaledDt);

private:
    Engine* engine_;
    std::map<std::string, Builder, std::less<>> builders_;
    std::vector<std::function<void(const std::string&)>> listeners_;
    std::vector<std::function<void()>> unloadListeners_;
    std::string active_, pending_;
    float fadeTotal_ = 0, fadeLeft_ = 0, fadeInLeft_ = 0;
    int loads_ = 0;
};

}  // namespace eng
