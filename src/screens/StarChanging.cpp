/*
 * Turns a chosen grade into lit stars and an enabled OK button, and receives that grade as a
 * message by name.
 */
#include "screens/StarChanging.h"

#include <string>
#include <variant>

#include "platform/core/Engine.h"
#include "platform/ui/UiButton.h"

void StarChanging::ChangeStar(int32_t grade) {
    // Reported, then applied all the same: the stars simply show what was sent.
    if (grade < 1 || grade > 5) engine().log().Error("Grade Error:" + std::to_string(grade));
    Grade = grade;
    // Stars light from the left up to the grade: grade 3 shows indexes 0, 1 and 2.
    for (size_t i = 0; i < Stars.size(); ++i)
        if (auto* star = Stars[i].Get()) star->SetActive(static_cast<int32_t>(i) < grade);
    if (auto* ok = OKBtn.Get()) ok->interactable = true;
}

void StarChanging::OnDisable() {
    for (const auto& h : Stars)
        if (auto* star = h.Get()) star->SetActive(false);
    if (auto* ok = OKBtn.Get()) ok->interactable = false;
}

bool StarChanging::ReceiveMessage(std::string_view method, const eng::MessageArg& arg) {
    if (method != "ChangeStar") return false;
    if (const int* g = std::get_if<int>(&arg)) {
        ChangeStar(*g);
    } else {
        engine().log().Error("StarChanging: ChangeStar without a grade");
    }
    // The message counts as handled even when its argument was not an int.
    return true;
}
