#include "support/EngineFixture.h"
#include "platform/core/Component.h"

namespace {

class Base : public eng::Component {};
class Derived : public Base {};
class Other : public eng::Component {};
class Listener {
public:
    virtual ~Listener() = default;
    virtual int Heard() const = 0;
};
// The interface second, so a cross-cast moves the pointer.
class Both : public Other, public Listener {
public:
    int Heard() const override { return 7; }
};

class ComponentLookupTest : public EngineTest {};

TEST_F(ComponentLookupTest, LookupsGiveWhatDynamicCastGivesForSubclassesAndInterfaces) {
    auto* a = engine.CreateGameObject("a");
    Both* both = a->AddComponent<Both>();
    Derived* derived = a->AddComponent<Derived>();
    auto* b = engine.CreateGameObject("b");
    Base* base = b->AddComponent<Base>();
    // Twice each: the second answer comes from what the first remembered.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(a->GetComponent<Base>(), derived);  // a subclass answers for its base
        EXPECT_EQ(a->GetComponent<Derived>(), derived);
        EXPECT_EQ(a->GetComponent<Other>(), both);
        Listener* l = a->GetComponent<Listener>();
        ASSERT_EQ(l, static_cast<Listener*>(both));
        EXPECT_EQ(l->Heard(), 7);
        EXPECT_EQ(b->GetComponent<Base>(), base);
        EXPECT_EQ(b->GetComponent<Derived>(), nullptr);  // a base is not its subclass
        EXPECT_EQ(b->GetComponent<Listener>(), nullptr);
        EXPECT_EQ(b->GetComponent<eng::Component>(), base);
    }
    std::vector<Base*> all;
    a->GetComponentsInChildren<Base>(all);
    b->GetComponentsInChildren<Base>(all);
    EXPECT_EQ(all, (std::vector<Base*>{derived, base}));
    // A removed component is skipped.
    engine.Destroy(derived);
    EXPECT_EQ(a->GetComponent<Base>(), nullptr);
}

}  // namespace
