// Template text → staged objects: parsing, every registered component's field reader,
// references, assets named by path (resolved in the built content), discard on failure.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Harness.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = fuzz::InitModules();
    (void)ready;
    fuzz::Quiet quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (auto tpl = eng::Template::Parse(text, "fuzz.json")) {
        std::vector<eng::GameObject*> roots;
        tpl->InstantiateAll(nullptr, &roots);
        // Their frame: Awake ran at commit; Start, Update and teardown run here.
        eng::Engine::Get().Step(0.016f);
    }
    eng::Engine::Get().Reset();
    return 0;
}
