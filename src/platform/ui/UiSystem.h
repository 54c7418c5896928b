#pragma once
// The UI facility (engine.Get<eng::UiSystem>()): canvases, layout, the draw list the
// renderer walks, hit tests and pointer event dispatch, and opening URLs.
//
// Screen points are in reference units: the reference screen is 1080 x 1920, origin at
// the bottom-left, y up. WindowToReference maps window pixels (origin top-left) through
// the letterboxed viewport that ReferenceViewport gives, which is the one the renderer
// draws the UI into.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Handle.h"
#include "platform/ui/PointerEvents.h"

namespace eng {

class Canvas;
class Engine;
class GameObject;
class RectTransform;
class UiButton;
class UiGridLayout;
class UiImage;
class UiRawImage;
class UiText;

// One active UI object, as drawn. Local points have the element's pivot at the origin.
struct UiElementView {
    GameObject* object = nullptr;
    const RectTransform* rectTransform = nullptr;  // null for a plain grouping node
    const Canvas* canvas = nullptr;
    glm::mat3 localToScreen{1.0f};   // local reference units -> screen reference units
    glm::vec2 min{0.0f}, max{0.0f};  // the element's rectangle in local units
    int depth = 0;                   // 0 for the canvas object itself
    // The enabled graphics and button on the object (null when absent or disabled).
    UiImage* image = nullptr;
    UiRawImage* rawImage = nullptr;
    UiText* text = nullptr;
    UiButton* button = nullptr;

    bool IsRaycastTarget() const;
    bool Contains(const glm::vec2& screenPoint) const;
};

struct UiViewport {
    int x = 0, y = 0, width = 0, height = 0;  // window pixels, origin top-left
    float scale = 1.0f;                       // window pixels per reference unit
};

class UiSystem {
public:
    static constexpr float kReferenceWidth = 1080.0f;
    static constexpr float kReferenceHeight = 1920.0f;
    static glm::vec2 referenceResolution() { return {kReferenceWidth, kReferenceHeight}; }

    // Pointer ids: the mouse, the Space key held as a touch, fingers from kFirstTouch.
    static constexpr int kMousePointer = 0;
    static constexpr int kKeyPointer = 1;
    static constexpr int kFirstTouch = 16;

    explicit UiSystem(Engine& engine);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // Canvases in drawing order.
    const std::vector<Canvas*>& canvases();

    // Applies every active grid layout.
    void UpdateLayout();
    // Every active object under the canvases, back to front (what the renderer draws and,
    // reversed, what hit tests walk). Applies the layout first. Reuses `out`.
    void BuildDrawList(std::vector<UiElementView>& out);

    // The topmost raycast target at the point (null: none), and all of them, topmost first.
    GameObject* Raycast(const glm::vec2& point);
    void RaycastAll(const glm::vec2& point, std::vector<GameObject*>& out);
    // The screen rectangle (axis-aligned bounds) of an object's element; false if it is not
    // an active object under a canvas.
    bool ScreenRect(const GameObject& o, glm::vec2& min, glm::vec2& max);

    // Pointer input, dispatched at once (the input system calls these in its frame phase;
    // tests may call them directly).
    void PointerDown(const glm::vec2& point, int pointerId = kMousePointer);
    void PointerUp(const glm::vec2& point, int pointerId = kMousePointer);
    void PointerMove(const glm::vec2& point, int pointerId = kMousePointer);
    // The pointer left the screen (a finger lifted): exit events, hover cleared.
    void PointerLeave(int pointerId);
    // Releases every held pointer where it is (a cancelled touch: up, and click when
    // still over the pressed object, as a release there would).
    void ReleaseAll();
    bool IsPointerDown(int pointerId) const;
    // The object that received the pointer's down (null when up).
    GameObject* pressedObject(int pointerId) const;

    // Opens a page in the system browser; headless runs only log it.
    void OpenURL(std::string_view url);
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }
    // What hands an address to the desktop (the window sets it while it is open; without
    // one an address is only logged). It returns the failure's text, empty on success.
    using UrlOpener = std::function<std::string(const std::string& url)>;
    void SetUrlOpener(UrlOpener opener) { urlOpener_ = std::move(opener); }

    // --- mapping between the window and the reference screen ---
    static UiViewport ReferenceViewport(int windowWidth, int windowHeight);
    static glm::vec2 WindowToReference(const glm::vec2& windowPixel, int windowWidth, int windowHeight);

    // --- used by Canvas and UiGridLayout ---
    void Register(Canvas& c);
    void Unregister(Canvas& c);
    void Register(UiGridLayout& g);
    void Unregister(UiGridLayout& g);

private:
    struct Pointer {
        int id = 0;
        bool down = false;
        glm::vec2 position{0.0f}, pressPosition{0.0f};
        Handle<GameObject> press;                 // received the down (or the click handler)
        std::vector<Handle<GameObject>> hovered;  // entered chain, target first
    };
    Pointer& PointerState(int id);
    const Pointer* FindPointer(int id) const;
    void UpdateHover(Pointer& p, GameObject* target);
    void SortCanvases();
    void Collect(GameObject& o, const glm::mat3& parentToScreen, glm::vec2 parentSize, glm::vec2 parentPivot,
                 const Canvas& canvas, int depth, std::vector<UiElementView>& out);

    Engine& engine_;
    std::vector<Canvas*> canvases_;
    std::vector<UiGridLayout*> grids_;
    std::deque<Pointer> pointers_;  // stable addresses: handlers may add pointers
    std::vector<UiElementView> scratch_;
    std::vector<GameObject*> chainScratch_;
    std::vector<const GameObject*> pathScratch_;
    std::vector<std::string> openedUrls_;
    UrlOpener urlOpener_;
    uint64_t nextCanvasOrder_ = 1;
    bool canvasesDirty_ = false;
};

}  // namespace eng
