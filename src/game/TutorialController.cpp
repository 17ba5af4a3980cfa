#include "game/TutorialController.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "erase/PointDetectManager.h"

namespace scr {

void TutorialController::PlayTutorialAtLevel(int level) {
    StopAnimation();
    level_ = level;
    auto* registry = PointDetectManager::Current();
    if (!hand || !registry) return;
    std::vector<eng::Vec3> points;
    for (const auto& g : registry->pointGroups) {
        if (!g.valid || !g.points) continue;
        for (eng::Vec2 p : *g.points) {
            // Static groups hold world positions already; others follow their object.
            const eng::Vec3 w = g.isStatic || !g.transform ? eng::Vec3(p.x, p.y, 0)
                                                           : g.transform->TransformPoint(eng::Vec3(p.x, p.y, 0));
            points.push_back(w);
        }
    }
    if (points.empty()) return;
    hand->gameObject()->SetActive(true);
    hand->SetPosition(points.front());
    path_ = eng::Tweens::NewSequence();
    for (size_t i = 1; i < points.size(); ++i)
        path_.Append(eng::Tweens::Move(hand.get(), points[i], secondsPerPoint).SetEase(eng::Ease::InOutQuad));
    path_.AppendInterval(0.6f);
    path_.AppendCallback([this, first = points.front()] {
        if (hand) hand->SetPosition(first);
    });
    path_.SetLoops(-1).SetLink(this);
}

void TutorialController::StopAnimation() {
    if (path_.IsActive()) path_.Kill();
    if (hand) hand->gameObject()->SetActive(false);
}

void TutorialController::OnDestroy() {
    if (path_.IsActive()) path_.Kill();
}

void TutorialController::Reflect(eng::FieldVisitor& f) {
    f.Field("hand", hand);
    f.Field("secondsPerPoint", secondsPerPoint);
}

}  // namespace scr
