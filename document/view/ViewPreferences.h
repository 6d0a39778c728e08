#pragma once
// Preferences every page view shares: read once at start-up, written when the user changes them.
class CViewPreferences {
public:
    // Reads the stored preferences.
    void Load();

    // 1 keeps the floating page bar shown; 0 shows it only while the pointer is near it.
    int GetAlwaysShowFloatBar() const { return m_alwaysShowFloatBar; }
    // Sets and stores the preference.
    void SetAlwaysShowFloatBar(int show);

private:
    int m_alwaysShowFloatBar = 0;
};
