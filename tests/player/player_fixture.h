#pragma once
// A small stage for the runner: the game controller with haptics, a canvas with the health
// bar, a main camera with one child, an idle level manager (its list of hanging enemies only),
// and the runner himself, either bare (just his component) or on the content's bone rig.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "flow/GameController.h"
#include "flow/StaticState.h"
#include "level/LevelManager.h"
#include "platform/core/content.h"
#include "platform/core/engine.h"
#include "platform/device/device.h"
#include "platform/device/haptics.h"
#include "platform/input/input_module.h"
#include "platform/store/preference_store.h"
#include "platform/store/prefs.h"
#include "player/HangPoint.h"
#include "player/Player.h"
#include "support/engine_fixture.h"
#include "support/temp_folder.h"
#include "ui/CanvasController.h"

namespace test {

// The rig's jump arc: up 3.2 units, then down to one segment lower (10 units) at curve time 3.8.
inline platform::AnimationCurve TestJumpCurve() {
    return platform::AnimationCurve({{0, 0, 0, 9}, {1.2f, 3.2f, 0, 0}, {3.8f, -10, -8, 0}});
}

// Degrees about the vertical, 0 facing +z, positive toward +x.
inline float Yaw(const platform::Transform* t) {
    const platform::Vector3 f = t->forward();
    return std::atan2(f.x, f.z) * platform::kRad2Deg;
}

class PlayerStage : public ::testing::Test {
protected:
    PlayerStage() {
        store_ = platform::PreferenceStore::Open(folder_.Path() / "prefs.sqlite");
        platform::Prefs::Install(store_.get());
        platform::Device::InstallHaptics(&haptics);
        ResetStaticGameState();
    }
    ~PlayerStage() override {
        platform::Device::InstallHaptics(nullptr);
        platform::Prefs::Install(nullptr);
        ResetStaticGameState();
    }

    void SetUp() override {
        platform::ContentDocuments documents;
        documents.scene.file = "scene.json";
        documents.scene.json = platform::Json::parse(R"({"objects": [
          {"name": "Canvas", "components": [
            {"type": "Canvas"},
            {"type": "CanvasController", "fields": {"healthBar": "Canvas/HealthBar"}}],
           "children": [{"name": "HealthBar", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
          {"name": "GameManager", "components": [
            {"type": "GameController", "fields": {"haptics": "GameManager", "LM": "LevelManager"}},
            {"type": "Haptics"}]},
          {"name": "LevelManager", "active": false, "components": [{"type": "LevelManager"}]},
          {"name": "Main Camera", "tag": "MainCamera", "children": [{"name": "Speedlines"}]}]})");
        const std::filesystem::path rig = std::filesystem::path(STAIRRUN_SOURCE_CONTENT_DIR) / "templates/PlayerRig.json";
        std::ifstream in(rig);
        std::stringstream text;
        text << in.rdbuf();
        platform::ContentDocument document;
        document.file = rig.string();
        std::string error;
        ASSERT_TRUE(platform::ParseJsonDocument(text.str(), document.file, document.json, error)) << error;
        documents.templates.push_back(std::move(document));
        ASSERT_TRUE(engine.LoadContent(documents, error)) << error;
        controller = GameController::Ins();
        GameController::State = PLAYING;
        GameController::Vibration = true;
    }

    // The runner as the game's scene has him before his rig is wired: one object, one component.
    Player* BarePlayer() {
        platform::GameObject* object = platform::GameObject::Create("Player");
        object->SetTag("Player");
        return Adopt(object->AddComponent<Player>());
    }

    // The runner on the content's rig: animator, capsule, bones with bodies and joints, hang points.
    Player* RiggedPlayer() {
        platform::GameObject* object = platform::Instantiate(engine.templates().Find("PlayerRig"));
        object->SetName("Player");
        object->SetTag("Player");
        Player* player = object->AddComponent<Player>();
        for (HangPoint* point : object->GetComponentsInChildren<HangPoint>()) player->HangPoints.push_back(point);
        return Adopt(player);
    }

    void Frames(int count, float dt = kFrame) { test::RunFrames(engine, count, dt); }
    platform::Vector2 Pixels(platform::Vector2 viewport) const { return viewport * engine.screenSize(); }
    void Press(platform::Vector2 viewport) { platform::InputOf(engine).Push(platform::InputEvent::PointerDown(Pixels(viewport))); }
    void MoveTo(platform::Vector2 viewport) { platform::InputOf(engine).Push(platform::InputEvent::PointerMove(Pixels(viewport))); }
    void Release(platform::Vector2 viewport) { platform::InputOf(engine).Push(platform::InputEvent::PointerUp(Pixels(viewport))); }

    platform::RecordingHaptics haptics;
    platform::Engine engine{Options()};
    GameController* controller = nullptr;

private:
    static platform::EngineOptions Options() {
        platform::EngineOptions options;
        options.contentDir = STAIRRUN_SOURCE_CONTENT_DIR;
        return options;
    }
    Player* Adopt(Player* player) {
        player->jumpCurve = TestJumpCurve();
        controller->PC = player;
        return player;
    }

    TempFolder folder_{"player"};
    std::unique_ptr<platform::PreferenceStore> store_;
};

}  // namespace test
