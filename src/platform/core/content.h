#pragma once
// Content files: the scene (scene.json) and object templates (templates/*.json), JSON.
//
//   { "objects": [ <object>, ... ] }                    scene.json
//   <object>                                            templates/Name.json (the template "Name")
//
//   <object> = { "name": "Player", "tag": "Player", "layer": 0, "active": true,
//                "position": [x, y, z], "rotation": [pitch, yaw, roll], "scale": [x, y, z] or s,
//                "components": [ { "type": "Spin", "enabled": true, "fields": { "speed": 90 } } ],
//                "children": [ <object>, ... ] }
//
// References are object paths: "Root/Child/Grandchild" from a root of the same file (for a
// template, its root's name comes first), or "template:Name" for a template's root. A field
// of a component type takes that object's first component of the type.
//
// Loading is all or nothing: the first error (unknown component type or field, a value of the
// wrong type, a reference that resolves to nothing, a malformed file) stops it, names file,
// object path, component and field, and leaves nothing half-built.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/clone.h"
#include "platform/core/fields.h"

namespace platform {

struct ContentDocument {
    std::string file;  // as shown in messages, e.g. "content/scene.json"
    Json json;
};

struct ContentDocuments {
    ContentDocument scene;
    std::vector<ContentDocument> templates;  // sorted by file name
};

struct BuiltContent {
    Templates templates;
    ObjectSet sceneObjects;
    std::vector<GameObject*> sceneRoots;
};

// Parses text as JSON; on failure the message gives file, line and column.
bool ParseJsonDocument(std::string_view text, const std::string& file, Json& out, std::string& error);

// Reads scene.json and templates/*.json below `root`.
bool ReadContentDocuments(const std::filesystem::path& root, ContentDocuments& out, std::string& error);

// Builds every template and the scene's objects outside the scene.
bool BuildContent(const ContentDocuments& documents, BuiltContent& out, std::string& error);

// Builds one object tree from JSON, resolving references against the tree itself and against
// `templates` ("template:Name"). For tests and tools.
bool BuildObjectTree(const Json& object, const std::string& file, const Templates* templates, ObjectSet& into,
                     GameObject*& root, std::string& error);

// The object's tree with every component's declared fields, as content JSON (debug dump).
Json DumpObject(const GameObject& object);

}  // namespace platform
