#pragma once
// The ad identifiers of the build: the ad SDK key and the three ad unit ids. Each is a
// build setting (assets/settings.json, "AdsHelper.<NAME>"), read when used; a missing or
// empty setting is reported in the log and reads as the empty text.
//   SDK_KEY          86 characters: letters of both cases, digits and hyphens
//   BANNER_ID        16 lower-case hexadecimal digits
//   INTERSTITIAL_ID  16 lower-case hexadecimal digits
//   REWARDVIDEO_ID   16 lower-case hexadecimal digits
#include <string>
#include <string_view>

class AdsHelper {
public:
    static constexpr const char* kSdkKeySetting = "AdsHelper.SDK_KEY";
    static constexpr const char* kBannerIdSetting = "AdsHelper.BANNER_ID";
    static constexpr const char* kInterstitialIdSetting = "AdsHelper.INTERSTITIAL_ID";
    static constexpr const char* kRewardVideoIdSetting = "AdsHelper.REWARDVIDEO_ID";

    static std::string SDK_KEY() { return Setting(kSdkKeySetting); }
    static std::string BANNER_ID() { return Setting(kBannerIdSetting); }
    static std::string INTERSTITIAL_ID() { return Setting(kInterstitialIdSetting); }
    static std::string REWARDVIDEO_ID() { return Setting(kRewardVideoIdSetting); }

private:
    static std::string Setting(std::string_view name);
};
