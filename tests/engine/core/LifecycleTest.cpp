/*
 * Pins down the order in which the engine calls components and when objects and scenes really come
 * and go. Probe appends "tag.Method" to the global list gCalls, and the tests act on objects,
 * advance the engine with Step and compare the list with the exact sequence expected. Destruction
 * and asynchronous scene work take effect during a Step, so a test must run one before it looks
 * for the result. Since list and engine are global, the fixture resets both before each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

using namespace eng;

namespace {
// Shared by all probes, so its order is the order of calls across objects. Tests clear it between
// phases to compare one phase at a time.
std::vector<std::string> gCalls;

struct Probe : Component {
    std::string tag;
    // Arguments given to AddComponent after the type end up here.
    explicit Probe(std::string t = "p") : tag(std::move(t)) {}
    void Awake() override { gCalls.push_back(tag + ".Awake"); }
    void OnEnable() override { gCalls.push_back(tag + ".OnEnable"); }
    void Start() override { gCalls.push_back(tag + ".Start"); }
    void Update() override { gCalls.push_back(tag + ".Update"); }
    void LateUpdate() override { gCalls.push_back(tag + ".LateUpdate"); }
    void OnDisable() override { gCalls.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { gCalls.push_back(tag + ".OnDestroy"); }
    // One callback serves both directions; the flag decides which word is logged.
    void OnApplicationPause(bool p) override { gCalls.push_back(tag + (p ? ".Pause" : ".Resume")); }
    void OnApplicationQuit() override { gCalls.push_back(tag + ".Quit"); }
};

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        // Comes after Reset, so calls logged while old objects are torn down do not leak into the
        // test.
        gCalls.clear();
    }
    void TearDown() override { Engine::Get().Reset(); }
};
}  // namespace

TEST_F(CoreTest, LifecycleRunsInOrderAndDestructionIsDeferred) {
    auto* go = GameObject::Create("a");
    auto* p = go->AddComponent<Probe>("a");
    // On an active object both calls happen inside AddComponent. Start waits for the first frame.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    gCalls.clear();
    Engine::Get().Step(0.016f);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate"}));
    gCalls.clear();

    // A Ref notices when its target is destroyed, which the raw pointer p cannot do.
    Ref<Probe> ref = p;
    Destroy(go);
    EXPECT_TRUE(ref);  // still there until the frame ends
    EXPECT_TRUE(gCalls.empty());
    Engine::Get().Step(0.016f);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(ref.IsDead());
    // Once scheduled it takes no more frame calls; it goes at the end of the frame.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}));
}

TEST_F(CoreTest, InactiveObjectWakesOnFirstActivationAndGetsNoFrames) {
    auto* parent = GameObject::Create("parent");
    // The parent is off before the child joins it, and the Probe is added last. Added earlier, it
    // would have woken at once, as the child itself is active.
    parent->SetActive(false);
    auto* child = GameObject::Create("child");
    child->transform().SetParent(&parent->transform());
    child->AddComponent<Probe>("c");
    Engine::Get().Step(0.016f);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_FALSE(child->activeInHierarchy());

    // The child's own flag was not touched; turning the parent on is enough to wake it.
    parent->SetActive(true);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    gCalls.clear();
    parent->SetActive(false);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"c.OnDisable"}));
    gCalls.clear();
    // Never woken objects are destroyed without OnDestroy.
    auto* sleeper = GameObject::Create("sleeper");
    // Must come before AddComponent, or the Probe would wake and its destruction would be logged.
    sleeper->SetActive(false);
    sleeper->AddComponent<Probe>("s");
    Destroy(sleeper);
    Engine::Get().Step(0.016f);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(CoreTest, FindByTypeRespectsActivityAndPauseQuitReachEveryone) {
    auto* a = GameObject::Create("a");
    a->AddComponent<Probe>("a");
    auto* b = GameObject::Create("b");
    b->AddComponent<Probe>("b");
    // This Probe has already woken, so its absence below is due to being inactive now, not to
    // never having run.
    b->SetActive(false);
    EXPECT_EQ(FindObjectsOfType<Probe>().size(), 1u);
    EXPECT_EQ(FindObjectsOfType<Probe>(true).size(), 2u);
    // Drops the wake calls and b's OnDisable, leaving only the notifications.
    gCalls.clear();
    Engine::Get().NotifyPause(true);
    Engine::Get().NotifyQuit();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a.Pause", "a.Quit"}));
}

TEST_F(CoreTest, SetParentKeepsWorldPlacementOrLocalValues) {
    auto* p = GameObject::Create("p");
    p->transform().SetLocalPosition({10, 0, 0});
    p->transform().SetLocalScale({2, 2, 1});
    p->transform().SetLocalEulerAngles({0, 0, 90});
    auto* c = GameObject::Create("c");
    c->transform().SetLocalPosition({1, 1, 0});

    // With true the world placement is kept and the local values are recomputed: the child stays
    // at (1, 1) with world scale 1, although the parent is moved, turned and doubled.
    c->transform().SetParent(&p->transform(), true);
    EXPECT_NEAR(c->transform().position().x, 1, 1e-5);
    EXPECT_NEAR(c->transform().position().y, 1, 1e-5);
    EXPECT_NEAR(c->transform().lossyScale().x, 1, 1e-5);

    // Detaching with true makes the local values equal the world ones again: position (1, 1, 0),
    // scale 1, no turn. The next call keeps exactly those numbers as local values.
    c->transform().SetParent(nullptr, true);
    c->transform().SetParent(&p->transform(), false);
    // local (1,1) scaled by 2 and turned by 90 degrees: (-2, 2) from the parent.
    EXPECT_NEAR(c->transform().position().x, 8, 1e-5);
    // The parent stands at (10, 0), so the offset (-2, 2) gives x = 10 - 2 = 8 and y = 0 + 2 = 2.
    EXPECT_NEAR(c->transform().position().y, 2, 1e-5);
    EXPECT_NEAR(c->transform().eulerAngles().z, 90, 1e-3);
    EXPECT_EQ(p->transform().Find("c"), &c->transform());
}

TEST_F(CoreTest, AdditiveLoadArrivesAFrameLaterAndUnloadDestroys) {
    // The callback fills the scene while it loads. What it creates belongs to the new scene, as
    // the check on the scene's name shows.
    SceneManager::Register("Extra", [](Scene&) { GameObject::Create("extra")->AddComponent<Probe>("x"); });
    auto op = SceneManager::LoadSceneAsync("Extra", LoadSceneMode::Additive);
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(Engine::Get().Find("extra"), nullptr);
    bool completed = false;
    // Registered before the load finishes. The callback writes to a local, so it must run within
    // this test.
    op->OnCompleted([&] { completed = true; });
    Engine::Get().Step(0.016f);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(completed);
    ASSERT_NE(Engine::Get().Find("extra"), nullptr);
    EXPECT_EQ(Engine::Get().Find("extra")->scene()->name(), "Extra");

    auto un = SceneManager::UnloadSceneAsync("Extra");
    ASSERT_TRUE(un);
    Engine::Get().Step(0.016f);
    EXPECT_TRUE(un->isDone());
    EXPECT_EQ(Engine::Get().Find("extra"), nullptr);
    EXPECT_EQ(SceneManager::GetSceneByName("Extra"), nullptr);
    // A name that was not registered gives null instead of an operation.
    EXPECT_EQ(SceneManager::LoadSceneAsync("Nope"), nullptr);
}

TEST_F(CoreTest, SurvivorsOutliveSingleSceneLoads) {
    SceneManager::Register("A", [](Scene&) { GameObject::Create("inA"); });
    SceneManager::Register("B", [](Scene&) { GameObject::Create("inB"); });
    SceneManager::LoadScene("A");
    auto* keep = GameObject::Create("keep");
    // Marks the object so that the next single load leaves it alone.
    DontDestroyOnLoad(keep);
    // Loads by index instead of by name; this replaces scene A.
    SceneManager::LoadScene(SceneManager::BuildIndexOf("B"));
    Engine::Get().Step(0.016f);
    EXPECT_EQ(Engine::Get().Find("inA"), nullptr);
    EXPECT_NE(Engine::Get().Find("inB"), nullptr);
    EXPECT_NE(Engine::Get().Find("keep"), nullptr);
}

// Every scene answers the one context the game handed over: a survivor, a scene loaded
// afterwards, across a reset, and none once it is taken back.
TEST_F(CoreTest, EverySceneAnswersTheContextUntilItIsTakenBack) {
    struct Session : SceneContext {};
    // Only its address is handed over, so it must outlive the time it is set as the context.
    Session session;
    SceneManager::SetContext(&session);
    SceneManager::Register("A", [](Scene&) { GameObject::Create("inA"); });
    auto* keep = GameObject::Create("keep");
    DontDestroyOnLoad(keep);
    SceneManager::LoadScene("A");
    EXPECT_EQ(keep->scene()->context(), &session);
    EXPECT_EQ(Engine::Get().Find("inA")->scene()->context(), &session);
    // Reset removes objects but leaves the context in place.
    Engine::Get().Reset();
    EXPECT_EQ(GameObject::Create("later")->scene()->context(), &session);
    // Has to happen before the test returns: the fixture's Reset would not clear the pointer, and
    // session is gone after that.
    SceneManager::SetContext(nullptr);
    EXPECT_EQ(GameObject::Create("after")->scene()->context(), nullptr);
}

TEST_F(CoreTest, TeardownKeepsSurvivorsInOrderAndParentsSeeAnEmptySubtree) {
    auto* parent = GameObject::Create("parent");
    std::vector<GameObject*> kids;
    for (int i = 0; i < 6; ++i) {
        kids.push_back(GameObject::Create("k" + std::to_string(i)));
        kids.back()->transform().SetParent(&parent->transform(), false);
    }
    // Takes out one child near the front and one near the end, so closing the gaps must not
    // reorder the others.
    Destroy(kids[1]);
    Destroy(kids[4]);
    auto* other = GameObject::Create("other");
    other->AddComponent<Probe>("o");
    // Destroys the component alone; the object "other" stays and is counted below.
    Destroy(other->GetComponent<Probe>());
    Engine::Get().Step(0.016f);
    std::vector<std::string> left;
    for (Transform* t : parent->transform().children()) left.push_back(t->gameObject()->name());
    EXPECT_EQ(left, (std::vector<std::string>{"k0", "k2", "k3", "k5"}));
    EXPECT_EQ(other->GetComponent<Probe>(), nullptr);
    // Eight were created (parent, six kids, other) and two destroyed.
    EXPECT_EQ(Engine::Get().objectCount(), 6u);  // parent, four kids, other

    // A parent's OnDestroy sees its children gone, and its own parent keeps the rest.
    struct Counter : Component {
        int* seen;
        explicit Counter(int* s) : seen(s) {}
        void OnDestroy() override { *seen = transform().childCount(); }
    };
    // Starts at -1, so a 0 afterwards can only come from OnDestroy.
    int seen = -1;
    // The vector was not shortened, so index 2 is still "k2". Entries 1 and 4 point at destroyed
    // objects and must not be used.
    kids[2]->AddComponent<Counter>(&seen);
    GameObject::Create("grandchild")->transform().SetParent(&kids[2]->transform(), false);
    Destroy(kids[2]);
    Engine::Get().Step(0.016f);
    EXPECT_EQ(seen, 0);
    // k0, k3 and k5 remain.
    EXPECT_EQ(parent->transform().childCount(), 3);
    EXPECT_EQ(Engine::Get().Find("grandchild"), nullptr);
}

TEST_F(CoreTest, ALongChainGoesTipFirst) {
    GameObject* root = GameObject::Create("root");
    GameObject* tip = root;
    // Each new object hangs below the previous one, giving a single branch of 3001 objects
    // including the root.
    for (int i = 0; i < 3000; ++i) {
        GameObject* g = GameObject::Create("link");
        g->transform().SetParent(&tip->transform(), false);
        tip = g;
    }
    tip->AddComponent<Probe>("tip");
    root->AddComponent<Probe>("root");
    // Removes the wake calls of both probes, so only the teardown is compared.
    gCalls.clear();
    Destroy(root);
    Engine::Get().Step(0.016f);
    EXPECT_EQ(Engine::Get().objectCount(), 0u);
    // Children go before their parents even at this depth, and each object finishes OnDisable and
    // OnDestroy before the next begins.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"tip.OnDisable", "tip.OnDestroy", "root.OnDisable", "root.OnDestroy"}));
}
