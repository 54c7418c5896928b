#pragma once
// MessageBox: the single global message box of a scene. The box's object publishes itself
// in sInstance when it starts and wires its close button; ShowMessage puts a text in the
// box of the current scene and shows it.
//
//   MessageBox::ShowMessage("Sorry.no videos.Please try later.");
//
// Scene wiring: closeBtn, mainObj (the visible box, hidden until a message), contentText.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace eng {
class GameObject;
class UiButton;
class UiText;
}  // namespace eng

class MessageBox : public eng::Component {
public:
    eng::Handle<eng::UiButton> closeBtn;
    eng::Handle<eng::GameObject> mainObj;
    eng::Handle<eng::UiText> contentText;

    // The box of the current scene; dead once its scene is unloaded.
    static inline eng::Handle<MessageBox> sInstance;

    void Start() override;
    // With no started box in the scene the message is logged as an error and dropped.
    static void ShowMessage(const std::string& content);
    void OnClose();
};
