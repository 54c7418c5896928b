#pragma once
// Base of the authored settings records (level database, colour presets, tuning), so an
// initialiser can hold a list of them and ask each whether it has the initialisable role.
class SettingsAsset {
public:
    virtual ~SettingsAsset() = default;
};
