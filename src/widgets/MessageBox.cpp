/*
 * Links whichever box last started to the static ShowMessage, which fills in its text and makes it
 * visible until the close button hides it again.
 */
#include "widgets/MessageBox.h"

#include "platform/core/Engine.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiText.h"

void MessageBox::Start() {
    // A box that starts later replaces this one as the target of ShowMessage.
    sInstance = eng::MakeHandle(this);
    if (auto* b = closeBtn.Get()) b->AddListener(this, &MessageBox::OnClose);
}

void MessageBox::ShowMessage(const std::string& content) {
    MessageBox* box = sInstance.Get();
    if (!box) {
        eng::Engine::Current().log().Error("MessageBox: no message box in this scene; message dropped: " + content);
        return;
    }
    if (auto* t = box->contentText.Get()) t->text = content;
    if (auto* m = box->mainObj.Get()) m->SetActive(true);
}

void MessageBox::OnClose() {
    if (auto* m = mainObj.Get()) m->SetActive(false);
}
