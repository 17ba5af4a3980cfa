/*
 * Connects the dialog and level grid classes to the names that templates use for them. Component
 * types are registered first, then their methods as scene event operations, and last a small
 * function that starts the language setup. Nothing is created or shown here; the calls only fill
 * the two registries.
 */
#include "screens/DialogRegistration.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/SceneEventRegistry.h"
#include "localization/LanguageSetup.h"
#include "localization/LocalizeManager.h"
#include "screens/EventLevelViewController.h"
#include "screens/LanguageController.h"
#include "screens/LevelViewController.h"
#include "screens/QuitGameController.h"
#include "screens/RatingController.h"
#include "screens/WarningController.h"

namespace scr {

void RegisterDialogComponents() {
    using eng::ComponentRegistry;
    using R = eng::SceneEventRegistry;
    // The string is the "type" a template writes, so changing one breaks the templates that use
    // it. The buttons and LanguageSelection are listed too because they are components of their
    // own.
    ComponentRegistry::Register<RatingController>("RatingController");
    ComponentRegistry::Register<QuitGameController>("QuitGameController");
    ComponentRegistry::Register<WarningController>("WarningController");
    ComponentRegistry::Register<LanguageController>("LanguageController");
    ComponentRegistry::Register<LanguageSelection>("LanguageSelection");
    ComponentRegistry::Register<LevelViewController>("LevelViewController");
    ComponentRegistry::Register<LevelViewButton>("LevelViewButton");
    ComponentRegistry::Register<EventLevelViewController>("EventLevelViewController");
    ComponentRegistry::Register<EventLevelViewButton>("EventLevelViewButton");

    // Names such as Show and Close recur below, so an operation is told apart by its class as well
    // as by its name, as in "RatingController.Show".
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
    // The event's int argument is an index into the dialog's selections, counted from 0, so
    // intArgument 7 picks the eighth entry.
    R::Register<LanguageController>("SelectLanguage", &LanguageController::SelectLanguage);
    R::Register<LanguageController>("Close", &LanguageController::Close);
    // These two only recolour the entry. A button that should change the language has to bind
    // LanguageController.SelectLanguage.
    R::Register<LanguageSelection>("Select", &LanguageSelection::Select);
    R::Register<LanguageSelection>("Deselect", &LanguageSelection::Deselect);
    R::Register<LevelViewController>("Show", &LevelViewController::Show);
    R::Register<LevelViewController>("Close", &LevelViewController::Close);
    R::Register<LevelViewButton>("ButtonPressed", &LevelViewButton::ButtonPressed);
    R::Register<EventLevelViewController>("Show", &EventLevelViewController::Show);
    R::Register<EventLevelViewController>("Close", &EventLevelViewController::Close);
    R::Register<EventLevelViewController>("O", &EventLevelViewController::O);
    // EventLevelViewController.Show gives the cell its level number and its link to the grid, and
    // ButtonPressed uses both, so the grid has to be shown before its cells are pressed.
    R::Register<EventLevelViewButton>("ButtonPressed", &EventLevelViewButton::ButtonPressed);
    // Scenes without the game controller (the dialogs preview) start the language themselves.
    R::RegisterFunction<LocalizeManager>("SetupLanguage", eng::SceneEventArgumentType::None,
                                         [](LocalizeManager& m, const eng::SceneEventArgument&) {
                                             // The IsReady test makes the event harmless in scenes
                                             // where the language is already set up: it then does
                                             // nothing.
                                             if (!m.IsReady()) SetupLanguage(m);
                                         });
}

}  // namespace scr
