#pragma once
// The audio controller's settings record: the clips of the ball and the tower, and the
// short and long vibration durations (milliseconds; 0 turns that vibration off).
// Clip names are those the audio controller synthesizes (see AudioController.h).
#include <string>

namespace eng {

struct AudioSettings {
    std::string destructClip = "ring_break";
    std::string bounceClip = "bounce";
    std::string hitClip = "hit";
    std::string gameOverClip = "game_over";
    std::string winClip = "win";
    int shortVibration = 30;
    int longVibration = 120;
};

}  // namespace eng
