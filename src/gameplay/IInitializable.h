#pragma once
// The initialisable-settings role: a settings asset that needs one set-up pass at start-up
// (the initialiser calls Init on every asset it is given that has this role).
class IInitializable {
public:
    virtual ~IInitializable() = default;
    virtual void Init() = 0;
};
