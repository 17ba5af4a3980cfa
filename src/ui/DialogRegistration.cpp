/*
 * Fills two registries that let dialogs and language components be reached by text name.
 * ComponentRegistry ties a name to a component type, and SceneEventRegistry ties a type and an
 * event name to the method to call. Both are filled in one pass by a single function, which keeps
 * no state of its own.
 */
#include "ui/DialogRegistration.h"

#include "engine/content/ComponentRegistry.h"
#include "localization/LanguageSetup.h"
#include "localization/LocalizeManager.h"
#include "ui/LanguageController.h"
#include "ui/QuitGameController.h"
#include "ui/RatingController.h"
#include "ui/SceneEventRegistry.h"
#include "ui/WarningController.h"

namespace scr {

void RegisterDialogComponents() {
    using eng::ComponentRegistry;
    using R = SceneEventRegistry;
    // The names are plain strings, so renaming a class does not change them; a changed string no
    // longer matches whatever looks the component up by the old one.
    ComponentRegistry::Register<RatingController>("RatingController");
    ComponentRegistry::Register<QuitGameController>("QuitGameController");
    ComponentRegistry::Register<WarningController>("WarningController");
    ComponentRegistry::Register<LanguageController>("LanguageController");
    ComponentRegistry::Register<LanguageSelection>("LanguageSelection");

    // The component type is part of each registration, so one event name can serve several
    // dialogs: "Show" is registered for four types, "CloseButtonPress" for three and "Close" for
    // two.
    R::Register<RatingController>("Show", &RatingController::Show);
    R::Register<RatingController>("Close", &RatingController::Close);
    R::Register<RatingController>("Yes", &RatingController::Yes);
    R::Register<RatingController>("No", &RatingController::No);
    R::Register<RatingController>("CloseButtonPress", &RatingController::CloseButtonPress);
    R::Register<RatingController>("SelectStar", &RatingController::SelectStar);
    R::Register<RatingController>("Submit", &RatingController::Submit);
    R::Register<QuitGameController>("Show", &QuitGameController::Show);
    R::Register<QuitGameController>("YesButtonPress", &QuitGameController::YesButtonPress);
    R::Register<QuitGameController>("NoButtonPress", &QuitGameController::NoButtonPress);
    R::Register<QuitGameController>("CloseButtonPress", &QuitGameController::CloseButtonPress);
    R::Register<WarningController>("Show", &WarningController::Show);
    R::Register<WarningController>("CloseButtonPress", &WarningController::CloseButtonPress);
    R::Register<LanguageController>("Show", &LanguageController::Show);
    R::Register<LanguageController>("SelectLanguage", &LanguageController::SelectLanguage);
    R::Register<LanguageController>("Close", &LanguageController::Close);
    R::Register<LanguageSelection>("Select", &LanguageSelection::Select);
    R::Register<LanguageSelection>("Deselect", &LanguageSelection::Deselect);
    // Scenes without the game controller (the dialogs preview) start the language themselves.
    R::RegisterFunction<LocalizeManager>("SetupLanguage", SceneEventArgumentType::None,
                                         [](LocalizeManager& m, const SceneEventArgument&) {
                                             // A manager that is already ready is left alone, so
                                             // raising the event again does not run the setup
                                             // twice. A lambda is used because SetupLanguage is a
                                             // free function that takes the manager as its
                                             // argument.
                                             if (!m.IsReady()) SetupLanguage(m);
                                         });
}

}  // namespace scr
