/*
 * Keeps scene builders by name and switches between scenes. LoadScene only notes the request;
 * Update counts the fade down and then calls LoadSceneNow, which tears the old scene down, builds
 * the new one and tells the listeners.
 */
#include "platform/core/SceneManager.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/PoolManager.h"

namespace eng {

void SceneManager::Register(std::string name, Builder builder) { builders_[std::move(name)] = std::move(builder); }

void SceneManager::LoadScene(std::string_view name, float fadeSeconds) {
    if (!Has(name)) {
        engine_->log().Error("LoadScene: no scene named '" + std::string(name) + "'");
        return;
    }
    // A second request before the load replaces the first and restarts the fade.
    pending_ = std::string(name);
    fadeTotal_ = std::max(0.0f, fadeSeconds);
    fadeLeft_ = fadeTotal_;
}

void SceneManager::LoadSceneNow(std::string_view name) {
    auto it = builders_.find(name);
    if (it == builders_.end()) {
        engine_->log().Error("LoadScene: no scene named '" + std::string(name) + "'");
        return;
    }
    // Cleared before any callback runs, so a LoadScene made by a listener or builder stays pending
    // for a later Update.
    pending_.clear();
    engine_->pools().TakeBackKeptClones();  // before the walk that would destroy them
    for (size_t i = 0; i < unloadListeners_.size(); ++i) unloadListeners_[i]();
    engine_->DestroyAllExceptKept();
    active_ = std::string(name);
    ++loads_;
    const Builder builder = it->second;  // a builder may register scenes
    builder(*engine_);
    for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i](active_);
    engine_->log().Flush();  // the log is complete up to every scene load
}

void SceneManager::Update(float unscaledDt) {
    if (fadeInLeft_ > 0) fadeInLeft_ = std::max(0.0f, fadeInLeft_ - unscaledDt);
    if (pending_.empty()) return;
    if (fadeLeft_ > 0) {
        fadeLeft_ -= unscaledDt;
        if (fadeLeft_ > 0) return;
    }
    // A copy is needed because LoadSceneNow clears pending_ while still using the name.
    const std::string name = pending_;
    LoadSceneNow(name);
    fadeInLeft_ = fadeTotal_;
}

float SceneManager::fadeAlpha() const {
    // With a fade of 2 seconds and 1.5 left, alpha is 1 - 0.75 = 0.25.
    if (!pending_.empty() && fadeTotal_ > 0) return std::clamp(1.0f - fadeLeft_ / fadeTotal_, 0.0f, 1.0f);
    if (fadeInLeft_ > 0 && fadeTotal_ > 0) return std::clamp(fadeInLeft_ / fadeTotal_, 0.0f, 1.0f);
    return 0.0f;
}

}  // namespace eng
