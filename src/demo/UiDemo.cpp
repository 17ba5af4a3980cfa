/*
 * Builds two user interface scenes entirely in code and registers them by name. Both builders
 * create a scaled canvas and add rectangles, images and labels through the shared helpers, which
 * put new objects into the scene held by gBuilding; a builder sets that pointer first and clears
 * it last. In the first scene an Animator on the canvas object drives a pie and a fading group,
 * and a button switches its speed. In the second, a grid of clickable cells scrolls inside a
 * clipping view while a small component reports the draw count and the last click.
 */
#include "demo/UiDemo.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture.h"
#include "engine/system/Toast.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace scr {

using namespace eng;

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. The lang code also picks the font for its line.
const std::vector<LanguageLine>& DemoLanguageLines() {
    static const std::vector<LanguageLine> lines = {
        {"en", "English: Erase the hidden part of the picture!"},
        {"vi", "Tiếng Việt: Hãy xóa phần ẩn giấu của bức tranh!"},
        {"fr", "Français : Effacez la partie cachée, voilà !"},
        {"ja", "日本語：絵の隠れた部分を消してください。"},
        {"ko", "한국어: 그림의 숨겨진 부분을 지워 보세요!"},
        {"zh-cn", "简体中文：擦掉图片中隐藏的部分吧！"},
        {"nl", "Nederlands: Wis het verborgen deel, één keer!"},
        {"de", "Deutsch: Lösche den Teil – größer, schöner!"},
        {"it", "Italiano: Cancella la parte nascosta, è facile!"},
        {"pt", "Português: Apague a parte escondida, é fácil!"},
        {"ru", "Русский: Сотрите скрытую часть — это просто!"},
        {"es", "Español: ¡Borra la parte oculta, señor!"},
        {"id", "Bahasa Indonesia: Hapus bagian tersembunyi!"},
    };
    return lines;
}

namespace {

// Node reads this, so it must be set before any helper that creates objects runs.
Scene* gBuilding = nullptr;  // the scene being built, for the objects' home

// Where the two anchors are equal on an axis, size is the extent itself; where they differ, it is
// added to the stretch between them. A width of -80 across a 1080 wide parent gives 1000. A null
// parent leaves the object at the top of the scene.
GameObject* Node(const std::string& name, GameObject* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pos, Vec2 size,
                 Vec2 pivot = {0.5f, 0.5f}) {
    GameObject* go = GameObject::Create(name, gBuilding);
    if (parent) go->transform().SetParent(&parent->transform(), false);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    rt->pivot = pivot;
    return go;
}

Text* Label(GameObject* go, const std::string& s, int size, TextAnchor align, const std::string& lang = "en") {
    auto* t = go->AddComponent<Text>();
    t->SetText(s);
    t->SetFontSize(size);
    t->alignment = align;
    t->SetFont(Font::ForLanguage(lang));
    t->language = lang;
    // Labels lie over buttons and cells, so they must not catch the pointer meant for what is
    // beneath them.
    t->raycastTarget = false;
    return t;
}

// A soft-edged disc, so the radial fill reads as a pie.
std::shared_ptr<Sprite> DiscSprite() {
    const int n = 256;
    auto tex = std::make_shared<Texture2D>(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Distance from the pixel's centre to the middle of the texture, hence the halves.
            const float d = std::hypot(x + 0.5f - n / 2.0f, y + 0.5f - n / 2.0f);
            // Alpha is 1 up to a distance of 126 and 0 from 127 on, with a ramp one pixel wide
            // between: at 126.5 it is 0.5. The disc thus ends before the texture's border.
            tex->SetPixel(x, y, Rgba(1, 1, 1, Clamp01(n / 2.0f - 1 - d)));
        }
    // The pixels written above reach the drawn texture only through this call.
    tex->Apply();
    return Sprite::Create(tex, Rect{0, 0, float(n), float(n)});
}

std::shared_ptr<AnimatorController> DemoController() {
    // The curve paths are the names of objects below the one that holds the Animator, so renaming
    // Radial or Group in the builder breaks them. Fast repeats the curves of Sweep at speed 3,
    // turning a sweep of three seconds into one. The fast flag alone moves between the two states.
    const char* doc = R"({
      "parameters": {"fast": false},
      "defaultState": "Sweep",
      "states": [
        {"name": "Sweep", "loop": true, "curves": [
          {"path": "Radial", "property": "Image.fillAmount", "keys": [[0, 0], [3, 1]]},
          {"path": "Group", "property": "CanvasGroup.alpha", "keys": [[0, 1], [1.5, 0.15], [3, 1]]}]},
        {"name": "Fast", "loop": true, "speed": 3, "curves": [
          {"path": "Radial", "property": "Image.fillAmount", "keys": [[0, 0], [3, 1]]},
          {"path": "Group", "property": "CanvasGroup.alpha", "keys": [[0, 1], [1.5, 0.15], [3, 1]]}]}],
      "transitions": [
        {"from": "Sweep", "to": "Fast", "conditions": {"fast": true}},
        {"from": "Fast", "to": "Sweep", "conditions": {"fast": false}}]
    })";
    std::string err;
    // Malformed JSON text throws in parse; a document that parses but is refused gives a null
    // controller and a message in err.
    auto ctl = AnimatorController::FromJson(nlohmann::json::parse(doc), err);
    if (!ctl) Log::Error("ui-demo: ", err);
    return ctl;
}

GameObject* MakeButton(GameObject* parent, const std::string& label, float x, Rgba color) {
    GameObject* b = Node("Button " + label, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {x, 0}, {280, 120});
    b->AddComponent<Image>()->SetColor(color);
    b->AddComponent<Button>();
    // Anchored to all four corners with no size change, the label fills the button and centres its
    // text there.
    GameObject* t = Node("Label", b, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Label(t, label, 48, TextAnchor::MiddleCenter)->SetColor({1, 1, 1, 1});
    return b;
}

}  // namespace

void BuildUiDemoScene(Scene& scene) {
    gBuilding = &scene;
    GameObject* root = GameObject::Create("Canvas", &scene);
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>();
    auto* scaler = root->AddComponent<CanvasScaler>();
    // Positions and sizes below are in units of this 1080 x 1920 layout. A match of 0.5 weighs
    // width and height equally when the window has another shape.
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0.5f;
    GameObject* bg = Node("Background", root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    bg->AddComponent<Image>()->SetColor({0.13f, 0.15f, 0.2f, 1});

    GameObject* title = Node("Title", root, {0, 1}, {1, 1}, {0, -40}, {-80, 90}, {0.5f, 1});
    Label(title, "UI demo", 72, TextAnchor::MiddleCenter)->SetColor({1, 0.85f, 0.4f, 1});

    // The panel with its buttons; the status line says what was clicked.
    GameObject* panel = Node("Panel", root, {0.5f, 1}, {0.5f, 1}, {0, -160}, {1000, 300}, {0.5f, 1});
    panel->AddComponent<Image>()->SetColor({0.93f, 0.93f, 0.96f, 1});
    // The row is centred 90 below the panel's top and 120 high, so it spans 30 to 150. The status
    // line takes 215 to 285 of the panel's 300, clear of the buttons.
    GameObject* row = Node("Row", panel, {0, 1}, {1, 1}, {0, -90}, {0, 120});
    GameObject* status = Node("Status", panel, {0, 0}, {1, 0}, {0, 50}, {-40, 70});
    Text* statusText = Label(status, "Press a button", 40, TextAnchor::MiddleCenter);
    statusText->SetColor({0.15f, 0.15f, 0.2f, 1});
    const char* names[3] = {"Play", "Hint", "Off"};
    const Rgba colors[3] = {{0.2f, 0.6f, 0.35f, 1}, {0.25f, 0.45f, 0.8f, 1}, {0.7f, 0.3f, 0.3f, 1}};
    Animator* anim = nullptr;
    for (int i = 0; i < 3; ++i) {
        // Centres fall at -320, 0 and 320. Buttons 280 wide leave gaps of 40, and the row's 920
        // fits the panel's 1000.
        Button* b = MakeButton(row, names[i], -320.0f + 320.0f * float(i), colors[i])->GetComponent<Button>();
        const std::string name = names[i];
        Ref<Text> st = statusText;
        // The name is captured by value because the loop's copy is gone when a click arrives. The
        // text is held as a Ref and tested, since it may have been destroyed by then.
        b->onClick.AddListener(b, [st, name] {
            if (st) st->SetText("Clicked " + name);
            Toast::Show("Clicked " + name);
        });
        if (i == 1)
            b->onClick.AddListener(b, [root] {
                // Looked up at click time, because the Animator is added only after this loop. The
                // flag is flipped, so a second click returns to the slow sweep.
                if (auto* a = root->GetComponent<Animator>()) a->SetBool("fast", !a->GetBool("fast"));
            });
        if (i == 2) b->SetInteractable(false);
    }

    // Radial fill on the left, the fading group on the right.
    GameObject* radialBack = Node("RadialBack", root, {0.5f, 1}, {0.5f, 1}, {-250, -520}, {300, 300}, {0.5f, 1});
    auto* back = radialBack->AddComponent<Image>();
    back->SetSprite(DiscSprite());
    back->SetColor({1, 1, 1, 0.15f});
    GameObject* radial = Node("Radial", root, {0.5f, 1}, {0.5f, 1}, {-250, -520}, {300, 300}, {0.5f, 1});
    auto* fill = radial->AddComponent<Image>();
    // The same sprite serves both images, so just one disc texture is made. The faint full disc
    // stays visible where the pie is not filled.
    fill->SetSprite(back->sprite());
    fill->SetColor({1, 0.7f, 0.2f, 1});
    fill->type = Image::Type::Filled;
    fill->fillMethod = Image::FillMethod::Radial360;
    fill->fillOrigin = 2;
    fill->SetFillAmount(0.3f);

    GameObject* group = Node("Group", root, {0.5f, 1}, {0.5f, 1}, {250, -520}, {360, 300}, {0.5f, 1});
    // The alpha animated here fades the box and its label together, with no need to touch their
    // own colours.
    group->AddComponent<CanvasGroup>();
    GameObject* gbox = Node("Box", group, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    gbox->AddComponent<Image>()->SetColor({0.55f, 0.35f, 0.85f, 1});
    GameObject* glabel = Node("Label", group, {0, 0}, {1, 1}, {0, 0}, {-20, -20});
    Label(glabel, "Fading group", 44, TextAnchor::MiddleCenter);

    // One line in each language, each with the face chosen for it.
    const auto& lines = DemoLanguageLines();
    GameObject* list = Node("Languages", root, {0, 0}, {1, 0}, {0, 40}, {-60, 980}, {0.5f, 0});
    list->AddComponent<Image>()->SetColor({0, 0, 0, 0.25f});
    // The 13 lines share the 980 units, about 75.4 each. Adding a language shrinks the rows
    // instead of overflowing the box.
    const float lineH = 980.0f / float(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        // Anchor and pivot are both at the top, so line i starts i rows down; the last one ends on
        // the box's lower edge.
        GameObject* l = Node(std::string("Line ") + lines[i].lang, list, {0, 1}, {1, 1}, {0, -lineH * float(i)},
                             {-30, lineH}, {0.5f, 1});
        Label(l, lines[i].text, 36, TextAnchor::MiddleLeft, lines[i].lang)->SetColor({0.95f, 0.95f, 0.97f, 1});
    }

    anim = root->AddComponent<Animator>();
    anim->SetController(DemoController());
    // Starts part of the way in, because at time 0 the fill curve is 0 and the first frame would
    // show no pie.
    anim->Play("Sweep", 0, 0.3f);
    gBuilding = nullptr;
}

namespace {

// Says, each frame, how many graphics the canvas drew and what was clicked last.
class ScrollDemoStats : public Component {
public:
    Ref<Canvas> canvas;
    Ref<Text> label;
    Ref<ScrollRect> scroll;
    // Set once by the builder, as a fixed count to compare with what was really drawn.
    int total = 0;
    // Holds the hint until a cell's click listener overwrites it; LateUpdate shows the change.
    std::string clicked = "Tap a cell, drag or flick the grid, or turn the wheel";
    void LateUpdate() override {
        if (!canvas || !label || !scroll) return;
        // The text is set before the current frame is drawn, so the count belongs to the frame
        // before.
        label->SetText("Drawn last frame: " + std::to_string(canvas->lastDrawCount()) + " of " + std::to_string(total) +
                       " graphics\n" + clicked);
    }
};

}  // namespace

void BuildScrollDemoScene(Scene& scene) {
    // 6 x 52 gives the 312 cells that the title states as plain text, so change both together.
    constexpr int kColumns = 6, kRows = 52;
    // kCell is the step from one cell to the next and includes the gap; the visible square is 140.
    constexpr float kCell = 150, kGap = 10;
    gBuilding = &scene;
    GameObject* root = GameObject::Create("Canvas", &scene);
    root->AddComponent<RectTransform>();
    auto* canvas = root->AddComponent<Canvas>();
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0.5f;
    Node("Background", root, {0, 0}, {1, 1}, {0, 0}, {0, 0})->AddComponent<Image>()->SetColor({0.13f, 0.15f, 0.2f, 1});
    GameObject* title = Node("Title", root, {0, 1}, {1, 1}, {0, -40}, {-80, 90}, {0.5f, 1});
    Label(title, "Scroll view: 312 cells", 64, TextAnchor::MiddleCenter)->SetColor({1, 0.85f, 0.4f, 1});

    // The view: a drag surface that clips what it holds.
    GameObject* view = Node("View", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -40}, {kColumns * kCell + kGap, 1400});
    view->AddComponent<Image>()->SetColor({0.2f, 0.23f, 0.3f, 1});
    view->AddComponent<RectMask>();
    auto* scroll = view->AddComponent<ScrollRect>();
    // The height is 52 x 150 + 10 = 7810 in a view of 1400. With anchor and pivot at the top, a
    // positive y pushes the content up and reveals later rows: the opening 3060 cuts through row
    // 20 at the top and row 29 at the bottom, counting from 0.
    GameObject* content = Node("Content", view, {0, 1}, {1, 1}, {0, 0}, {0, kRows * kCell + kGap}, {0.5f, 1});
    scroll->content = content->GetComponent<RectTransform>();

    GameObject* status = Node("Status", root, {0, 0}, {1, 0}, {0, 40}, {-60, 140}, {0.5f, 0});
    Text* statusText = Label(status, "", 36, TextAnchor::MiddleCenter);
    statusText->SetColor({0.9f, 0.9f, 0.95f, 1});
    auto* stats = root->AddComponent<ScrollDemoStats>();
    stats->canvas = canvas;
    stats->label = statusText;
    stats->scroll = scroll;

    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            // Numbers run from 1 along each row: row 51, column 5 gives 306 + 5 + 1 = 312.
            const int n = r * kColumns + c + 1;
            // Placed by the top left corner, with y going down as negative. Column 5 starts at 760
            // and ends at 900, leaving the same gap of 10 at the right edge of 910.
            GameObject* cell = Node("Cell " + std::to_string(n), content, {0, 1}, {0, 1},
                                    {kGap + c * kCell, -kGap - r * kCell}, {kCell - kGap, kCell - kGap}, {0, 1});
            // Colours repeat after 13 rows. The three sines are about a third of a turn apart, and
            // their offsets keep the channels between 0.05 and 0.9, so nothing is clamped.
            const float hue = float(r % 13) / 13.0f;
            cell->AddComponent<Image>()->SetColor({0.45f + 0.4f * std::sin(6.283f * hue),
                                                   0.55f + 0.3f * std::sin(6.283f * (hue + 0.33f)),
                                                   0.6f + 0.3f * std::sin(6.283f * (hue + 0.66f)), 1});
            auto* b = cell->AddComponent<Button>();
            Ref<ScrollDemoStats> st = stats;
            // The number is copied into the listener, while the stats component is held as a Ref
            // and checked before it is written.
            b->onClick.AddListener(b, [st, n] {
                if (st) st->clicked = "Clicked cell " + std::to_string(n);
            });
            GameObject* label = Node("Label", cell, {0, 0}, {1, 1}, {0, 0}, {0, 0});
            Label(label, std::to_string(n), 48, TextAnchor::MiddleCenter)->SetColor({0.1f, 0.1f, 0.15f, 1});
        }
    // Comes to 4 + 2 x 312 = 628. Adding another graphic to the scene means raising the 4.
    stats->total = 4 + 2 * kColumns * kRows;  // background, title, view, status, the cells' images and labels
    // Open mid-way, so the first frame already shows rows cut at both edges.
    content->GetComponent<RectTransform>()->anchoredPosition.y = 20 * kCell + 60;
    // The pointer is meaningful only during a build; clearing it keeps a finished scene from being
    // reused by accident.
    gBuilding = nullptr;
}

// Has to run before either scene is asked for by name.
void RegisterUiDemoScene() {
    SceneManager::Register("ui-demo", BuildUiDemoScene);
    SceneManager::Register("scroll-demo", BuildScrollDemoScene);
}

}  // namespace scr
