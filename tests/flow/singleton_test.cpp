// The single-instance accessor and the explosion event.
#include <gtest/gtest.h>

#include "flow/GameEvents.h"
#include "platform/core/clone.h"
#include "platform/core/content.h"
#include "platform/core/registry.h"
#include "support/engine_fixture.h"

namespace {

using platform::GameObject;

// This manager is placed in the test scenes, so the accessor has one to find.
class SceneManagerStub : public Singleton<SceneManagerStub> {};
// Registration lets the scene JSON name the class as a component type.
REGISTER_COMPONENT(SceneManagerStub);

// No scene here contains this one, so asking for it makes the accessor create it.
class MadeManager : public Singleton<MadeManager> {};
REGISTER_COMPONENT(MadeManager);

// Asks for the manager in its Awake, as the game controller asks for the canvas.
class ManagerAsker : public platform::Component {
public:
    void Awake() override { found = platform::Ref<SceneManagerStub>(SceneManagerStub::Ins()); }
    platform::Ref<SceneManagerStub> found;
};
REGISTER_COMPONENT(ManagerAsker);

class SingletonAccess : public test::EngineTest {
protected:
    // The type name is pasted into the JSON as it stands and must be a registered component. A
    // failed ASSERT leaves only this helper and not the calling test.
    void LoadSceneWith(const std::string& componentType) {
        platform::ContentDocuments documents;
        documents.scene.file = "scene.json";
        documents.scene.json = platform::Json::parse(R"({"objects": [{"name": "Managers", "components": [{"type": ")" +
                                                     componentType + R"("}]}]})");
        std::string error;
        ASSERT_TRUE(engine.LoadContent(documents, error)) << error;
    }
};

TEST_F(SingletonAccess, SceneInstanceIsFoundAndAfterAReloadTheNewOneIsReturned) {
    LoadSceneWith("SceneManagerStub");
    // Counted before the first access, so that an object made by the accessor would show as a
    // difference.
    const size_t objects = engine.scene().objectCount();
    SceneManagerStub* first = SceneManagerStub::Ins();
    ASSERT_NE(first, nullptr);
    // Copied now because first must not be used once the reload has destroyed its object. Ids are
    // compared because a new object could get the old address.
    const platform::ObjectId firstId = first->id();
    EXPECT_EQ(first->gameObject()->name(), "Managers");
    EXPECT_EQ(engine.scene().objectCount(), objects) << "nothing created";

    engine.LoadScene(0);
    // The frame lets the reload finish before the accessor is asked again.
    Frames(1);
    SceneManagerStub* second = SceneManagerStub::Ins();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->id(), firstId) << "the destroyed instance counts as absent";
    EXPECT_EQ(second->gameObject()->name(), "Managers");
}

TEST_F(SingletonAccess, AwakeAfterAReloadGetsTheNewSceneInstanceNotTheOneBeingDestroyed) {
    platform::ContentDocuments documents;
    documents.scene.file = "scene.json";
    documents.scene.json = platform::Json::parse(
        R"({"objects": [{"name": "Asker", "components": [{"type": "ManagerAsker"}]},
                        {"name": "Managers", "components": [{"type": "SceneManagerStub"}]}]})");
    std::string error;
    ASSERT_TRUE(engine.LoadContent(documents, error)) << error;
    Frames(1);
    engine.LoadScene(0);
    // Further frames let the old scene's objects go away. A reference to the old manager would
    // then be empty, which is what the check on found detects.
    Frames(3);
    ManagerAsker* asker = platform::FindObjectOfType<ManagerAsker>();
    ASSERT_NE(asker, nullptr);
    ASSERT_TRUE(asker->found) << "the reloaded scene's Awake was handed the old scene's manager";
    EXPECT_EQ(asker->found.get(), platform::FindObjectOfType<SceneManagerStub>());
}

TEST_F(SingletonAccess, MissingInstanceIsMadeOnceNamedAfterItsTypeAndSurvivesReloads) {
    LoadSceneWith("SceneManagerStub");
    MadeManager* made = MadeManager::Ins();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->gameObject()->name(), "MadeManager");
    // A second request must return the same object and not create another.
    EXPECT_EQ(MadeManager::Ins(), made);
    engine.LoadScene(0);
    Frames(1);
    EXPECT_EQ(MadeManager::Ins(), made);
}

// An enemy-like subscriber that removes itself from the event while it is being called.
class Subscriber : public platform::Component {
public:
    // Removes the handler from the shared event, so a subscriber must have been added to that one
    // for the removal to have an effect.
    void Explosion() {
        ++calls;
        GameEvents::Ins()->OnEnemyExplosion.Remove<Subscriber, &Subscriber::Explosion>(this);
    }
    // Has the same signature as Explosion, so it can stand for the wrong method in a removal.
    void Other() {}
    int calls = 0;
};
REGISTER_COMPONENT(Subscriber);

class ExplosionEvent : public test::EngineTest {};

TEST_F(ExplosionEvent, EverySubscriberAtTheStartOfTheCallRunsOnceThoughEachRemovesItself) {
    // A reference to the shared event, since the handlers remove themselves from exactly this one.
    EnemyExplosion& event = GameEvents::Ins()->OnEnemyExplosion;
    Subscriber* subscribers[3];
    for (Subscriber*& s : subscribers) {
        s = GameObject::Create("enemy")->AddComponent<Subscriber>();
        event.Add<Subscriber, &Subscriber::Explosion>(s);
    }
    // The list shrinks while it is being called. A plain index loop would call the first, see the
    // second move into its place and go on to the third, leaving the second with 0 calls.
    event();
    for (Subscriber* s : subscribers) EXPECT_EQ(s->calls, 1);
    EXPECT_TRUE(event.empty());
    event();  // no subscribers: nothing happens
    for (Subscriber* s : subscribers) EXPECT_EQ(s->calls, 1);
}

TEST_F(ExplosionEvent, RemovingNeedsTheSameMethodAndObject) {
    EnemyExplosion event;
    Subscriber* a = GameObject::Create("a")->AddComponent<Subscriber>();
    Subscriber* b = GameObject::Create("b")->AddComponent<Subscriber>();
    event.Add<Subscriber, &Subscriber::Explosion>(a);
    // Each of the two removals matches the registered handler in one half only: here the object,
    // on the next line the method. Neither may take it out, so one handler remains.
    event.Remove<Subscriber, &Subscriber::Other>(a);
    event.Remove<Subscriber, &Subscriber::Explosion>(b);
    EXPECT_EQ(event.size(), 1u);
}

TEST_F(ExplosionEvent, HandlersOfDestroyedObjectsAreNeverCalled) {
    // A manager the accessor made outlives a reload; the enemies of the old scene do not.
    EnemyExplosion& event = GameEvents::Ins()->OnEnemyExplosion;
    Subscriber* gone = GameObject::Create("old enemy")->AddComponent<Subscriber>();
    event.Add<Subscriber, &Subscriber::Explosion>(gone);
    // The handler is left registered on purpose. After the next frame the object is gone, and gone
    // must not be used again.
    platform::Destroy(gone->gameObject());
    Frames(1);
    event();
    // The call has also dropped the dead handler from the list.
    EXPECT_TRUE(event.empty());
}

}  // namespace

namespace {

// Looks its manager up while the scene is still being created.
class EarlyAsker : public platform::Component {
public:
    // Stores what the accessor returns at this moment, when the asker is listed before the manager
    // in the scene.
    void Awake() override { found = SceneManagerStub::Ins(); }
    SceneManagerStub* found = nullptr;
};
REGISTER_COMPONENT(EarlyAsker);

TEST_F(SingletonAccess, AwakeFindsAManagerThatComesLaterInTheSceneFile) {
    platform::ContentDocuments documents;
    documents.scene.file = "scene.json";
    documents.scene.json = platform::Json::parse(R"({"objects": [
        {"name": "Asker", "components": [{"type": "EarlyAsker"}]},
        {"name": "Managers", "components": [{"type": "SceneManagerStub"}]}]})");
    std::string error;
    ASSERT_TRUE(engine.LoadContent(documents, error)) << error;
    EarlyAsker* asker = GameObject::Find("Asker")->GetComponent<EarlyAsker>();
    ASSERT_NE(asker->found, nullptr);
    EXPECT_EQ(asker->found->gameObject()->name(), "Managers") << "found, not made";
    // An instance made by the accessor would carry its type's name, as the MadeManager test shows,
    // so no object of that name may exist.
    EXPECT_EQ(GameObject::Find("SceneManagerStub"), nullptr);
}

}  // namespace
