#pragma once
// StarChanging: the row of five stars of the rating request. A star under the pointer sends
// "ChangeStar" with its grade up the parent chain to here. Hiding the row clears the stars
// and disables the OK button, so each showing starts with nothing chosen.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace eng {
class GameObject;
class UiButton;
}  // namespace eng

class StarChanging : public eng::Component {
public:
    std::vector<eng::Handle<eng::GameObject>> Stars;  // five, in order
    eng::Handle<eng::UiButton> OKBtn;
    int32_t Grade = 0;

    void ChangeStar(int32_t grade);
    void OnDisable() override;
    bool ReceiveMessage(std::string_view method, const eng::MessageArg& arg) override;
};
