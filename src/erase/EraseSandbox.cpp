/*
 * Takes the sandbox scene from start-up to a judged stroke. Start settles the autoplay count,
 * gives the brush its skin, initializes the controller and hooks its pointer-up event to count
 * strokes; the Run coroutine then starts the level and the stage one frame later. With autoplay
 * on, a player component added to the same object plays the stage, and its callback prints the
 * summary and reports the result to eng::Autoplay.
 */
#include "erase/EraseSandbox.h"

#include <cstdio>

#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/platform/Autoplay.h"
#include "engine/ui/EventSystem.h"
#include "erase/EraseAutoplayer.h"

namespace scr {

void EraseSandbox::Start() {
    if (!controller) {
        eng::Log::Error("EraseSandbox: no controller set");
        return;
    }
    // A count set on the component wins; the command line is consulted only when it is 0.
    if (autoplay == 0 && eng::Autoplay::Requested()) autoplay = eng::Autoplay::Count();
    if (autoplay > 0) eng::Autoplay::Claim("erase-sandbox");
    eng::EventSystem::Get().Install();
    std::shared_ptr<EraserProperty> skin = eraserPool ? eraserPool->Get(eraserId) : nullptr;
    if (!skin) eng::Log::Warning("erase-sandbox: no eraser skin \"", eraserId, "\"; the scene's eraser stays");
    // Assigned without SetProperty, because controller->Initialize below reaches the brush's
    // ApplyProperty, which puts the skin into effect.
    if (controller->brushController) controller->brushController->eraserProperty = skin;
    controller->Initialize();
    // Held by the controller, which may outlive this component.
    controller->PointerUpEvent = [self = eng::Ref<EraseSandbox>(this)] {
        if (!self || !self->controller) return;
        // The controller raises this event after judging, so IsCompleted already reflects the
        // stroke that has just ended.
        ++self->strokes_;
        eng::Autoplay::Progress();
        if (!self->controller->IsCompleted()) ++self->failures_;
        eng::Log::Info("erase-sandbox: stroke ", self->strokes_,
                       self->controller->IsCompleted() ? " completed the stage" : " failed");
    };
    StartCoroutine(Run());
}

eng::Routine EraseSandbox::Run() {
    co_await eng::NextFrame{};  // the controller takes the camera matrix on its first frame
    // StartLevel goes first: it refreshes the view-projection matrix shared with the masks before
    // StartStage prepares them.
    controller->StartLevel();
    controller->StartStage(rendererMasks);
    if (autoplay > 0) StartAutoplay();
}

void EraseSandbox::StartAutoplay() {
    auto* bot = gameObject()->AddComponent<EraseAutoplayer>();
    bot->controller = controller;
    const long startFrame = eng::Engine::Get().frame();
    // Play's return value can be ignored, since the callback also runs, with a reason, when no
    // stroke can be planned.
    bot->Play([this, startFrame](const EraseAutoplayer::Result& r) {
        const long frames = eng::Engine::Get().frame() - startFrame;
        std::printf("autoplay erase-sandbox: %s, 1 stage, %d waypoints, %ld frames, %d stroke%s, %d failed%s%s\n",
                    r.completed ? "stage complete" : "stage NOT complete", r.waypoints, frames, strokes_,
                    strokes_ == 1 ? "" : "s", failures_, r.reason.empty() ? "" : ", ", r.reason.c_str());
        std::fflush(stdout);
        if (autoplay > 1) eng::Log::Info("erase-sandbox has one stage; it was played once");
        eng::Autoplay::Finish(r.completed);
    });
}

void EraseSandbox::Reflect(eng::FieldVisitor& f) {
    f.Field("controller", controller);
    f.Field("rendererMasks", rendererMasks);
    f.Field("eraserPool", eraserPool);
    f.Field("eraserId", eraserId);
    f.Field("autoplay", autoplay);
}

void RegisterEraseSandboxScene() { eng::RegisterTemplateScene("erase-sandbox", "erase/sandbox.json"); }

}  // namespace scr
