/*
 * Winds a used process back so that another launch can be played in it, calling one subsystem's
 * reset after another; static state added to a subsystem has to be covered by a call here.
 */
#include "harness/ProcessState.h"

#include "ads/AdCtrl.h"
#include "ads/AdsControllerInGame.h"
#include "app/GameMain.h"
#include "economy/PropCtrl.h"
#include "cashsdk/CompanySDKInterfacesKestro.h"
#include "gameplay/LevelAssets.h"
#include "gameplay/LevelController.h"
#include "economy/DataMgr.h"
#include "economy/KestroHelper.h"
#include "screens/GameOverPanel.h"
#include "screens/MainMenu.h"
#include "services/CompanySDKInterfaces.h"

void ResetProcessStateForTests(bool keepLevelData) {
    GameMain::ResetForTests();
    PropCtrl::ResetForTests();
    DataMgr::ResetForTests();
    KestroHelper::ResetForTests();
    CompanySDKInterfaces::ResetForTests();
    CompanySDKInterfacesKestro::ResetForTests();
    AdCtrl::ResetForTests();
    AdsControllerInGame::ResetForTests();
    if (!keepLevelData) LevelAssets::ResetForTests();
    MainMenu::ResetForTests();
    // Set by hand, so these values must match the ones the fields start with.
    GameOverPanel::sNothanks = false;
    LevelController::colorPresetIdx = 0;
}
