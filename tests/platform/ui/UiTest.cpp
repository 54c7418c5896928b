#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/Random.h"
#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputSystem.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiGridLayout.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiText.h"

namespace {

eng::EngineOptions Headless() {
    eng::EngineOptions o;
    o.headless = true;
    return o;
}

class Ui : public ::testing::Test {
protected:
    eng::Engine engine{Headless()};
    eng::UiSystem& ui = engine.Get<eng::UiSystem>();

    eng::GameObject* MakeCanvas(const std::string& name, int order) {
        auto* c = engine.CreateGameObject(name);
        c->AddComponent<eng::RectTransform>();
        c->AddComponent<eng::Canvas>()->sortingOrder = order;
        return c;
    }
    // An image element centred at `center` (screen units) of `size`, under `parent`.
    eng::GameObject* MakeImage(const std::string& name, eng::GameObject* parent, glm::vec2 center, glm::vec2 size) {
        auto* o = engine.CreateGameObject(name, &parent->transform());
        auto* rt = o->AddComponent<eng::RectTransform>();
        rt->Place({0, 0}, center - size * 0.5f, size);
        o->AddComponent<eng::UiImage>();
        return o;
    }
    static eng::UiRect ScreenRectOf(eng::UiSystem& ui, const eng::GameObject& o) {
        glm::vec2 mn, mx;
        EXPECT_TRUE(ui.ScreenRect(o, mn, mx)) << o.name();
        return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y};
    }
};

TEST_F(Ui, FillAmountIsClampedAndKept) {
    auto* canvas = MakeCanvas("c", 0);
    auto* bar = MakeImage("bar", canvas, {540, 960}, {600, 40})->GetComponent<eng::UiImage>();
    bar->fillMethod = eng::FillMethod::Horizontal;
    struct Case {
        float in, out;
    };
    for (const Case c : {Case{0.25f, 0.25f}, {1.0f, 1.0f}, {1.7f, 1.0f}, {-0.3f, 0.0f}, {NAN, 0.0f}, {0.0f, 0.0f}}) {
        bar->SetFillAmount(c.in);
        EXPECT_EQ(bar->fillAmount(), c.out) << c.in;
    }
}

TEST_F(Ui, LayoutOfAnchorsPivotsAndGrid) {
    auto* canvas = MakeCanvas("c", 0);
    // A panel stretched over the canvas with 20-unit insets, and a list inside it.
    auto* panel = engine.CreateGameObject("panel", &canvas->transform());
    panel->AddComponent<eng::RectTransform>()->Stretch(20, 20, 20, 20);
    const eng::UiRect pr = ScreenRectOf(ui, *panel);
    EXPECT_FLOAT_EQ(pr.x, 20);
    EXPECT_FLOAT_EQ(pr.width, 1040);
    EXPECT_FLOAT_EQ(pr.height, 1880);

    auto* list = engine.CreateGameObject("list", &panel->transform());
    auto* lrt = list->AddComponent<eng::RectTransform>();
    lrt->Stretch();
    auto* grid = list->AddComponent<eng::UiGridLayout>();
    // The daily tasks' rule: cell = (width of the screen object's parent - 40, 300).
    grid->cellSize = {list->transform().parent()->gameObject().GetComponent<eng::RectTransform>()->rect().width - 40,
                      300};
    grid->spacing = {0, 10};
    std::vector<eng::GameObject*> rows;
    for (int i = 0; i < 3; ++i) rows.push_back(MakeImage("row" + std::to_string(i), list, {0, 0}, {10, 10}));
    rows[1]->SetActive(false);  // inactive children take no cell
    EXPECT_EQ(grid->ColumnCount(), 1);
    const eng::UiRect r0 = ScreenRectOf(ui, *rows[0]);
    const eng::UiRect r2 = ScreenRectOf(ui, *rows[2]);
    EXPECT_FLOAT_EQ(r0.width, 1000);
    EXPECT_FLOAT_EQ(r0.height, 300);
    EXPECT_FLOAT_EQ(r0.x, 20);
    EXPECT_FLOAT_EQ(r0.y + r0.height, 1900);       // top of the panel
    EXPECT_FLOAT_EQ(r2.y + r2.height, r0.y - 10);  // the next cell, below the spacing

    // Cells that fit side by side: three of 300 in 1040 with spacing 20 and padding 10.
    grid->cellSize = {300, 100};
    grid->spacing = {20, 0};
    grid->padding.left = 10;
    rows[1]->SetActive(true);
    rows.push_back(MakeImage("row3", list, {0, 0}, {10, 10}));
    EXPECT_EQ(grid->ColumnCount(), 3);
    const eng::UiRect c1 = ScreenRectOf(ui, *rows[1]);
    const eng::UiRect c3 = ScreenRectOf(ui, *rows[3]);
    EXPECT_FLOAT_EQ(c1.x, 20 + 10 + 320);
    EXPECT_FLOAT_EQ(c1.width, 300);
    EXPECT_FLOAT_EQ(c3.x, 30);  // wraps to the second row
    EXPECT_FLOAT_EQ(c3.y + c3.height, 1800);
    grid->constraint = eng::UiGridLayout::Constraint::FixedColumnCount;
    grid->constraintCount = 2;
    EXPECT_FLOAT_EQ(ScreenRectOf(ui, *rows[2]).x, 30);
}

// The rating stars: entering a star sends "ChangeStar" with its grade up the parent chain.
class StarHandler : public eng::Component, public eng::PointerEnterHandler {
public:
    int grade = 0;
    void OnPointerEnter(const eng::PointerEventData&) override { gameObject().SendMessageUpwards("ChangeStar", grade); }
};
class StarChanging : public eng::Component {
public:
    std::vector<int> grades;
    bool ReceiveMessage(std::string_view method, const eng::MessageArg& arg) override {
        if (method != "ChangeStar") return false;
        if (const int* g = std::get_if<int>(&arg)) grades.push_back(*g);
        return true;
    }
};

TEST_F(Ui, PointerEnterSendsAMessageUpTheParentChain) {
    auto* canvas = MakeCanvas("c", 0);
    auto* rating = engine.CreateGameObject("rating", &canvas->transform());
    auto* receiver = rating->AddComponent<StarChanging>();
    auto* row = engine.CreateGameObject("stars", &rating->transform());  // a plain node between
    for (int g = 1; g <= 5; ++g) {
        auto* star = MakeImage("star" + std::to_string(g), row, {140.0f + 160.0f * g, 900}, {150, 150});
        star->AddComponent<StarHandler>()->grade = g;
    }
    // A finger down on star 2, dragged across to star 4 and back to 3.
    ui.PointerDown({460, 900}, eng::UiSystem::kFirstTouch);
    ui.PointerMove({560, 900}, eng::UiSystem::kFirstTouch);  // onto star 3
    ui.PointerMove({780, 900}, eng::UiSystem::kFirstTouch);
    ui.PointerMove({775, 910}, eng::UiSystem::kFirstTouch);  // same star: no new enter
    ui.PointerMove({620, 900}, eng::UiSystem::kFirstTouch);
    ui.PointerUp({620, 900}, eng::UiSystem::kFirstTouch);
    EXPECT_EQ(receiver->grades, (std::vector<int>{2, 3, 4, 3}));

    // The message stops at the first object that handles it and skips inactive ones.
    auto* inner = row->AddComponent<StarChanging>();
    ui.PointerLeave(eng::UiSystem::kFirstTouch);
    ui.PointerMove({300, 900}, eng::UiSystem::kFirstTouch);
    EXPECT_EQ(inner->grades, (std::vector<int>{1}));
    EXPECT_EQ(receiver->grades.size(), 4u);
}

TEST_F(Ui, ButtonRunsListenersOnlyWhenItCanBePressed) {
    auto* canvas = MakeCanvas("c", 0);
    auto* o = MakeImage("ok", canvas, {540, 500}, {300, 120});
    auto* button = o->AddComponent<eng::UiButton>();
    int clicks = 0;
    button->AddListener([&] { ++clicks; });
    struct Case {
        const char* name;
        bool interactable, enabled, active, expected;
    };
    const Case cases[] = {
        {"pressable", true, true, true, true},
        {"not interactable", false, true, true, false},
        {"component disabled", true, false, true, false},
        {"object inactive", true, true, false, false},
    };
    for (const Case& c : cases) {
        button->interactable = c.interactable;
        button->SetEnabled(c.enabled);
        o->SetActive(c.active);
        const int before = clicks;
        EXPECT_EQ(button->Click(), c.expected) << c.name;
        ui.PointerDown({540, 500});
        ui.PointerUp({540, 500});
        EXPECT_EQ(clicks - before, c.expected ? 2 : 0) << c.name;
    }
    button->interactable = true;
    button->SetEnabled(true);
    o->SetActive(true);
    // A touch that goes down on the button and comes up elsewhere is no click, nor the reverse.
    const int before = clicks;
    ui.PointerDown({540, 500});
    EXPECT_TRUE(button->pressed());
    ui.PointerUp({540, 900});
    EXPECT_FALSE(button->pressed());
    ui.PointerDown({540, 900});
    ui.PointerUp({540, 500});
    EXPECT_EQ(clicks, before);
    // A listener that clears the listeners stops those after it; one added waits.
    int later = 0;
    button->RemoveAllListeners();
    button->AddListener([&] {
        ++clicks;
        button->RemoveAllListeners();
        button->AddListener([&] { ++later; });
    });
    button->AddListener([&] { ++later; });
    button->Click();
    EXPECT_EQ(later, 0);
    button->Click();
    EXPECT_EQ(later, 1);
}

class Item : public eng::Cloneable<Item> {
public:
    int clicked = 0;
    void OnClickGo() { ++clicked; }
};

TEST_F(Ui, AClonedButtonCallsItsOwnItem) {
    auto* canvas = MakeCanvas("c", 0);
    auto* templ = engine.CreateGameObject("row", &canvas->transform());
    auto* item = templ->AddComponent<Item>();
    auto* go = MakeImage("go", templ, {100, 100}, {80, 80});
    go->AddComponent<eng::UiButton>()->AddListener(item, &Item::OnClickGo);
    int plain = 0;
    go->GetComponent<eng::UiButton>()->AddListener([&] { ++plain; });
    templ->SetActive(false);

    auto* copy = engine.Instantiate(*templ, &canvas->transform());
    copy->SetActive(true);
    auto* copyButton = copy->transform().GetChild(0)->gameObject().GetComponent<eng::UiButton>();
    EXPECT_EQ(copyButton->listenerCount(), 1u);  // the plain callback stays with the template
    copyButton->Click();
    EXPECT_EQ(copy->GetComponent<Item>()->clicked, 1);
    EXPECT_EQ(item->clicked, 0);
    EXPECT_EQ(plain, 0);
}

TEST_F(Ui, HitTestFindsTheTopmostTarget) {
    auto* game = MakeCanvas("game", 0);
    auto* back = MakeImage("back", game, {540, 960}, {1080, 1920});
    auto* front = MakeImage("front", game, {540, 960}, {400, 400});
    auto* label = engine.CreateGameObject("label", &front->transform());
    label->AddComponent<eng::RectTransform>();
    label->AddComponent<eng::UiText>()->text = "PLAY";  // texts let touches through
    EXPECT_EQ(ui.Raycast({540, 960}), front);
    EXPECT_EQ(ui.Raycast({100, 100}), back);

    // An overlay canvas made earlier but with a higher order draws and hits above.
    auto* overlay = MakeCanvas("overlay", 10);
    auto* popup = MakeImage("popup", overlay, {540, 960}, {200, 200});
    EXPECT_EQ(ui.Raycast({540, 960}), popup);
    std::vector<eng::GameObject*> all;
    ui.RaycastAll({540, 960}, all);
    EXPECT_EQ(all, (std::vector<eng::GameObject*>{popup, front, back}));

    // Not a target, inactive, or a canvas that does not block: the touch goes through.
    popup->GetComponent<eng::UiImage>()->raycastTarget = false;
    EXPECT_EQ(ui.Raycast({540, 960}), front);
    popup->GetComponent<eng::UiImage>()->raycastTarget = true;
    overlay->SetActive(false);
    EXPECT_EQ(ui.Raycast({540, 960}), front);
    overlay->SetActive(true);
    overlay->GetComponent<eng::Canvas>()->blocksRaycasts = false;
    EXPECT_EQ(ui.Raycast({540, 960}), front);
    overlay->GetComponent<eng::Canvas>()->blocksRaycasts = true;
    // Sort orders are read at each use: lowering the overlay's puts it under the game.
    overlay->GetComponent<eng::Canvas>()->sortingOrder = -1;
    EXPECT_EQ(ui.Raycast({540, 960}), front);

    // A wide slot turned a quarter turn about the viewing axis is hit as a tall one.
    auto* slot = MakeImage("slot", game, {200, 1500}, {300, 60});
    auto* srt = slot->GetComponent<eng::RectTransform>();
    srt->pivot = {0.5f, 0.5f};  // turns about its centre
    srt->SetAnchoredPosition({200, 1500});
    slot->transform().SetLocalEulerAngles({0, 0, 90});
    EXPECT_EQ(ui.Raycast({200, 1500 + 140}), slot);
    EXPECT_EQ(ui.Raycast({200 + 140, 1500}), back);
}

// The hit test walks the tree backwards and stops at its first hit; it must give the first
// hit of the built draw list scanned from its end (what RaycastAll lists first) everywhere,
// over nested, overlapping, turned, scaled, hidden and see-through elements on canvases of
// several orders.
TEST_F(Ui, HitTestAgreesWithTheDrawListEverywhere) {
    eng::Random random;
    random.Seed(7);
    std::vector<eng::GameObject*> nodes;
    for (int c = 0; c < 3; ++c) {
        auto* canvas = MakeCanvas("canvas" + std::to_string(c), c == 2 ? -1 : c);
        if (c == 1) canvas->GetComponent<eng::Canvas>()->blocksRaycasts = random.Range(0, 2) == 0;
        nodes.push_back(canvas);
    }
    for (int i = 0; i < 120; ++i) {
        eng::GameObject* parent = nodes[static_cast<size_t>(random.Range(0, static_cast<int>(nodes.size())))];
        const glm::vec2 centre(static_cast<float>(random.Range(0, 1080)), static_cast<float>(random.Range(0, 1920)));
        const glm::vec2 size(static_cast<float>(random.Range(20, 500)), static_cast<float>(random.Range(20, 500)));
        auto* o = MakeImage("n" + std::to_string(i), parent, centre, size);
        o->transform().SetLocalEulerAngles({0, 0, static_cast<float>(random.Range(-30, 30))});
        o->transform().SetLocalScale(glm::vec3(static_cast<float>(random.Range(5, 15)) / 10.0f));
        o->GetComponent<eng::UiImage>()->raycastTarget = random.Range(0, 4) != 0;
        if (random.Range(0, 10) == 0) o->SetActive(false);
        if (random.Range(0, 8) == 0) o->AddComponent<eng::UiText>()->raycastTarget = true;
        nodes.push_back(o);
    }
    std::vector<eng::GameObject*> all;
    int hits = 0;
    for (float x = 5; x < 1080; x += 37)
        for (float y = 5; y < 1920; y += 41) {
            ui.RaycastAll({x, y}, all);
            eng::GameObject* expected = all.empty() ? nullptr : all.front();
            ASSERT_EQ(ui.Raycast({x, y}), expected) << x << "," << y;
            hits += expected != nullptr;
        }
    EXPECT_GT(hits, 100);  // the points do land on elements
}

// The same agreement while the UI changes between taps, as screens come and go: elements
// added, moved, turned, shown and hidden, moved to other parents, destroyed; graphics
// enabled, disabled and made see-through; canvases reordered and made passive.
TEST_F(Ui, HitTestAgreesWithTheDrawListWhileTheUiChanges) {
    eng::Random random;
    random.Seed(26);
    const auto pick = [&](int n) { return random.Range(0, n); };
    std::vector<eng::GameObject*> canvases, nodes;
    for (int c = 0; c < 3; ++c) {
        canvases.push_back(MakeCanvas("canvas" + std::to_string(c), c));
        nodes.push_back(canvases.back());
    }
    const auto addElement = [&] {
        eng::GameObject* parent = nodes[static_cast<size_t>(pick(static_cast<int>(nodes.size())))];
        const glm::vec2 centre(static_cast<float>(pick(1080)), static_cast<float>(pick(1920)));
        const glm::vec2 size(static_cast<float>(random.Range(20, 600)), static_cast<float>(random.Range(20, 600)));
        auto* o = MakeImage("n" + std::to_string(nodes.size()), parent, centre, size);
        if (pick(3) == 0) o->AddComponent<eng::UiText>()->raycastTarget = pick(2) == 0;
        if (pick(6) == 0) o->AddComponent<eng::UiRawImage>()->raycastTarget = pick(2) == 0;
        if (pick(8) == 0) o->GetComponent<eng::UiImage>()->SetEnabled(false);
        nodes.push_back(o);
    };
    for (int i = 0; i < 60; ++i) addElement();

    const auto inSubtree = [](const eng::GameObject* o, const eng::GameObject* root) {
        for (const eng::Transform* t = &o->transform(); t; t = t->parent())
            if (&t->gameObject() == root) return true;
        return false;
    };
    std::vector<eng::GameObject*> all;
    int hits = 0, checks = 0;
    for (int round = 0; round < 40; ++round) {
        for (int change = 0; change < 6; ++change) {
            if (nodes.size() == canvases.size()) addElement();
            eng::GameObject* o = nodes[static_cast<size_t>(3 + pick(static_cast<int>(nodes.size()) - 3))];
            switch (pick(9)) {
                case 0:
                    addElement();
                    break;
                case 1:
                    o->GetComponent<eng::RectTransform>()->SetAnchoredPosition(
                        {static_cast<float>(pick(1080)), static_cast<float>(pick(1920))});
                    break;
                case 2:
                    o->transform().SetLocalEulerAngles({0, 0, static_cast<float>(random.Range(-40, 40))});
                    o->transform().SetLocalScale(glm::vec3(static_cast<float>(random.Range(0, 16)) / 10.0f));
                    break;
                case 3:
                    o->SetActive(!o->activeSelf());
                    break;
                case 4: {
                    auto* image = o->GetComponent<eng::UiImage>();
                    image->raycastTarget = !image->raycastTarget;
                    break;
                }
                case 5: {
                    auto* image = o->GetComponent<eng::UiImage>();
                    image->SetEnabled(!image->enabled());
                    break;
                }
                case 6: {
                    eng::GameObject* parent = nodes[static_cast<size_t>(pick(static_cast<int>(nodes.size())))];
                    if (!inSubtree(parent, o)) o->transform().SetParent(&parent->transform(), pick(2) == 0);
                    break;
                }
                case 7: {
                    auto* canvas = canvases[static_cast<size_t>(pick(3))]->GetComponent<eng::Canvas>();
                    canvas->sortingOrder = random.Range(-2, 3);
                    if (pick(4) == 0) canvas->blocksRaycasts = !canvas->blocksRaycasts;
                    break;
                }
                case 8:
                    if (pick(3) == 0) {
                        // Its branch goes with it: the walks must pass over it until it is freed.
                        engine.Destroy(o);
                        std::erase_if(nodes, [&](eng::GameObject* n) { return n->destroyed(); });
                    }
                    break;
            }
        }
        for (float x = 11; x < 1080; x += 73)
            for (float y = 13; y < 1920; y += 89) {
                ui.RaycastAll({x, y}, all);
                eng::GameObject* expected = all.empty() ? nullptr : all.front();
                ASSERT_EQ(ui.Raycast({x, y}), expected) << "round " << round << " at " << x << "," << y;
                hits += expected != nullptr;
                ++checks;
            }
    }
    // The traffic leaves both answers common: points on elements and points on nothing.
    EXPECT_GT(hits, checks / 10);
    EXPECT_LT(hits, checks - checks / 10);
}

// Component types for the hit test's per-type table: many distinct types (more than the
// table has rows, so rows are shared and replaced), half of them images by inheritance.
template <int N>
class ImageProbe : public eng::UiImage {};
template <int N>
class PlainProbe : public eng::Cloneable<PlainProbe<N>> {};

template <int Base, int... N>
void AddProbes(eng::Engine& engine, eng::GameObject& canvas, std::integer_sequence<int, N...>) {
    const auto add = [&](auto* dummy, int n) {
        using T = std::remove_pointer_t<decltype(dummy)>;
        auto* o = engine.CreateGameObject("probe" + std::to_string(n), &canvas.transform());
        o->AddComponent<eng::RectTransform>()->Place(
            {0, 0}, {static_cast<float>(n % 20) * 54.0f, static_cast<float>(n / 20) * 54.0f}, {40, 40});
        o->AddComponent<T>();
    };
    (add(static_cast<std::conditional_t<(Base + N) % 2 == 0, ImageProbe<Base + N>, PlainProbe<Base + N>>*>(nullptr),
         Base + N),
     ...);
}

// Probes 0 .. 100 * sizeof...(Block) - 1, in order, a block of 100 per fold: clang bounds a
// fold expression's nesting at 256.
template <int... Block>
void AddProbeBlocks(eng::Engine& engine, eng::GameObject& canvas, std::integer_sequence<int, Block...>) {
    (AddProbes<Block * 100>(engine, canvas, std::make_integer_sequence<int, 100>{}), ...);
}

// What kind of element a component is comes from its type (a derived image is an image),
// whatever order the types are met in; the first enabled, live graphic decides.
TEST_F(Ui, HitTestKnowsEachComponentTypeAndTakesTheFirstEnabledGraphic) {
    auto* canvas = MakeCanvas("canvas", 0);
    AddProbeBlocks(engine, *canvas, std::make_integer_sequence<int, 6>{});
    for (int pass = 0; pass < 2; ++pass)  // the second pass meets every type a second time
        for (int n = 0; n < 600; ++n) {
            const glm::vec2 centre(static_cast<float>(n % 20) * 54.0f + 20.0f,
                                   static_cast<float>(n / 20) * 54.0f + 20.0f);
            eng::GameObject* hit = ui.Raycast(centre);
            ASSERT_EQ(hit != nullptr, n % 2 == 0) << n;
            if (hit) {
                EXPECT_EQ(hit->name(), "probe" + std::to_string(n));
            }
        }

    auto* top = MakeCanvas("top", 1);
    auto* o = MakeImage("layered", top, {540, 1800}, {100, 100});  // a raycast image
    auto* second = o->AddComponent<eng::UiImage>();
    second->raycastTarget = false;
    EXPECT_EQ(ui.Raycast({540, 1800}), o);
    o->GetComponent<eng::UiImage>()->SetEnabled(false);  // now the second image decides
    EXPECT_EQ(ui.Raycast({540, 1800}), nullptr);
    second->raycastTarget = true;
    EXPECT_EQ(ui.Raycast({540, 1800}), o);
    engine.Destroy(second);
    EXPECT_EQ(ui.Raycast({540, 1800}), nullptr);
}

// ScreenRect finds an element's rectangle without building the draw list; it must give the
// list's own answer to the bit (the bot taps the centre it reports) for every object:
// nested canvases, plain grouping nodes, hidden and destroyed branches, a disabled canvas,
// and false for objects the list does not hold.
TEST_F(Ui, ScreenRectAgreesWithTheDrawListForEveryObject) {
    eng::Random random;
    random.Seed(11);
    std::vector<eng::GameObject*> nodes;
    for (int c = 0; c < 3; ++c) nodes.push_back(MakeCanvas("canvas" + std::to_string(c), 2 - c));
    nodes.push_back(engine.CreateGameObject("loose"));  // under no canvas
    for (int i = 0; i < 150; ++i) {
        eng::GameObject* parent = nodes[static_cast<size_t>(random.Range(0, static_cast<int>(nodes.size())))];
        const glm::vec2 centre(static_cast<float>(random.Range(0, 1080)), static_cast<float>(random.Range(0, 1920)));
        const glm::vec2 size(static_cast<float>(random.Range(20, 500)), static_cast<float>(random.Range(20, 500)));
        eng::GameObject* o = nullptr;
        const int kind = random.Range(0, 10);
        if (kind == 0) {
            o = engine.CreateGameObject("group" + std::to_string(i), &parent->transform());  // no rect transform
            o->transform().SetLocalPosition({centre.x * 0.1f, centre.y * 0.1f, 0.0f});
        } else if (kind == 1) {
            o = MakeImage("nested" + std::to_string(i), parent, centre, size);
            o->AddComponent<eng::Canvas>()->sortingOrder = random.Range(-2, 3);
        } else {
            o = MakeImage("n" + std::to_string(i), parent, centre, size);
            o->GetComponent<eng::RectTransform>()->pivot = {static_cast<float>(random.Range(0, 11)) / 10.0f,
                                                            static_cast<float>(random.Range(0, 11)) / 10.0f};
        }
        o->transform().SetLocalEulerAngles({0, 0, static_cast<float>(random.Range(-40, 40))});
        o->transform().SetLocalScale(glm::vec3(static_cast<float>(random.Range(5, 15)) / 10.0f));
        if (random.Range(0, 12) == 0) o->SetActive(false);
        nodes.push_back(o);
    }
    engine.Destroy(nodes[40]);
    nodes[1]->GetComponent<eng::Canvas>()->SetEnabled(false);

    std::vector<eng::UiElementView> list;
    ui.BuildDrawList(list);
    int found = 0, absent = 0;
    for (const eng::GameObject* o : nodes) {
        const eng::UiElementView* view = nullptr;
        for (const eng::UiElementView& v : list)
            if (v.object == o) {
                view = &v;
                break;
            }
        glm::vec2 mn(-1.0f), mx(-1.0f);
        const bool has = ui.ScreenRect(*o, mn, mx);
        ASSERT_EQ(has, view != nullptr) << o->name();
        if (!view) {
            ++absent;
            continue;
        }
        ++found;
        glm::vec2 emn(INFINITY), emx(-INFINITY);
        for (const glm::vec2 c : {glm::vec2(view->min.x, view->min.y), glm::vec2(view->max.x, view->min.y),
                                  glm::vec2(view->min.x, view->max.y), glm::vec2(view->max.x, view->max.y)}) {
            const glm::vec2 p(view->localToScreen * glm::vec3(c, 1.0f));
            emn = glm::min(emn, p);
            emx = glm::max(emx, p);
        }
        // Exact: the same products in the same order.
        EXPECT_EQ(mn.x, emn.x) << o->name();
        EXPECT_EQ(mn.y, emn.y) << o->name();
        EXPECT_EQ(mx.x, emx.x) << o->name();
        EXPECT_EQ(mx.y, emx.y) << o->name();
    }
    EXPECT_GT(found, 40);
    EXPECT_GT(absent, 10);
}

// A full-screen touch zone, the way the ball is driven: input queued, dispatched at the
// start of the next frame, Space held as the touch, focus loss releasing it.
class FocusProbe : public eng::Component {
public:
    std::vector<bool> seen;
    void OnApplicationFocus(bool f) override { seen.push_back(f); }
};

TEST_F(Ui, TouchZoneReceivesDownAndUpThroughTheInputSystem) {
    auto* canvas = MakeCanvas("c", 0);
    auto* zone = engine.CreateGameObject("zone", &canvas->transform());
    zone->AddComponent<eng::RectTransform>()->Stretch();
    zone->AddComponent<eng::UiImage>()->color = {0, 0, 0, 0};  // invisible, still a target
    auto* events = zone->AddComponent<eng::UiPointerEvents>();
    std::vector<std::string> log;
    events->onDown = [&](const eng::PointerEventData& e) { log.push_back("down" + std::to_string(e.pointerId)); };
    events->onUp = [&](const eng::PointerEventData& e) { log.push_back("up" + std::to_string(e.pointerId)); };
    auto* probe = engine.CreateGameObject("probe")->AddComponent<FocusProbe>();
    auto& input = engine.Get<eng::InputSystem>();

    input.MouseDown({300, 300});
    EXPECT_TRUE(log.empty());  // queued until the frame
    engine.Frame(1.0f / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"down0"}));
    EXPECT_TRUE(input.anyHeld());
    input.MouseUp({310, 300});
    input.SpaceDown();
    input.SpaceDown();  // key repeat
    engine.Frame(1.0f / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"down0", "up0", "down1"}));
    input.SetFocus(false);  // the window loses the focus with Space held
    engine.Frame(1.0f / 60);
    EXPECT_EQ(log.back(), "up1");
    EXPECT_FALSE(input.anyHeld());
    EXPECT_FALSE(engine.focused());
    EXPECT_EQ(probe->seen, (std::vector<bool>{false}));
    input.SpaceUp();  // its key-up went elsewhere: nothing more
    input.SetFocus(true);
    input.TouchDown(0, {500, 500});
    input.TouchUp(0, {500, 500});
    input.DispatchPending();
    EXPECT_EQ(log, (std::vector<std::string>{"down0", "up0", "down1", "up1", "down16", "up16"}));
    EXPECT_EQ(probe->seen, (std::vector<bool>{false, true}));
}

TEST_F(Ui, OpenUrlIsLoggedHeadless) {
    ui.OpenURL("https://example.org/terms");
    ui.OpenURL("");
    EXPECT_EQ(ui.openedUrls(), (std::vector<std::string>{"https://example.org/terms"}));
    EXPECT_TRUE(engine.log().Contains("OpenURL: https://example.org/terms"));
}

TEST(UiMapping, WindowPixelsToReferenceUnitsThroughTheLetterbox) {
    // A 1000 x 1000 window shows the 1080 x 1920 screen at scale 1000/1920, centred.
    const eng::UiViewport v = eng::UiSystem::ReferenceViewport(1000, 1000);
    EXPECT_EQ(v.height, 1000);
    EXPECT_EQ(v.width, 563);
    EXPECT_EQ(v.x, 218);
    const glm::vec2 topLeft = eng::UiSystem::WindowToReference({218, 0}, 1000, 1000);
    EXPECT_NEAR(topLeft.x, 0, 1e-3);
    EXPECT_NEAR(topLeft.y, 1920, 1e-3);
    const glm::vec2 centre = eng::UiSystem::WindowToReference({500, 500}, 1000, 1000);
    EXPECT_NEAR(centre.x, 540, 1.5);
    EXPECT_NEAR(centre.y, 960, 1e-3);
    EXPECT_EQ(eng::UiSystem::WindowToReference({5, 5}, 0, 0), glm::vec2(0, 0));
}

}  // namespace
