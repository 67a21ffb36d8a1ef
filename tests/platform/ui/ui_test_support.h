#pragma once
// Small UI scenes for tests: a canvas of elements written as content, loaded into the engine.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/content.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/rect_transform.h"

namespace test {

// An element object: a RectTransform with the given fields, then further components.
inline platform::Json Element(const std::string& name, platform::Json rect, platform::Json components = platform::Json::array(),
                              platform::Json children = platform::Json::array()) {
    platform::Json all = platform::Json::array();
    all.push_back({{"type", "RectTransform"}, {"fields", std::move(rect)}});
    for (auto& component : components) all.push_back(std::move(component));
    return {{"name", name}, {"components", std::move(all)}, {"children", std::move(children)}};
}

inline platform::Json ImageComponent(platform::Json fields = platform::Json::object()) {
    return {{"type", "Image"}, {"fields", std::move(fields)}};
}

// A rectangle of `size` whose bottom-left corner sits at `corner` of the parent's rectangle.
inline platform::Json FixedRect(platform::Vector2 corner, platform::Vector2 size) {
    return {{"anchorMin", {0, 0}}, {"anchorMax", {0, 0}}, {"pivot", {0, 0}},
            {"sizeDelta", {size.x, size.y}}, {"anchoredPosition", {corner.x, corner.y}}};
}

inline platform::Json CanvasObject(const std::string& name, platform::Json children,
                                   platform::Json canvasFields = platform::Json::object()) {
    return {{"name", name},
            {"components", platform::Json::array({{{"type", "Canvas"}, {"fields", std::move(canvasFields)}}})},
            {"children", std::move(children)}};
}

// Loads the objects as the scene; the test fails on a load error.
inline void LoadObjects(platform::Engine& engine, platform::Json objects) {
    platform::ContentDocuments documents;
    documents.scene.file = "scene.json";
    documents.scene.json = {{"objects", std::move(objects)}};
    std::string error;
    ASSERT_TRUE(engine.LoadContent(documents, error)) << error;
}

inline platform::RectTransform* RectOf(const std::string& path) {
    const auto slash = path.find('/');
    platform::GameObject* root = platform::GameObject::Find(path.substr(0, slash));
    if (!root) return nullptr;
    if (slash == std::string::npos) return root->GetComponent<platform::RectTransform>();
    platform::Transform* found = root->transform()->Find(path.substr(slash + 1));
    return found ? found->gameObject()->GetComponent<platform::RectTransform>() : nullptr;
}

}  // namespace test
