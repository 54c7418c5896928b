// The rating request with its stars, the settings panel, and the sound and vibration toggles.
#include <gtest/gtest.h>

#include "screens/MenuFixture.h"
#include "platform/audio/AudioController.h"
#include "screens/AudioToggleButton.h"
#include "screens/SettingPanel.h"
#include "screens/SettingsWindow.h"
#include "screens/StarChanging.h"
#include "screens/VibrationToggleButton.h"
#include "platform/store/GameSettingsStore.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/BuildSettings.h"

namespace {

using menutest::MenuTest;

// Drives the rating request and the settings panel through the scene the fixture loads. Clicks and
// pointer moves go in; the checks read stars, icons, volumes, stored values, opened pages and
// mails. Open() loads the scene, so it comes before any control is used. The engine and its stores
// last for the whole test, so a grade or volume set earlier still counts after another load.
class RatingTest : public MenuTest {
protected:
    // Level index 4 opens the request by itself.
    RatingPanel& Open() {
        menutest::Scene& s = LoadLevel(4);
        // EXPECT, since gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(Shown(&s.rating->gameObject()));
        return *s.rating;
    }
    // The pointer moves onto star `grade` (1 to 5), as a finger sliding over the row does.
    void Touch(RatingPanel& r, int grade) {
        // Grades count from 1 and the list from 0: grade 4 is Stars[3].
        eng::GameObject* lit = r.StarChanging.Get()->Stars[static_cast<size_t>(grade - 1)].Get();
        // A star that is not lit is inactive, so the pointer aims at its parent, which stays in
        // place.
        eng::GameObject& slot = lit->transform().parent()->gameObject();
        glm::vec2 min, max;
        auto& ui = engine.Get<eng::UiSystem>();
        ASSERT_TRUE(ui.ScreenRect(slot, min, max));
        ui.PointerMove((min + max) * 0.5f);
    }
    // Draws the row as text: two lit stars read "**...".
    static std::string Lit(const RatingPanel& r) {
        std::string out;
        for (const auto& star : r.StarChanging.Get()->Stars) out += Shown(star) ? '*' : '.';
        return out;
    }
    // The default of -1 tells a missing grade from a stored 0.
    int Grade() { return engine.store().GetInt(RatingPanel::KeyCommentGrade, -1); }
};

// The grade follows the last star touched, not the highest: going from 4 back to 2 puts out stars
// 3 and 4.
TEST_F(RatingTest, StarsFollowThePointerAndEnableOk) {
    RatingPanel& r = Open();
    EXPECT_EQ(Lit(r), ".....");
    EXPECT_FALSE(r.OKBtn.Get()->IsInteractable());
    EXPECT_FALSE(r.OKBtn.Get()->Click());
    Touch(r, 4);
    EXPECT_EQ(Lit(r), "****.");
    EXPECT_TRUE(r.OKBtn.Get()->IsInteractable());
    Touch(r, 2);
    EXPECT_EQ(Lit(r), "**...");
    EXPECT_EQ(r.StarChanging.Get()->Grade, 2);
}

// The new day lifts the once-a-day limit, so only the stored 5 can keep the request closed at the
// end.
TEST_F(RatingTest, FiveStarsStoreFiveOpenTheStoreAndNeverReturn) {
    RatingPanel& r = Open();
    int hookGrade = 0;
    r.OnRatingOKBtnClick = [&](int32_t g) { hookGrade = g; };
    Touch(r, 5);
    ASSERT_TRUE(r.OKBtn.Get()->Click());
    EXPECT_EQ(Grade(), 5);
    EXPECT_EQ(hookGrade, 5);
    const auto& urls = engine.Get<eng::UiSystem>().openedUrls();
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls.back(), engine.settings().Get("RatingPanel.URL"));
    EXPECT_FALSE(Shown(&r.gameObject()));
    NextDay();
    EXPECT_FALSE(RatingPanel::IsShouldShowPanel(9));
    EXPECT_FALSE(Shown(&LoadLevel(9).rating->gameObject()));
}

// Level index 9 is loaded twice with the same stored 3; only the login day differs between the two
// results.
TEST_F(RatingTest, ThreeStarsComeBackOnTheNextLoginDay) {
    RatingPanel& r = Open();
    Touch(r, 3);
    ASSERT_TRUE(r.OKBtn.Get()->Click());
    EXPECT_EQ(Grade(), 3);
    EXPECT_TRUE(engine.Get<eng::UiSystem>().openedUrls().empty());
    EXPECT_FALSE(Shown(&LoadLevel(9).rating->gameObject()));  // same login day
    NextDay();
    EXPECT_TRUE(Shown(&LoadLevel(9).rating->gameObject()));
}

TEST_F(RatingTest, ClosingStoresNothingAndTheNextShowingStartsEmpty) {
    RatingPanel& r = Open();
    bool hooked = false;
    r.OnRatingCloseBtnClick = [&] { hooked = true; };
    Touch(r, 4);
    ASSERT_TRUE(r.CloseBtn.Get()->Click());
    EXPECT_TRUE(hooked);
    // Checks the key itself, because reading the grade would not tell a missing entry from a
    // stored default.
    EXPECT_FALSE(engine.store().HasKey(RatingPanel::KeyCommentGrade));
    EXPECT_FALSE(Shown(&r.gameObject()));
    // Shown again (as the HUD does): no stars, OK disabled.
    r.gameObject().SetActive(true);
    EXPECT_EQ(Lit(r), ".....");
    EXPECT_FALSE(r.OKBtn.Get()->IsInteractable());
    NextDay();
    EXPECT_TRUE(RatingPanel::IsShouldShowPanel(0));
}

TEST_F(RatingTest, StoredGradeDecidesWhetherToAsk) {
    // Index 0 rather than 4: a request opening by itself would use up this login day, and the
    // cases expecting true would fail.
    LoadLevel(0);
    struct Case {
        int grade;
        bool ask;
    };
    // Grades 1, 2 and 5 end the asking; 0, 3, 4 and the out-of-range 9 leave it open.
    for (const Case c :
         {Case{0, true}, Case{1, false}, Case{2, false}, Case{3, true}, Case{4, true}, Case{5, false}, Case{9, true}}) {
        engine.store().SetInt(RatingPanel::KeyCommentGrade, c.grade);
        EXPECT_EQ(RatingPanel::IsShouldShowPanel(4), c.ask) << c.grade;
    }
    // Grade 3 would still ask, so the false result below comes from the day's mark alone.
    engine.store().SetInt(RatingPanel::KeyCommentGrade, 3);
    PropCtrl::OnShowRatingPanel();
    EXPECT_FALSE(RatingPanel::IsShouldShowPanel(4));  // once a login day
}

// The grade is not clamped: 7 lights all five stars and OK stores 7.
TEST_F(RatingTest, GradeOutsideTheRowIsLoggedAndApplied) {
    RatingPanel& r = Open();
    r.StarChanging.Get()->ChangeStar(7);
    EXPECT_TRUE(engine.log().Contains("Grade Error:7"));
    EXPECT_EQ(r.StarChanging.Get()->Grade, 7);
    EXPECT_EQ(Lit(r), "*****");
    ASSERT_TRUE(r.OKBtn.Get()->Click());
    EXPECT_EQ(Grade(), 7);
}

class SettingsTest : public MenuTest {
protected:
    // The settings panel, opened from the menu's settings button.
    SettingPanel& Open() {
        menutest::Scene& s = LoadLevel(0);
        EXPECT_TRUE(s.menu->settingBtn.Get()->Click());
        Frame();  // the panel's start
        eng::GameObject* panel = s.menu->settingsWindow.Get()->panel.Get();
        return *panel->GetComponent<SettingPanel>();
    }
    // Finds the toggle by type, so the panel's layout can change. The count catches a second
    // toggle of that type, which front() would hide.
    template <class T>
    T& Toggle(SettingPanel& p) {
        std::vector<T*> found;
        p.gameObject().GetComponentsInChildren(found);
        EXPECT_EQ(found.size(), 1u);
        return *found.front();
    }
};

TEST_F(SettingsTest, ButtonsMailOpenPagesAndClose) {
    SettingPanel& p = Open();
    auto& ui = engine.Get<eng::UiSystem>();
    ASSERT_TRUE(p.contactBtn.Get()->Click());
    ASSERT_EQ(java.emails.size(), 1u);
    EXPECT_EQ(java.emails[0], (std::vector<std::string>{
                                  engine.settings().Get("App.SupportEmail"), "Zindle", "",
                                  "My problem / suggestion is: ", "Please don't delete the important info below!--"}));
    ASSERT_TRUE(p.privacyBtn.Get()->Click());
    ASSERT_TRUE(p.usBtn.Get()->Click());
    // Comparing the whole list also checks the order and that the contact button opened no page.
    EXPECT_EQ(ui.openedUrls(), (std::vector<std::string>{engine.settings().Get("App.PrivacyPolicyUrl"),
                                                         engine.settings().Get("App.TermsOfUseUrl")}));
    ASSERT_TRUE(p.closeBtn.Get()->Click());
    EXPECT_FALSE(Shown(&p.gameObject()));
    EXPECT_EQ(engine.Get<eng::AudioController>().CountPlayed("button"), 5u);  // settings button + four
}

// Full music gives SoundsOn even with sound at 0. With music lower, full sound gives MusicOff, and
// 0.99 already counts as AudioOff.
TEST_F(SettingsTest, AudioToggleStartsFromTheVolumes) {
    struct Case {
        float music, sound;
        AudioToggleButton::State state;
    };
    for (const Case c :
         {Case{1, 0, AudioToggleButton::State::SoundsOn}, Case{0.5f, 1, AudioToggleButton::State::MusicOff},
          Case{0, 0.99f, AudioToggleButton::State::AudioOff}}) {
        auto& audio = engine.Get<eng::AudioController>();
        // Volumes are set before Open(), because the toggle takes its state from them when the
        // panel starts.
        audio.SetMusicVolume(c.music);
        audio.SetSoundVolume(c.sound);
        SettingPanel& p = Open();
        EXPECT_EQ(Toggle<AudioToggleButton>(p).state, c.state) << c.music << " " << c.sound;
    }
}

// The cycle is MusicOff, AudioOff, SoundsOn, then MusicOff again. A state read from the volumes
// leaves them alone; only a click writes them.
TEST_F(SettingsTest, AudioToggleCyclesFromMusicHalfSoundFull) {
    auto& audio = engine.Get<eng::AudioController>();
    audio.SetMusicVolume(0.5f);
    audio.SetSoundVolume(1.0f);
    AudioToggleButton& t = Toggle<AudioToggleButton>(Open());
    eng::UiButton* button = t.gameObject().GetComponent<eng::UiButton>();
    EXPECT_EQ(t.state, AudioToggleButton::State::MusicOff);
    EXPECT_EQ(t.graphic.Get()->sprite, t.musicOffIcon);
    ASSERT_TRUE(button->Click());
    EXPECT_EQ(t.state, AudioToggleButton::State::AudioOff);
    EXPECT_EQ(t.graphic.Get()->sprite, t.audioOffIcon);
    EXPECT_EQ(t.graphic.Get()->color, t.disableColor);
    EXPECT_FLOAT_EQ(audio.soundVolume(), 0.0f);
    // This step silences sound only, so music keeps the 0.5 it started with.
    EXPECT_FLOAT_EQ(audio.musicVolume(), 0.5f);
    ASSERT_TRUE(button->Click());
    EXPECT_EQ(t.state, AudioToggleButton::State::SoundsOn);
    EXPECT_EQ(t.graphic.Get()->sprite, t.soundsOnIcon);
    EXPECT_EQ(t.graphic.Get()->color, t.activeColor);
    EXPECT_FLOAT_EQ(audio.soundVolume(), 1.0f);
    // SoundsOn sets both volumes to full; the earlier 0.5 is not brought back.
    EXPECT_FLOAT_EQ(audio.musicVolume(), 1.0f);
    ASSERT_TRUE(button->Click());
    EXPECT_EQ(t.state, AudioToggleButton::State::MusicOff);
    EXPECT_FLOAT_EQ(audio.musicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(engine.gameSettings().musicVolume(), 0.0f);  // kept in the settings store
}

// Runs from both settings, so each direction of the flip is checked first and second.
TEST_F(SettingsTest, VibrationToggleTwiceRestoresSettingAndIcon) {
    for (const bool initial : {true, false}) {
        engine.gameSettings().SetVibration(initial);
        VibrationToggleButton& v = Toggle<VibrationToggleButton>(Open());
        eng::UiButton* button = v.gameObject().GetComponent<eng::UiButton>();
        const std::string icon = v.graphic.Get()->sprite;
        // The icon fields are named for music but show vibration here: musicOnIcon means vibration
        // is on.
        EXPECT_EQ(icon, initial ? v.musicOnIcon : v.musicOffIcon);
        ASSERT_TRUE(button->Click());
        EXPECT_EQ(engine.gameSettings().vibration(), !initial);
        EXPECT_NE(v.graphic.Get()->sprite, icon);
        ASSERT_TRUE(button->Click());
        EXPECT_EQ(engine.gameSettings().vibration(), initial);
        EXPECT_EQ(v.graphic.Get()->sprite, icon);
    }
}

}  // namespace
