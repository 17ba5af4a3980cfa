/*
 * Turns JSON documents into trees of staged game objects and commits them to the engine only after
 * the whole document has been built. Builder walks the nodes recursively, reads included files in
 * place, and lets each component read its own fields. References between objects are collected on
 * the way and resolved at the end, when every object exists. The first problem is stored in
 * failure and stops the walk. A Builder serves one document: after BuildRoots, the caller either
 * discards the staged roots or hands over deferred assets and commits.
 */
#include "engine/content/Template.h"

#include <cxxabi.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "engine/content/Assets.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/JsonFieldReader.h"
#include "engine/core/Engine.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"

namespace eng {

using nlohmann::json;

namespace {

// Makes a type name readable for messages. Only a leading "eng::" is cut off, so other namespaces
// stay visible. The demangled buffer comes from malloc and is freed here; the raw name stands in
// when demangling fails.
std::string Demangle(const char* name) {
    int status = 0;
    char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : name;
    std::free(d);
    if (out.rfind("eng::", 0) == 0) out = out.substr(5);
    return out;
}

// Objects inside objects; the builder recurses once per level.
constexpr int kMaxObjectDepth = 100;

struct Failure {
    std::string file;  // where the faulty node is written, with the files that include it
    std::string objectPath;
    std::string field;
    std::string why;
};

// Deeper than this is a content mistake, not a layout: a scene of parts of parts.
constexpr size_t kMaxIncludeDepth = 8;

// What an include node changes on the root it pulls in.
struct IncludeOverrides {
    const json* name = nullptr;
    const json* active = nullptr;
    const json* transform = nullptr;
};

// Builds one document into staged objects; the first problem stops it.
class Builder {
public:
    // File 0 is the top document, with scope 0 and itself as parent. FileLabel stops climbing at
    // index 0, and the cycle check finds the top document on the stack from the start.
    explicit Builder(const std::string& file) {
        files_.push_back({file, file, 0});
        parentFile_.push_back(0);
        stack_.push_back(0);
        scopes_.push_back({});
    }

    // Only objects without a parent are listed; the others hang below them. Discard and the commit
    // both start from this list.
    std::vector<GameObject*> roots;
    std::optional<Failure> failure;
    // When set, assets are collected here for the caller and no component's assets are deferred,
    // even inside hidden objects.
    std::vector<std::shared_ptr<void>>* keepAssets = nullptr;
    bool readAhead = false;

    // Content can only fail, never throw past here: a stray exception (an allocation a
    // value asked for) becomes the failure of this document.
    void BuildRoots(const json& doc) {
        try {
            BuildRootsUnchecked(doc);
        } catch (const std::exception& e) {
            // current_ is not restored while an exception unwinds, so the message still names the
            // file that was being read.
            Fail("", "", std::string("cannot be built: ") + e.what());
        }
    }

    void BuildRootsUnchecked(const json& doc) {
        if (doc.is_array()) {
            // Refusing an empty array means a build without failure has at least one root, which
            // Instantiate relies on when it takes the first.
            if (doc.empty()) return Fail("", "", "the document has no objects");
            for (size_t i = 0; i < doc.size() && !failure; ++i)
                Build(doc[i], nullptr, "", "[" + std::to_string(i) + "]", 1);
        } else {
            Build(doc, nullptr, "", "", 1);
        }
        // Waits until all roots are built, so a path may point to an object written later in the
        // document or under another root.
        if (!failure) ResolveRefs();
    }

    void Report() const {
        const Failure& f = *failure;
        Log::Error("template ", f.file, ": object \"", f.objectPath.empty() ? "(document)" : f.objectPath,
                   "\", field \"", f.field.empty() ? "-" : f.field, "\": ", f.why);
    }

    // Used after a failed build and also by LoadAssets, which needs the objects only while their
    // fields are read.
    void Discard() {
        for (GameObject* r : roots) Engine::Get().DiscardStaged(r);
        roots.clear();
    }

    // Before the objects go live (their Awake may ask): the art of hidden ones arrives when
    // read, when shown, or when their component asks for it.
    void HandOverDeferred() {
        for (auto& [owner, list] : deferred_) {
            std::vector<uint64_t> ids;
            for (auto& d : list)
                ids.push_back(
                    Assets::AssignWhenRead(d.type, d.path, std::move(d.holder), std::move(d.assign), [owner = owner] {
                        if (!owner) return Assets::Want::Never;
                        return owner->gameObject()->activeInHierarchy() ? Assets::Want::Now : Assets::Want::Later;
                    }));
            // Gives the component a way to ask for its assets early: calling the function settles
            // every read started for it above.
            owner->AssetsDeferred([ids] {
                for (uint64_t id : ids) Assets::SettleNow(id);
            });
        }
        deferred_.clear();
    }

private:
    // Hides eng::Ref inside Builder, which is why component references below are written
    // eng::Ref<Component>.
    struct Ref {
        JsonFieldReader::PendingRef ref;
        std::string objectPath;
        size_t file;  // index into files_: where the path was written
    };
    // A file being read: the top document, or an included one inside it.
    struct FileFrame {
        std::string shown;  // as the designer wrote it
        std::string full;   // resolved, to tell files apart
        size_t scope;
    };
    // The roots a file's paths start from, under the names that file gives them.
    struct Scope {
        // The name is stored beside the object because an include may rename the root afterwards,
        // while paths in the included file keep using the old name.
        std::vector<std::pair<std::string, GameObject*>> roots;
    };

    void Fail(const std::string& obj, const std::string& field, const std::string& why) {
        // Only the first failure is kept; later ones, often consequences of it, are dropped.
        if (!failure) failure = Failure{FileLabel(current_), obj, field, why};
    }
    // For problems found after the walk, when current_ no longer tells which file the faulty text
    // is in.
    void FailIn(size_t file, const std::string& obj, const std::string& field, const std::string& why) {
        if (!failure) failure = Failure{FileLabel(file), obj, field, why};
    }

    // "ui/button.json (included from ui/hud.json, from scenes/main.json)"
    std::string FileLabel(size_t file) const {
        std::string label = files_[file].shown;
        const char* sep = " (included from ";
        // Climbs from includer to includer up to file 0. The separator changes after the first
        // step, so one bracket holds the whole chain.
        for (size_t i = file; i != 0;) {
            i = parentFile_[i];
            label += sep + files_[i].shown;
            sep = ", from ";
        }
        return file == 0 ? label : label + ")";
    }

    // Lists the files being read and then the one asked for, such as "a.json -> b.json -> a.json"
    // for a cycle.
    std::string Chain(const std::string& last) const {
        std::string chain;
        for (size_t i : stack_) chain += files_[i].shown + " -> ";
        return chain + last;
    }

    // {"name": .., "include": "ui/hud.json", "transform": .., "active": ..}: the included
    // file's one root, built in place with its own path scope, then renamed, placed and
    // switched as the include node says.
    GameObject* BuildInclude(const json& node, GameObject* parent, const std::string& parentPath, int depth) {
        std::string path = parentPath;
        std::string name;
        // The name is read first so that later messages can show the object's path. Without one,
        // the path stays the parent's until the included root is built.
        if (auto it = node.find("name"); it != node.end()) {
            if (!ValidName(*it)) {
                Fail(path, "name", "expected a name without \"/\", got " + DescribeJson(*it));
                return nullptr;
            }
            name = it->get<std::string>();
            path = parentPath.empty() ? name : parentPath + "/" + name;
        }
        for (auto it = node.begin(); it != node.end(); ++it)
            if (it.key() != "name" && it.key() != "active" && it.key() != "transform" && it.key() != "include") {
                Fail(path, it.key(), "unknown key beside \"include\" (expected name, active, transform)");
                return nullptr;
            }
        const json& inc = node["include"];
        if (!inc.is_string() || inc.get<std::string>().empty()) {
            Fail(path, "include", "expected a content path, got " + DescribeJson(inc));
            return nullptr;
        }
        const std::string shown = inc.get<std::string>();
        std::string err;
        const std::string full = Assets::Resolve(shown, &err);
        if (full.empty()) {
            Fail(path, "include", "cannot include \"" + shown + "\": " + err);
            return nullptr;
        }
        // Compares resolved paths, so two spellings of one file count as the same. Only files
        // still being read are checked; including a file twice side by side is allowed.
        for (size_t i : stack_)
            if (files_[i].full == full) {
                Fail(path, "include", "include cycle: " + Chain(shown));
                return nullptr;
            }
        // The stack holds the top document plus the open includes. With 8 includes open its size
        // is 9, so a ninth nested one is refused.
        if (stack_.size() > kMaxIncludeDepth) {  // the top document is not an include
            Fail(path, "include",
                 "includes nest deeper than " + std::to_string(kMaxIncludeDepth) + " files: " + Chain(shown));
            return nullptr;
        }
        auto tpl = Assets::Load<Template>(shown, &err);
        if (!tpl) {
            Fail(path, "include", "cannot include \"" + shown + "\": " + err);
            return nullptr;
        }
        const json& doc = tpl->document();
        // An array of exactly one object is accepted as well as a bare object; an empty array is
        // refused here too.
        if (doc.is_array() && doc.size() != 1) {
            Fail(path, "include",
                 "an included file has one root object, \"" + shown + "\" has " + std::to_string(doc.size()));
            return nullptr;
        }
        const json& rootNode = doc.is_array() ? doc[0] : doc;

        const size_t outer = current_;
        // scopes_.size() is the index of the scope pushed two lines below, so this order matters.
        // Files and scopes are never removed, because collected references hold indices until
        // ResolveRefs.
        files_.push_back({shown, full, scopes_.size()});
        parentFile_.push_back(outer);
        scopes_.push_back({});
        current_ = files_.size() - 1;
        stack_.push_back(current_);
        // The empty parent path makes paths and messages start at the included file's own root,
        // and makes that root enter the new scope. The depth is passed on unchanged, since the
        // include node adds no object level.
        GameObject* root = Build(rootNode, parent, "", "", depth);
        stack_.pop_back();
        current_ = outer;
        if (!root || failure) return nullptr;

        if (name.empty()) {
            path = parentPath.empty() ? root->name() : parentPath + "/" + root->name();
        } else {
            // Renaming comes after the build, so the file's own scope still knows the root by its
            // original name. With root "Hud" included as "TopBar", the file itself writes
            // "Hud/Score" and the including file "TopBar/Score".
            root->SetName(name);
        }
        // current_ is the including file again here, so the root also enters that file's scope,
        // under its final name.
        if (parentPath.empty()) scopes_[files_[current_].scope].roots.push_back({root->name(), root});
        if (auto it = node.find("active"); it != node.end()) {
            if (!it->is_boolean()) {
                Fail(path, "active", "expected true or false, got " + DescribeJson(*it));
                return nullptr;
            }
            root->SetActive(it->get<bool>());
        }
        if (auto it = node.find("transform"); it != node.end()) {
            // Keys the include node gives replace those of the included root; the rest stay.
            json merged = rootNode.contains("transform") && rootNode["transform"].is_object() ? rootNode["transform"]
                                                                                              : json::object();
            if (!it->is_object()) {
                Fail(path, "transform", "expected an object, got " + DescribeJson(*it));
                return nullptr;
            }
            // Whole keys are replaced: position [1,2,0] with rotation 90, overridden by position
            // [5,0,0], gives [5,0,0] with rotation 90. The merge is needed because ReadTransform
            // sets a missing rotation to zero.
            for (auto kv = it->begin(); kv != it->end(); ++kv) merged[kv.key()] = kv.value();
            if (!ReadTransform(merged, root, path)) return nullptr;
        }
        return root;
    }

    // A slash is refused because FindPath splits paths at it, and such an object could never be
    // reached.
    static bool ValidName(const json& n) {
        return n.is_string() && !n.get<std::string>().empty() && n.get<std::string>().find('/') == std::string::npos;
    }

    // Builds a node with its components and then its children, and returns null on failure. The
    // where text, such as "children[2]", stands in for the object in messages until its name is
    // known. Objects already created stay attached to the staged roots for the caller to discard.
    GameObject* Build(const json& node, GameObject* parent, const std::string& parentPath, const std::string& where,
                      int depth) {
        std::string path = parentPath.empty() ? where : parentPath + "/" + where;
        if (depth > kMaxObjectDepth) {
            Fail(parentPath, "children", "objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
            return nullptr;
        }
        if (!node.is_object()) {
            Fail(path, "", "expected an object node, got " + DescribeJson(node));
            return nullptr;
        }
        // Comes before the key check below because an include node allows a different set of keys.
        if (node.contains("include")) return BuildInclude(node, parent, parentPath, depth);
        std::string name = "GameObject";
        if (auto it = node.find("name"); it != node.end()) {
            if (!ValidName(*it)) {
                Fail(path, "name", "expected a name without \"/\", got " + DescribeJson(*it));
                return nullptr;
            }
            name = it->get<std::string>();
        }
        path = parentPath.empty() ? name : parentPath + "/" + name;
        // All keys are checked before the object is created, so a misspelt key fails without
        // leaving a new object behind.
        for (auto it = node.begin(); it != node.end(); ++it)
            if (it.key() != "name" && it.key() != "active" && it.key() != "transform" && it.key() != "components" &&
                it.key() != "children") {
                Fail(path, it.key(), "unknown key (expected name, include, active, transform, components, children)");
                return nullptr;
            }

        GameObject* go = Engine::Get().CreateStaged(name);
        // Attached or listed at once, before any step that can fail, so a failed build can still
        // reach the object through roots.
        if (parent)
            go->transform().SetParent(&parent->transform(), false);
        else
            roots.push_back(go);
        // A file's paths start at its own roots, under the names it gives them.
        if (parentPath.empty()) scopes_[files_[current_].scope].roots.push_back({name, go});

        if (auto it = node.find("active"); it != node.end()) {
            if (!it->is_boolean()) {
                Fail(path, "active", "expected true or false, got " + DescribeJson(*it));
                return nullptr;
            }
            go->SetActive(it->get<bool>());
        }
        // What an object switched off at build shows only later: its art is read ahead.
        struct Hidden {
            int& depth;
            bool on;
            ~Hidden() { depth -= on; }
        } hidden{hidden_, !go->activeSelf()};
        hidden_ += hidden.on;
        if (auto it = node.find("transform"); it != node.end())
            if (!ReadTransform(*it, go, path)) return nullptr;
        if (auto it = node.find("components"); it != node.end()) {
            if (!it->is_array()) {
                Fail(path, "components", "expected an array, got " + DescribeJson(*it));
                return nullptr;
            }
            for (size_t i = 0; i < it->size() && !failure; ++i) AddComponent((*it)[i], go, path, i);
        }
        // AddComponent returns nothing, so a problem in it shows only in failure.
        if (failure) return nullptr;
        if (auto it = node.find("children"); it != node.end()) {
            if (!it->is_array()) {
                Fail(path, "children", "expected an array, got " + DescribeJson(*it));
                return nullptr;
            }
            for (size_t i = 0; i < it->size() && !failure; ++i)
                Build((*it)[i], go, path, "children[" + std::to_string(i) + "]", depth + 1);
        }
        return failure ? nullptr : go;
    }

    // A missing position or scale keeps the object's current value, but a missing rotation becomes
    // zero. An included root can pass through here twice, first with its own values and then with
    // the merged ones.
    bool ReadTransform(const json& t, GameObject* go, const std::string& path) {
        if (!t.is_object()) {
            Fail(path, "transform", "expected an object, got " + DescribeJson(t));
            return false;
        }
        for (auto it = t.begin(); it != t.end(); ++it)
            if (it.key() != "position" && it.key() != "rotation" && it.key() != "scale") {
                Fail(path, "transform." + it.key(), "unknown key (expected position, rotation, scale)");
                return false;
            }
        // Single numbers are shorthands: rotation about z, uniform scale. Only those two
        // scalars are rewritten; the rest is read in place.
        json shorthand = json::object();
        if (auto r = t.find("rotation"); r != t.end() && r->is_number())
            shorthand["rotation"] = json::array({0, 0, *r});
        if (auto s = t.find("scale"); s != t.end() && s->is_number()) shorthand["scale"] = json::array({*s, *s, *s});
        Vec3 pos = go->transform().localPosition(), rot(0), scale = go->transform().localScale();
        JsonFieldReader r(t);
        JsonFieldReader rs(shorthand);
        r.Field("position", pos);
        (shorthand.contains("rotation") ? rs : r).Field("rotation", rot);
        (shorthand.contains("scale") ? rs : r).Field("scale", scale);
        // Only the reader of the original node needs checking: the shorthand holds nothing but
        // arrays of three numbers made above.
        if (!r.ok()) {
            Fail(path, "transform." + r.errorField(), r.error());
            return false;
        }
        go->transform().SetLocalPosition(pos);
        go->transform().SetLocalEulerAngles(rot);
        go->transform().SetLocalScale(scale);
        return true;
    }

    // Messages say "components[i]" until the type is known and use the type name from then on.
    void AddComponent(const json& c, GameObject* go, const std::string& path, size_t index) {
        const std::string at = "components[" + std::to_string(index) + "]";
        if (!c.is_object()) return Fail(path, at, "expected a component object, got " + DescribeJson(c));
        auto type = c.find("type");
        if (type == c.end() || !type->is_string()) return Fail(path, at + ".type", "missing component type");
        const std::string typeName = type->get<std::string>();
        const std::string label = typeName;
        auto comp = ComponentRegistry::Create(typeName);
        if (!comp) return Fail(path, at + ".type", "unknown component type \"" + typeName + "\"");
        bool enabled = true;
        if (auto e = c.find("enabled"); e != c.end()) {
            if (!e->is_boolean())
                return Fail(path, label + ".enabled", "expected true or false, got " + DescribeJson(*e));
            enabled = e->get<bool>();
        }
        Component* added = go->AddComponent(std::move(comp));
        added->SetEnabled(enabled);
        // The two keys listed here are handled by this method; naming them keeps them from being
        // reported as unused below.
        JsonFieldReader reader(c, {"type", "enabled"});
        reader.KeepAssets(keepAssets);
        reader.ReadAhead(readAhead);
        std::vector<JsonFieldReader::Deferred> deferred;
        // Assets are put off only when they are not being collected, the object or one above it is
        // switched off, and the component says it needs them just for drawing.
        if (!keepAssets && hidden_ > 0 && added->AssetsOnlyDrawn()) reader.DeferAssets(&deferred);
        added->Reflect(reader);
        if (!deferred.empty()) deferred_.push_back({eng::Ref<Component>(added), std::move(deferred)});
        if (!reader.ok()) return Fail(path, label + "." + reader.errorField(), reader.error());
        // A key no field asked for is a typo or stale content; silently ignoring it would
        // leave a designer wondering why the value does nothing.
        if (auto unused = reader.UnusedKeys(); !unused.empty())
            return Fail(path, label + "." + unused.front(), "no such field on " + typeName);
        // The path is stored with the file it was written in, because by the time it is resolved
        // current_ has moved on.
        for (auto& r : reader.refs()) {
            r.field = label + "." + r.field;
            refs_.push_back({std::move(r), path, current_});
        }
    }

    // The first part is looked up among the scope's root names, later parts among the children's
    // current names. The first match wins at each level without backtracking, so of two siblings
    // with the same name only the earlier is reachable. An empty path gives null.
    GameObject* FindPath(const std::string& p, const Scope& scope) const {
        std::vector<std::string> parts;
        std::stringstream ss(p);
        for (std::string s; std::getline(ss, s, '/');) parts.push_back(s);
        if (parts.empty()) return nullptr;
        GameObject* cur = nullptr;
        for (const auto& [name, r] : scope.roots)
            if (name == parts[0]) {
                cur = r;
                break;
            }
        for (size_t i = 1; cur && i < parts.size(); ++i) {
            GameObject* next = nullptr;
            for (Transform* ch : cur->transform().children())
                if (ch->gameObject()->name() == parts[i]) {
                    next = ch->gameObject();
                    break;
                }
            cur = next;
        }
        return cur;
    }

    void ResolveRefs() {
        for (auto& r : refs_) {
            GameObject* target = FindPath(r.ref.path, scopes_[files_[r.file].scope]);
            if (!target) return FailIn(r.file, r.objectPath, r.ref.field, "no object at path \"" + r.ref.path + "\"");
            // The slot decides whether the object suits it; a refusal means the object lacks the
            // type the field asks for.
            if (!r.ref.slot.assign(target))
                return FailIn(r.file, r.objectPath, r.ref.field,
                              "object \"" + r.ref.path + "\" has no " + Demangle(r.ref.slot.typeName));
        }
    }

    std::vector<Ref> refs_;
    int hidden_ = 0;  // inside an object built switched off
    std::vector<std::pair<eng::Ref<Component>, std::vector<JsonFieldReader::Deferred>>> deferred_;
    std::vector<FileFrame> files_;    // every file read, the top document first
    std::vector<size_t> parentFile_;  // for each file, the one that includes it
    std::vector<size_t> stack_;       // the includes being read now, outermost first
    // Indexed by FileFrame::scope, one for each file read.
    std::vector<Scope> scopes_;
    // Index into files_ of the file whose nodes are being built; it decides the scope of new roots
    // and the file named by Fail.
    size_t current_ = 0;
};

}  // namespace

// Only stores the document. Its structure is checked when it is built, so a template can exist and
// still fail to instantiate.
std::shared_ptr<Template> Template::FromJson(json doc, const std::string& file) {
    auto t = std::make_shared<Template>();
    t->file_ = file;
    t->doc_ = std::move(doc);
    return t;
}

std::shared_ptr<Template> Template::Parse(const std::string& text, const std::string& file) {
    json doc;
    std::string err;
    if (!ParseJson(text, doc, err)) {
        Log::Error("template ", file, ": object \"(document)\", field \"-\": not valid JSON: ", err);
        return nullptr;
    }
    return FromJson(std::move(doc), file);
}

// Reads the bytes unchanged and passes them to Parse, with the path as the name shown in messages.
std::shared_ptr<Template> Template::LoadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("template ", path, ": object \"(document)\", field \"-\": cannot read the file");
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str(), path);
}

// Returns null after logging on any failure, and then nothing has gone live.
GameObject* Template::Instantiate(Transform* parent, Scene* scene) const {
    if (doc_.is_array() && doc_.size() != 1) {
        Log::Error("template ", file_, ": object \"(document)\", field \"-\": expected one root object, found ",
                   doc_.size());
        return nullptr;
    }
    Builder b(file_);
    b.BuildRoots(doc_.is_array() ? doc_[0] : doc_);
    if (b.failure) {
        b.Report();
        b.Discard();
        return nullptr;
    }
    GameObject* root = b.roots.front();
    // Must come before the commit, while the objects are still staged.
    b.HandOverDeferred();
    Engine::Get().CommitStaged(root, scene, parent);
    return root;
}

// Builds the whole document only to make components name their assets, then throws the objects
// away. The returned handles are what the caller keeps; a failure leaves those gathered up to that
// point and is not logged here.
std::vector<std::shared_ptr<void>> Template::LoadAssets() const {
    std::vector<std::shared_ptr<void>> held;
    Builder b(file_);
    b.keepAssets = &held;
    b.readAhead = true;
    b.BuildRoots(doc_);
    // A broken template says so when it is instantiated; here it only keeps less.
    b.Discard();
    return held;
}

bool Template::InstantiateAll(Scene* scene, std::vector<GameObject*>* roots) const {
    Builder b(file_);
    b.BuildRoots(doc_);
    if (b.failure) {
        b.Report();
        b.Discard();
        return false;
    }
    b.HandOverDeferred();
    // Roots go live only after the entire document has succeeded, so a scene never receives part
    // of it. On failure the caller's list is left untouched.
    for (GameObject* r : b.roots) Engine::Get().CommitStaged(r, scene, nullptr);
    if (roots) *roots = b.roots;
    return true;
}

namespace {
std::map<std::string, std::string>& SceneFiles() {
    static std::map<std::string, std::string> files;
    return files;
}
}  // namespace

// The path is kept twice: in the map for SceneTemplate, and by value in the builder function,
// which runs later, when the scene is built.
int RegisterTemplateScene(const std::string& sceneName, const std::string& contentPath) {
    SceneFiles()[sceneName] = contentPath;
    return SceneManager::Register(sceneName, [contentPath](Scene& s) {
        auto t = Assets::Load<Template>(contentPath);
        if (!t || !t->InstantiateAll(&s)) s.MarkBuildFailed();
    });
}

std::shared_ptr<Template> SceneTemplate(const std::string& sceneName, std::string* err) {
    const auto it = SceneFiles().find(sceneName);
    // Entries are never removed from the map, so the scene manager is asked as well whether the
    // scene is still registered.
    if (it == SceneFiles().end() || !SceneManager::IsRegistered(sceneName)) {
        if (err) *err = "no template scene named \"" + sceneName + "\"";
        return nullptr;
    }
    return Assets::Load<Template>(it->second, err);
}

namespace {
// Templates are assets like any other, so components can hold template lists.
const bool kTemplateLoader = [] {
    Assets::RegisterLoader<Template>([](const std::string& file, std::string& err) -> std::shared_ptr<Template> {
        json doc;
        if (!ReadJsonFile(file, doc, err)) {
            err = "not valid JSON: " + err;
            return nullptr;
        }
        return Template::FromJson(std::move(doc), file);
    });
    return true;
}();
}  // namespace

}  // namespace eng
